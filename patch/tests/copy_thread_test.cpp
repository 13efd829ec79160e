// The copy worker: folders and files into the game folder, and the whole
// patch or none of it: what a failed copy, a refused line, a cut patch
// description and Cancel leave.
#include "patch/copy_thread.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <thread>

#include "dialog_texts.h"
#include "patch/copy_list.h"
#include "patch/installer_fatal.h"
#include "patch_test_support.h"
#include "platform/fs.h"

namespace {

using patchtest::Folders;

// Runs the copy worker on temporary patch and game folders and compares the game before and after.
// Most tests call run() on their own thread and read the outcome and the failure from the object;
// the cancel test uses start(), requestStop() and wait() from a second thread. A snapshot of the
// game folder taken before the run is the yardstick: after a failure, a refusal or a cancel the
// folder must equal it. The folder-making helper is tested on its own as well.
TEST(CopyThread, CopiesFilesAndMakesFolders) {
    Folders f(patchtest::patchSpec(
                  {"data\\", "data\\new.dat   \t", "deep\\er\\folder\\", "existing\\", "ro.dat", "empty.dat"},
                  {{"data/new.dat", "new"}, {"ro.dat", "fresh"}, {"empty.dat", ""}}),
              patchtest::gameSpec({{"existing/keep.txt", "k"}, {"ro.dat", "stale"}}));
    // The old file is read-only, so the copy has to replace it in spite of that, and the new one
    // must not inherit the attribute.
    ASSERT_TRUE(platform::setReadOnly(f.game("ro.dat"), true));
    // The worker measures its progress against copyMB, here two one-cluster files, 0.0625. The
    // folders "data" and "deep\er\folder" add a cluster each to what is done, so fraction() ends
    // at 0.125 / 0.0625 = 2; a caller that shows it has to expect values above 1.
    const RequiredSpace space = computeRequiredSpace(f.folders());
    int cues = 0;
    CopyThread copy(f.folders(), space.copyMB, [&] { ++cues; });
    // RecordFailed is not Failed: the files are in and stay in, as the checks below show.
    EXPECT_EQ(copy.run(), CopyOutcome::RecordFailed);  // the fixture has no patch description
    // One cue for each of the six lines, the empty file and the folder that was already there
    // included.
    EXPECT_EQ(cues, 6);

    EXPECT_EQ(f.readGame("data/new.dat"), "new");  // trailing blanks are not part of the name
    EXPECT_TRUE(platform::isDirectory(f.game("deep/er/folder")));
    EXPECT_EQ(f.readGame("existing/keep.txt"), "k");
    EXPECT_EQ(f.readGame("ro.dat"), "fresh");
    EXPECT_EQ(*platform::fileAttributes(f.game("ro.dat")) & platform::kAttributeReadOnly, 0u);
    EXPECT_TRUE(platform::fileExists(f.game("empty.dat")));
    // Copied: two one-cluster files, an empty one and two new folders,
    // against the files alone: the fraction passes 1.
    EXPECT_DOUBLE_EQ(copy.fraction(), (2 * 0.03125 + 2 * 0.03125) / (2 * 0.03125));
}

TEST(CopyThread, CreatesFolderTreesOnce) {
    testkit::TempDir dir;
    EXPECT_EQ(createDirectoryTree(dir.file("a\\b\\c")), FolderResult::Created);
    EXPECT_TRUE(platform::isDirectory(dir.file("a/b/c")));
    // An existing folder is found whatever the case of its name, so no second tree "A/B" appears
    // beside "a/b".
    EXPECT_EQ(createDirectoryTree(dir.file("A\\B")), FolderResult::Existed);
    dir.write("file", "x");
    // A file stands where a folder is needed, so the tree cannot be made.
    EXPECT_EQ(createDirectoryTree(dir.file("file\\sub")), FolderResult::Failed);
}

TEST(CopyThread, AFailedCopyLeavesItsReasonAndTheGameAsItWas) {
    // The line that fails comes last, so by then a folder has been made, a file added and an old
    // one replaced, and the undoing has all three to deal with.
    Folders f(patchtest::patchSpec({"new\\", "there.dat", "old.dat", "absent.dat"},
                                   {{"there.dat", "t"}, {"old.dat", "new"}}),
              patchtest::gameSpec({{"old.dat", "old"}}));
    const auto before = patchtest::snapshot(f.gameFolder());
    CopyThread copy(f.folders(), 1.0);
    ASSERT_EQ(copy.run(), CopyOutcome::Failed);
    const CopyFailure& failure = copy.failure();
    EXPECT_EQ(failure.code, 368);
    EXPECT_EQ(failure.kind, 3);
    // The reason is the errno of the missing source file.
    EXPECT_EQ(failure.error, ENOENT);
    EXPECT_EQ(failure.message, "Cannot copy\n");
    EXPECT_EQ(failure.argument, "((SEE FILE " + f.patch("upgrade.err") + "))");
    // Which file failed, and that nothing of the patch stayed.
    EXPECT_EQ(failure.extra, f.patch("absent.dat") + "\n\n" + patchtest::kGameLeftAsItWasText);
    EXPECT_TRUE(failure.restored);
    EXPECT_EQ(patchtest::snapshot(f.gameFolder()), before);
    // A journal left here would make the next start believe an installation was cut short.
    EXPECT_FALSE(platform::entryExists(f.patch(kJournalFolder)));

    const auto bytes = platform::readFile(f.patch("upgrade.err"));
    ASSERT_TRUE(bytes.has_value());
    const std::string report(bytes->begin(), bytes->end());
    // The report holds the list's line, the full source and target paths, a number, the list's
    // path and the error, each followed by an empty line. The last number is ENOENT, which is 2.
    EXPECT_EQ(report, "absent.dat\n\n" + f.patch("absent.dat") + "\n\n" + f.game("absent.dat") + "\n\n0\n\n" +
                          f.patch("upgrade.lst") + "\n\n2\n\n");
}

TEST(CopyThread, LinesThatLeadOutOfTheGameAreRefusedBeforeAnythingIsCopied) {
    testkit::TempDir outside;
    const struct {
        const char* line;
        int code;
    } cases[] = {
        {"..\\x", 224},
        {"/etc/x", 224},
        {"C:\\x", 224},
        {"linked\\x.dat", 224},
        {"linked\\", 224},
        {"linked\\sub\\", 224},
        {"deep\\linked\\x.dat", 224},
    };
    for (const auto& c : cases) {
        // first.dat is a good line ahead of the bad one: were lines checked only as they are
        // reached, it would already be in the game. The files below "linked" exist in the patch,
        // so a missing source cannot be the cause of the failure.
        Folders f(
            patchtest::patchSpec({"first.dat", "deep\\", c.line},
                                 {{"first.dat", "1"}, {"linked/x.dat", "x"}, {"deep/linked/x.dat", "x"}}));
        std::error_code ec;
        // Inside the game this looks like an ordinary folder, but whatever is written below it
        // lands outside. The name alone shows nothing wrong; the worker has to look at the disk.
        std::filesystem::create_directory_symlink(outside.path(), f.game("linked"), ec);
        std::filesystem::create_directories(f.game("deep"), ec);
        std::filesystem::create_directory_symlink(outside.path(), f.game("deep/linked"), ec);
        const auto before = patchtest::snapshot(f.gameFolder());
        CopyThread copy(f.folders(), 1.0);
        ASSERT_EQ(copy.run(), CopyOutcome::Failed) << c.line;
        EXPECT_EQ(copy.failure().code, c.code) << c.line;
        EXPECT_EQ(copy.failure().message, "Refused line of the copy list\n") << c.line;
        EXPECT_EQ(patchtest::snapshot(f.gameFolder()), before) << c.line;
        // A write through the link would show here.
        EXPECT_TRUE(patchtest::snapshot(outside.path()).empty()) << c.line;
    }
}

TEST(CopyThread, PatchFilesLinkedToOutsideFilesAreRefusedBeforeAnythingIsCopied) {
    testkit::TempDir outside;
    outside.write("secret.txt", "not the patch's");
    const struct {
        const char* line;
        bool refused;
    } cases[] = {
        {"stolen.dat", true},       // a link to a file outside the patch
        {"via\\secret.txt", true},  // a file below a linked folder
        {"alias.dat", false},       // a link to a file of the patch itself
    };
    for (const auto& c : cases) {
        // own.dat is in the patch but not in the list, so only the link alias.dat can bring its
        // contents into the game.
        Folders f(patchtest::patchSpec({"first.dat", c.line}, {{"first.dat", "1"}, {"own.dat", "own"}}));
        std::error_code ec;
        std::filesystem::create_symlink(outside.file("secret.txt"), f.patch("stolen.dat"), ec);
        std::filesystem::create_directory_symlink(outside.path(), f.patch("via"), ec);
        // A relative target is resolved from the link's own folder, so this one stays inside the
        // patch.
        std::filesystem::create_symlink("own.dat", f.patch("alias.dat"), ec);
        const auto before = patchtest::snapshot(f.gameFolder());
        // The space computation refuses the same list by ending the process. The worker is still
        // run on it below, because it must refuse by itself and report through failure().
        if (c.refused) {
            EXPECT_EXIT(computeRequiredSpace(f.folders()), testing::ExitedWithCode(kInstallerFatalExitCode),
                        "Refused line")
                << c.line;
        }
        CopyThread copy(f.folders(), 1.0);
        const CopyOutcome outcome = copy.run();
        if (!c.refused) {
            // The patch has no description, so the run cannot end in full success; it only must
            // not be a failure of the copying.
            EXPECT_NE(outcome, CopyOutcome::Failed) << c.line;
            EXPECT_EQ(f.readGame("alias.dat"), "own");
            continue;
        }
        ASSERT_EQ(outcome, CopyOutcome::Failed) << c.line;
        EXPECT_EQ(copy.failure().code, kFatalListLineRefused) << c.line;
        EXPECT_EQ(copy.failure().message, "Refused line of the copy list\n") << c.line;
        EXPECT_EQ(patchtest::snapshot(f.gameFolder()), before) << c.line;
    }
}

TEST(CopyThread, ACutPatchDescriptionIsRefusedBeforeAnythingIsCopied) {
    const std::string whole = testkit::patchDescriptionText({"Patch 1.01"}, "1.01");
    // Three kinds of damage: a datum cut in half, a whole datum with a second one after it, and a
    // string that is never closed.
    for (const std::string& description :
         {whole.substr(0, whole.size() / 2), whole + "(more)\n", std::string("((a) \"b")}) {
        Folders f(patchtest::patchSpec({"first.dat"}, {{"first.dat", "1"}}, description));
        const auto before = patchtest::snapshot(f.gameFolder());
        CopyThread copy(f.folders(), 1.0);
        ASSERT_EQ(copy.run(), CopyOutcome::Failed) << description;
        EXPECT_EQ(copy.failure().code, 228) << description;
        EXPECT_EQ(copy.failure().argument, f.patch("patch.scq")) << description;
        EXPECT_NE(copy.failure().extra.find(patchtest::kGameLeftAsItWasText), std::string::npos);
        EXPECT_EQ(patchtest::snapshot(f.gameFolder()), before) << description;
    }
}

TEST(CopyThread, CancelPutsBackEveryFileAlreadyCopied) {
    constexpr int kFiles = 200;
    constexpr int kCancelAt = 60;
    testkit::PatchFolderSpec patch;
    testkit::GameFolderSpec game;
    patch.listLines.push_back("added\\");
    // Every third file goes into "added" and every second one has an old version in the game, so
    // new and replaced files occur both in the folder and beside it. Sizes and letters vary with
    // i, so mixed-up contents would show.
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = (i % 3 == 0 ? "added/f" : "f") + std::to_string(i) + ".dat";
        patch.listLines.push_back(name);
        patch.files.push_back({name, std::string(2000 + i, static_cast<char>('a' + i % 26))});
        if (i % 2 == 0) game.files.push_back({name, "old " + name});
    }
    // The description must be whole, or the worker would refuse the patch before it copied
    // anything.
    patch.description = testkit::patchDescriptionText({"Patch"}, "1");
    Folders f(patch, game);
    const auto before = patchtest::snapshot(f.gameFolder());

    // Cancel comes from the dialog's thread while the worker is on its way;
    // the worker waits at one line until it has come, so the stop surely
    // lands before the end.
    std::atomic<int> cues{0};
    // Declared before the worker, whose callback refers to it, so it is destroyed after the
    // worker.
    std::atomic<bool> cancelled{false};
    std::map<std::string, std::string> halfWay;
    std::unique_ptr<CopyThread> copy;
    copy = std::make_unique<CopyThread>(f.folders(), 1.0, [&] {
        if (++cues == kCancelAt) {
            while (!cancelled.load()) std::this_thread::yield();
        }
    });
    copy->start();
    while (cues.load() < kCancelAt) std::this_thread::yield();
    // The worker is held in its 60th cue, so the folder stands still while it is read.
    halfWay = patchtest::snapshot(f.gameFolder());
    // The stop is requested before the worker is let go. The other way round it could run through
    // the remaining lines before the request came.
    copy->requestStop();
    cancelled = true;
    copy->wait();
    ASSERT_TRUE(copy->finished());
    EXPECT_EQ(copy->outcome(), CopyOutcome::Cancelled);
    // Half-way, files were in; now the game is as it was, with nothing
    // left beside its files and no journal.
    EXPECT_NE(halfWay, before);
    EXPECT_EQ(patchtest::snapshot(f.gameFolder()), before);
    EXPECT_FALSE(platform::entryExists(f.patch(kJournalFolder)));
}

}  // namespace
