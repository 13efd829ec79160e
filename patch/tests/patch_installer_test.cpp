// The installer's dialog driven without a window: the check when it opens,
// OK, Cancel, the progress and the end. The first test is the whole
// installation of the sample patch (three files and one folder, with a
// comment, into a game that has the old "bin\game.dat").
#include "patch/patch_installer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

#include "dialog_texts.h"
#include "patch/install_journal.h"
#include "patch/installer_fatal.h"
#include "patch_test_support.h"
#include "platform/fs.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_port.h"
#include "scheme/scheme_reader.h"
#include "scheme/tests/scheme_eval_support.h"

namespace {

using namespace patchtest;

TEST(PatchInstaller, PatchesAGameFolderFromStartToEnd) {
    Folders f(testkit::samplePatchSpec(), testkit::sampleGameSpec());
    ASSERT_FALSE(platform::fileExists(f.game("maps")));
    RecordingView view;
    // The last argument is the function the installer asks for the free space, so the result does
    // not depend on the disk the test runs on.
    PatchInstaller installer({f.patchFolder(), ""}, view, patchtest::plentyOfSpace);
    EXPECT_EQ(installer.settings().applicationName, "Quorrel 2");

    ASSERT_TRUE(installer.initDialog());
    EXPECT_EQ(view.text, kIntroText);
    EXPECT_EQ(view.progress, 0);
    EXPECT_EQ(installer.folders().game, f.gameFolder());
    EXPECT_TRUE(view.warnings.empty());

    // OK only starts the copy and returns. The text, the disabled button and the running timer are
    // checked before any of the worker's posts are served.
    installer.ok();
    EXPECT_FALSE(view.okEnabled);
    EXPECT_EQ(view.text, kCopyingText);
    EXPECT_TRUE(view.timerRunning);
    patchtest::serveUntilDone(installer, view);

    EXPECT_TRUE(installer.finished());
    EXPECT_EQ(view.text, kFinishedText);
    EXPECT_TRUE(view.okEnabled);
    EXPECT_FALSE(view.cancelEnabled);
    EXPECT_FALSE(view.timerRunning);
    EXPECT_GE(view.progress, kProgressRange);  // the folder line counts too
    EXPECT_EQ(installer.exitCode(), kExitInstalled);

    // The game already had a bin/game.dat, so this shows a replaced file, while the map below lies
    // in a folder the patch itself had to create.
    EXPECT_EQ(f.readGame("bin/game.dat"), std::string(50000, 'g'));
    EXPECT_EQ(f.readGame("maps/town.map"), "town");
    EXPECT_EQ(f.readGame("readme.txt"), "read me");
    EXPECT_TRUE(platform::isDirectory(f.game("maps")));
    const std::string log = f.readGame("warn.log");
    EXPECT_NE(log.find(std::string(84, '*') + "\n\nPATCH INSTALLED "), std::string::npos);
    EXPECT_NE(log.find("Patch 1.01\n\n"), std::string::npos);

    // The record is written scrambled, so the file is read through a file port, as the game reads
    // it, and not compared as raw text.
    SchemeKernel kernel(nullptr, "no-start-up-file.sch");
    SchemePortPtr port = makeFilePort(f.game("ksdnfo.scq").c_str(), kPortRead);
    // What the game had recorded, (installed "1.0"), stays in front, and the entries of the patch
    // description follow it under one (patched ...) entry.
    EXPECT_EQ(schemetest::compact(schemetest::written(kernel, readDatum(kernel, port))),
              "((installed \"1.0\") (patched (description \"Patch 1.01\") (version \"1.01\")))");

    // OK once finished closes the dialog.
    EXPECT_FALSE(view.closed);
    // The same call that started the copy now closes the dialog, because the installer has
    // finished.
    installer.ok();
    EXPECT_TRUE(view.closed);
}

TEST(PatchInstaller, TheCheckNamesWhyAGameCannotBePatched) {
    // One row for each reason to refuse: the two flags say whether the registry file and the copy
    // list are left in place, and the last member is the one warning expected.
    struct Case {
        const char* what;
        testkit::PatchFolderSpec patch;
        testkit::GameFolderSpec game;
        bool registered;
        bool withList;
        const char* message;
    };
    testkit::PatchFolderSpec noName = testkit::samplePatchSpec();
    // The registry file is still there for this row, so the empty name alone must lead to the
    // refusal.
    noName.applicationName = "";
    // No copy list either: a minimal game is refused before any space is
    // counted, which would end the installer.
    testkit::GameFolderSpec minimal;
    minimal.fullInstall = false;
    const Case cases[] = {
        {"empty application name", noName, {}, true, true, kGameNotFoundText},
        {"no uninstall entry", testkit::samplePatchSpec(), {}, false, true, kGameNotFoundText},
        {"minimal installation", testkit::samplePatchSpec(), minimal, true, false, kMinimalInstallText},
    };
    for (const Case& c : cases) {
        Folders f(c.patch, c.game);
        // The uninstall entry is looked up in this file, so without it the game cannot be found
        // although its folder exists.
        if (!c.registered) platform::removeFile(f.registry());
        if (!c.withList) platform::removeFile(f.patch("upgrade.lst"));
        RecordingView view;
        PatchInstaller installer({f.patchFolder(), ""}, view, patchtest::plentyOfSpace);
        EXPECT_FALSE(installer.initDialog()) << c.what;
        // Exactly one warning: the check stops at the first reason it finds. The ASSERT also
        // guards the index on the next line.
        ASSERT_EQ(view.warnings.size(), 1u) << c.what;
        EXPECT_EQ(view.warnings[0], c.message) << c.what;
        EXPECT_TRUE(view.closed) << c.what;
        EXPECT_EQ(installer.exitCode(), kExitNotInstalled);
    }
}

// Set before each installer is opened and handed out by givenSpace, so a test can choose the free
// space to the byte.
uint64_t freeBytesGiven = 0;
uint64_t givenSpace(const std::string&) {
    return freeBytesGiven;
}

TEST(PatchInstaller, FreeSpaceEqualToTheNeedIsEnough) {
    // Two one-cluster files and a folder: 3/32 MB.
    Folders f(patchtest::patchSpec({"a.dat", "b.dat", "dir\\"}, {{"a.dat", "a"}, {"b.dat", "b"}}));
    // Each of the three entries costs a whole cluster: the two files hold one byte each, and the
    // folder counts like a file. With 3/32 MB for three, a cluster is 1/32 MB, that is 32768
    // bytes, and the need is 98304 bytes.
    const uint64_t needed = 3 * kClusterBytes;
    // The two sides of the limit: the exact need passes, and one byte less is refused.
    for (uint64_t free : {needed, needed - 1}) {
        freeBytesGiven = free;
        RecordingView view;
        PatchInstaller installer({f.patchFolder(), ""}, view, givenSpace);
        EXPECT_EQ(installer.initDialog(), free == needed) << free;
        // The need is worked out in both passes, also when the check then refuses. 3/32 is exact
        // in binary, so no rounding blurs the comparison.
        EXPECT_DOUBLE_EQ(installer.space().requiredMB, 3.0 / 32);
        if (free < needed) {
            ASSERT_EQ(view.warnings.size(), 1u);
            EXPECT_EQ(view.warnings[0], kNoDiskSpaceText);
        }
    }
}

TEST(PatchInstaller, CancelClosesAtOnceOrAsksWhileCopying) {
    // Both blocks below use the same folders. That works because the first one closes before
    // anything is copied, so the second still finds the game unpatched.
    Folders f(testkit::samplePatchSpec(), testkit::sampleGameSpec());
    {
        // The block ends this installer before the next one opens the same patch folder, from
        // which only one installer may work at a time.
        RecordingView view;
        PatchInstaller installer({f.patchFolder(), ""}, view, patchtest::plentyOfSpace);
        ASSERT_TRUE(installer.initDialog());
        installer.cancel();
        EXPECT_TRUE(view.closed);
        EXPECT_TRUE(view.questions.empty());
        EXPECT_FALSE(platform::fileExists(f.game("readme.txt")));
    }
    {
        // Asked while copying: No goes on, Yes stops and closes.
        RecordingView view;
        PatchInstaller installer({f.patchFolder(), ""}, view, patchtest::plentyOfSpace);
        ASSERT_TRUE(installer.initDialog());
        installer.ok();
        view.answer = false;
        installer.cancel();
        // The sample patch is small and the worker is not held back here, so the copy may be over
        // before Cancel comes. The question is checked only if the copy still goes on, and for the
        // same reason either exit code is accepted at the end.
        if (installer.copying()) {
            EXPECT_EQ(view.questions.size(), 1u);
            EXPECT_EQ(view.questions[0], kAskCancelText);
            EXPECT_FALSE(view.closed);
        }
        view.answer = true;
        installer.cancel();
        EXPECT_TRUE(view.closed);
        EXPECT_FALSE(installer.copying());
        EXPECT_TRUE(installer.exitCode() == kExitNotInstalled || installer.exitCode() == kExitInstalled);
    }
}

// The question is a modal box over a dialog that keeps being served: the
// copy can end while it is open. The end takes the question away, so its
// Yes can no longer close the installer over a patch that is in; the end
// is shown and its OK closes.
TEST(PatchInstaller, TheCopyMayEndWhileCancelIsAsked) {
    Folders f(testkit::samplePatchSpec(), testkit::sampleGameSpec());
    RecordingView view;
    PatchInstaller installer({f.patchFolder(), ""}, view, patchtest::plentyOfSpace);
    ASSERT_TRUE(installer.initDialog());
    installer.ok();
    // The answer would be Yes, so a closed dialog further down would mean that the withdrawn
    // question was still obeyed.
    view.answer = true;
    // onAsk runs inside cancel(), while the question is open. Serving the posts there lets the
    // copy reach its end before cancel() gets its answer.
    view.onAsk = [&] { patchtest::serveUntilDone(installer, view); };
    installer.cancel();
    EXPECT_EQ(view.questionsClosed, 1);
    EXPECT_FALSE(view.closed);
    EXPECT_TRUE(installer.finished());
    // Found at position 0 means the text begins with the finished text; more may follow it.
    EXPECT_EQ(view.text.find(kFinishedText), 0u);
    EXPECT_TRUE(view.okEnabled);
    EXPECT_FALSE(view.cancelEnabled);
    EXPECT_EQ(f.readGame("readme.txt"), "read me");
    installer.ok();
    EXPECT_TRUE(view.closed);
    EXPECT_EQ(installer.exitCode(), kExitInstalled);
}

TEST(PatchInstaller, AFailedRecordIsShownAndEndsWithItsOwnCode) {
    testkit::PatchFolderSpec patch = testkit::samplePatchSpec();
    // With an empty description the patch folder has no description file, so the copy succeeds and
    // only the record fails, when it tries to open that file.
    patch.description.clear();
    Folders f(patch, testkit::sampleGameSpec());
    RecordingView view;
    PatchInstaller installer({f.patchFolder(), ""}, view, patchtest::plentyOfSpace);
    ASSERT_TRUE(installer.initDialog());
    installer.ok();
    patchtest::serveUntilDone(installer, view);
    EXPECT_TRUE(installer.finished());
    // The files are in and stay in, as the last check shows. Only the exit code and the added text
    // tell this end from a full success.
    EXPECT_EQ(installer.exitCode(), kExitRecordFailed);
    EXPECT_EQ(view.text.find(kFinishedText), 0u);
    // The problem returned by the record is shown behind the finished text, not in place of it.
    EXPECT_NE(view.text.find("PATCH: Cannot open"), std::string::npos);
    EXPECT_EQ(f.readGame("readme.txt"), "read me");
}

// A patch of many small files, half of them replacing files of the game.
testkit::PatchFolderSpec manyFilesPatch(int files) {
    testkit::PatchFolderSpec patch = testkit::samplePatchSpec();
    // A list line that ends in a backslash names a folder. The list uses backslashes, while the
    // files to be created are named with forward slashes.
    patch.listLines.push_back("many\\");
    for (int i = 0; i < files; ++i) {
        const std::string name = "many/f" + std::to_string(i) + ".dat";
        patch.listLines.push_back("many\\f" + std::to_string(i) + ".dat");
        // Length and letter both follow from the number, so a mixed-up or cut file would show: f0
        // is 1000 times 'a', and f27 is 1027 times 'b'.
        patch.files.push_back({name, std::string(1000 + i, static_cast<char>('a' + i % 26))});
    }
    return patch;
}

TEST(PatchInstaller, CancelHalfWayLeavesTheGameAsItWas) {
    Folders f(manyFilesPatch(200), testkit::sampleGameSpec());
    // Taken before the installer opens, so whatever the installer itself adds to the game folder
    // must be gone again at the end.
    const auto before = snapshot(f.gameFolder());
    RecordingView view;
    PatchInstaller installer({f.patchFolder(), ""}, view, patchtest::plentyOfSpace);
    ASSERT_TRUE(installer.initDialog());
    // The worker waits at its tenth line until the installer serves the
    // dialog while it stops, so Cancel surely comes half-way.
    std::atomic<int> cues{0};
    // Runs on the worker's thread while the test's thread reads the counter, which is why the
    // counter is atomic.
    view.onPost = [&] {
        // Only the tenth post waits. With >= the worker would also stop at later ones, but it must
        // run on once it is released, or cancel() could not see it end.
        if (++cues == 10) {
            while (!view.serving.load()) std::this_thread::yield();
        }
    };
    std::map<std::string, std::string> halfWay;
    // Taken as the question opens, while the worker still waits at its tenth line, so the folder
    // does not change under the snapshot.
    view.onAsk = [&] { halfWay = snapshot(f.gameFolder()); };
    view.answer = true;
    installer.ok();
    // Served as the dialog would be meanwhile.
    while (cues < 10) view.runPosted();
    // cancel() returns only when the worker has stopped and the files are put back, so the checks
    // below need no further serving.
    installer.cancel();

    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0], kAskCancelText);
    // Without this the comparison with the first snapshot could pass merely because nothing had
    // been copied yet.
    EXPECT_NE(halfWay, before);
    EXPECT_TRUE(view.closed);
    EXPECT_FALSE(installer.copying());
    EXPECT_EQ(installer.exitCode(), kExitNotInstalled);
    EXPECT_EQ(snapshot(f.gameFolder()), before);
    // Once everything is undone the journal goes too, or the next start would take the
    // installation for an unfinished one.
    EXPECT_FALSE(platform::entryExists(f.patch(kJournalFolder)));
}

using PatchInstallerDeathTest = testing::Test;

TEST_F(PatchInstallerDeathTest, AnInstallationKilledHalfWayIsPutBackAtTheNextStart) {
    Folders f(manyFilesPatch(50), testkit::sampleGameSpec());
    const auto before = snapshot(f.gameFolder());
    // The installer ends on the spot at its twentieth line, as a kill ends
    // it.
    EXPECT_EXIT(
        {
            PatchFolders folders = f.folders();
            CopyThread copy(folders, 1.0, [cues = 0]() mutable {
                // _Exit runs no destructors and no exit handlers, so nothing can be rolled back on
                // the way out. It ends only the child process, but the files it changed stay on
                // disk for the parent. Were the twentieth line never reached, the child would end
                // with 0 and the test would fail.
                if (++cues == 20) std::_Exit(9);
            });
            copy.run();
            std::_Exit(0);
        },
        testing::ExitedWithCode(9), "");
    // Proves that the child had changed the game before it died, so there is something to put
    // back.
    EXPECT_NE(snapshot(f.gameFolder()), before);

    const auto killed = snapshot(f.gameFolder());
    // Asked first, with what will be done; No leaves the game as it is.
    {
        RecordingView view;
        PatchInstaller installer({f.patchFolder(), ""}, view, patchtest::plentyOfSpace);
        // This view's answer is left at its default, which counts as No.
        EXPECT_FALSE(installer.initDialog());
        ASSERT_EQ(view.questions.size(), 1u);
        // rfind with position 0 looks only at the start: the question opens with the fixed text,
        // and the list of what will be done comes after it.
        EXPECT_EQ(view.questions[0].rfind(kAskPutBackText, 0), 0u) << view.questions[0];
        EXPECT_NE(view.questions[0].find("remove the new file \"many/f"), std::string::npos)
            << view.questions[0];
        EXPECT_TRUE(view.closed);
        EXPECT_EQ(snapshot(f.gameFolder()), killed);
    }
    RecordingView view;
    view.answer = true;
    PatchInstaller installer({f.patchFolder(), ""}, view, patchtest::plentyOfSpace);
    ASSERT_TRUE(installer.initDialog());
    ASSERT_EQ(view.questions.size(), 1u);
    // A warning does not always mean a refusal: here it only reports what was put back, and
    // initDialog() still returns true with the intro text showing.
    ASSERT_EQ(view.warnings.size(), 1u);
    EXPECT_EQ(view.warnings[0], kUnfinishedPutBackText);
    EXPECT_EQ(view.text, kIntroText);
    EXPECT_EQ(snapshot(f.gameFolder()), before);
    EXPECT_FALSE(platform::entryExists(f.patch(kJournalFolder)));
    // And the patch can be installed now.
    installer.ok();
    patchtest::serveUntilDone(installer, view);
    EXPECT_EQ(installer.exitCode(), kExitInstalled);
    // The last of the 50 files: 1000 + 49 bytes, and 49 % 26 is 23, which gives 'x'.
    EXPECT_EQ(f.readGame("many/f49.dat"), std::string(1049, 'a' + 49 % 26));
}

// A patch that carries its own journal, unpacked inside the game folder:
// opening the installer on it (and closing it without OK) must leave the
// driver's profile and the information file as they are.
TEST(PatchInstaller, AJournalThatCameWithThePatchIsNotFollowed) {
    Folders f(testkit::samplePatchSpec(),
              patchtest::gameSpec({{"Driver.pl1", "three saved games"}, {"COMMON/COMMON.B3D", "b3d"}}));
    // The patch folder lies inside the game folder, so the snapshots below cover the patch and its
    // journal as well.
    const std::string patch = f.game("patch11");
    std::filesystem::copy(f.patchFolder(), patch, std::filesystem::copy_options::recursive);
    const std::string game = f.gameFolder();
    std::filesystem::create_directories(patch + "/upgrade.undo");
    // The journal names the game once by its full path and once relative to the patch folder: from
    // patch11, "../.." is the folder that holds the game. Both names really lead to this game, so
    // a wrong name cannot be what stops the journal.
    for (const std::string& named :
         {game, std::string("../../") + std::filesystem::path(game).filename().string()}) {
        // The file that the journal's "replaced" line refers to by its number 1. The text is 20
        // characters long.
        ASSERT_TRUE(platform::writeFile(patch + "/upgrade.undo/1", "((name \"not yours\"))", 20));
        // If it were followed, the "new" line would have Driver.pl1 removed, and the "replaced"
        // line would put file 1 over the information file.
        const std::string journal = "rovanfix-journal 2\ngame " + named + "\nmark " + std::string(32, '0') +
                                    "\nnew Driver.pl1\nreplaced ksdnfo.scq 1\n";
        ASSERT_TRUE(platform::writeFile(patch + "/upgrade.undo/journal", journal.data(), journal.size()));
        // Taken after the journal is written, since that lies in the game folder too.
        const auto before = snapshot(game);
        const std::string previous = platform::currentDirectory();
        // The relative name in the second pass resolves only from here.
        ASSERT_TRUE(platform::setCurrentDirectory(patch));
        RecordingView view;
        {
            PatchInstaller installer({patch, ""}, view, patchtest::plentyOfSpace);
            EXPECT_FALSE(installer.initDialog()) << named;
        }
        // Set back before the checks, so a failing ASSERT cannot leave later tests in this folder.
        platform::setCurrentDirectory(previous);
        // The player is not even asked: the journal is turned down before any offer to put files
        // back.
        EXPECT_TRUE(view.questions.empty()) << named;
        ASSERT_EQ(view.warnings.size(), 1u) << named;
        EXPECT_NE(view.warnings[0].find("rovanfix did not write for this game"), std::string::npos)
            << view.warnings[0];
        EXPECT_TRUE(view.closed);
        EXPECT_EQ(snapshot(game), before) << named;
        EXPECT_EQ(f.readGame("Driver.pl1"), "three saved games");
    }
}

TEST_F(PatchInstallerDeathTest, AFailedCopyEndsTheInstallerWithTheGameAsItWas) {
    testkit::PatchFolderSpec patch = manyFilesPatch(5);
    // Listed but not in the patch, and last in the list, so the five files before it are copied
    // first and have to be undone.
    patch.listLines.push_back("absent.dat");
    Folders f(patch, testkit::sampleGameSpec());
    const auto before = snapshot(f.gameFolder());
    // The codes 3 and 4 tell a refused start and a copy that did not fail from the expected end.
    // In the message, the 2 after 368/3 is ENOENT, the missing file.
    EXPECT_EXIT(
        {
            RecordingView view;
            PatchInstaller installer({f.patchFolder(), ""}, view, patchtest::plentyOfSpace);
            if (!installer.initDialog()) std::_Exit(3);
            installer.ok();
            patchtest::serveUntilDone(installer, view);
            std::_Exit(4);
        },
        testing::ExitedWithCode(kInstallerFatalExitCode),
        "\\[Fatal Error\\] \\[368/3/2\\] \nCannot copy\n \\(\\(SEE FILE .*upgrade.err\\)\\) "
        ".*absent.dat\n\n" +
            std::string(kGameLeftAsItWasText));
    // Checked in the parent, after the child has ended: the files were put back before the process
    // exited, not at a later start.
    EXPECT_EQ(snapshot(f.gameFolder()), before);
}

TEST(PatchInstaller, OneInstallerWorksFromAPatchFolderAtATime) {
    Folders f(testkit::samplePatchSpec(), testkit::sampleGameSpec());
    RecordingView first;
    // Opening the dialog is enough to hold the patch folder; OK is not pressed on this one. It
    // must stay alive until the second has been refused.
    PatchInstaller running({f.patchFolder(), ""}, first, patchtest::plentyOfSpace);
    ASSERT_TRUE(running.initDialog());
    RecordingView second;
    PatchInstaller another({f.patchFolder(), ""}, second, patchtest::plentyOfSpace);
    EXPECT_FALSE(another.initDialog());
    ASSERT_EQ(second.warnings.size(), 1u);
    EXPECT_EQ(second.warnings[0], "rovanfix is installing this patch already.");
    EXPECT_TRUE(second.closed);
}

}  // namespace
