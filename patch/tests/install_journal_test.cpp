// The installation journal: its text, an installation undone after a kill
// at any moment, kept copies across disks, and journals that are not to be
// trusted.
#include "patch/install_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "patch_test_support.h"
#include "platform/fs.h"
#include "testkit/temp_dir.h"

namespace {

using patchtest::snapshot;

// The mark the installer leaves in the game folder for a journal of the
// patch folder, with the number `number`.
void writeMark(testkit::TempDir& root, const std::string& number, const std::string& patch = "patch") {
    // The mark names the patch folder by its full path together with the number. Recovery follows
    // a journal only if both agree with it, so tests can spoil either one.
    root.write(std::string("game/") + kJournalMarkFile, journalMarkText(root.file(patch), number));
}

// A number is 32 hexadecimal digits; the parser refuses a shorter one or other letters.
const std::string kNumber = "00112233445566778899AABBCCDDEEFF";

TEST(InstallJournal, EntriesReadBackAsWritten) {
    // The names carry what would break a line-based text: blanks, a percent sign, a tab, a line
    // break, a control byte and Cyrillic letters in UTF-8. The literal is split after \x7f because
    // a hexadecimal escape takes in every hex digit that follows, and the "b" of "bytes" is one.
    const std::vector<JournalEntry> entries = {
        {JournalKind::Folder, "maps", 0, true},
        {JournalKind::NewFile, "maps/town 1.map", 0, true},
        {JournalKind::Replaced, "bin/100%.dat", 7, true},
        {JournalKind::Appended, "warn.log", 1234, true},
        {JournalKind::Appended, "new.log", 0, false},
        {JournalKind::NewFile,
         "odd\tname\nwith\x7f"
         "bytes/\xd0\x98\xd0\xb3\xd1\x80\xd0\xb0.dat",
         0, true},
    };
    const std::string mark = "0123456789ABCDEF0123456789ABCDEF";
    // The header is three lines: the version, the game folder and the number. With the six entries
    // the text has nine line breaks.
    std::string text = journalHeader("/games/Quorrel 2", mark);
    for (const JournalEntry& entry : entries) text += journalLine(entry);
    // Every entry is one line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(entries.size() + 3));

    JournalContents read;
    ASSERT_TRUE(parseJournal(text, read));
    EXPECT_EQ(read.game, "/games/Quorrel 2");
    EXPECT_EQ(read.mark, mark);
    ASSERT_EQ(read.entries.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(read.entries[i].kind, entries[i].kind) << i;
        EXPECT_EQ(read.entries[i].name, entries[i].name) << i;
        EXPECT_EQ(read.entries[i].number, entries[i].number) << i;
        // This tells a log that was there, to be cut back to its old size, from one the
        // installation made, to be removed. The size 0 alone could not tell them apart.
        EXPECT_EQ(read.entries[i].existed, entries[i].existed) << i;
    }

    // A line cut by a kill was never acted on: it is left out.
    ASSERT_TRUE(parseJournal(text + "replaced bin/ga", read));
    // The same object is parsed into twice and still holds six entries, so parseJournal replaces
    // what was there instead of adding to it.
    EXPECT_EQ(read.entries.size(), entries.size());
}

TEST(InstallJournal, TextThatIsNoJournalIsRefused) {
    // This header is good, so the cases built on it fail by their entry line alone.
    const std::string header = journalHeader("/g", std::string(32, 'A'));
    // Among the entries refused are an unescaped blank in a name, an escape cut short or not
    // hexadecimal, and numbers that are missing, zero, negative, too large or followed by a
    // letter. These lines are complete, so one of them spoils the whole text, unlike an unfinished
    // last line, which is only dropped.
    for (const std::string& text : {
             std::string(),
             std::string("rovanfix-journal 2\ngame /g\n"),
             std::string("rovanfix-journal 2\ngame /g\nmark 12\n"),
             std::string("rovanfix-journal 2\ngame /g\nmark ") + std::string(32, 'G') + "\n",
             std::string("rovanfix-journal 1\ngame /g\nnew a\n"),
             std::string("rovanfix-journal 1\n"),
             std::string("rovanfix-journal 1\nplace /g\n"),
             header + "moved a\n",
             header + "folder\n",
             header + "folder a b\n",
             header + "new a%2\n",
             header + "new a%zz\n",
             header + "replaced a\n",
             header + "replaced a 0\n",
             header + "replaced a -3\n",
             header + "replaced a 99999999999999999999999\n",
             header + "appended a 12x\n",
         }) {
        JournalContents read;
        EXPECT_FALSE(parseJournal(text, read)) << text;
    }
}

// A game folder and a patch folder, and an installation into the game
// through the journal whose every step may be the last before a kill.
class Installation {
public:
    // Without a patchRoot the patch folder lies beside the game in the same temporary folder; with
    // one it can be put on another disk.
    explicit Installation(const std::string& patchRoot = {})
        : patchRoot_(patchRoot.empty() ? root_.path() : patchRoot),
          patch_(patchRoot_ + "/patch"),
          game_(root_.path() + "/game") {
        root_.write("game/bin/game.dat", "old game");
        root_.write("game/bin/twice.dat", "old twice");
        // Eight bytes, the size the journal notes and to which the log is cut back.
        root_.write("game/warn.log", "old log\n");
        root_.write("game/readonly.dat", "old read-only");
        root_.write("outside.txt", "not the game's");
        platform::setReadOnly(game("readonly.dat"), true);
        // The link leads out of the game. Replacing it must put a file in its place and not write
        // through it, and undoing must bring the link back.
        std::filesystem::create_symlink("../outside.txt", game("link.txt"));
        std::filesystem::create_directories(patch_);
    }
    // The patch folder may lie outside root_, which would then not remove it.
    ~Installation() { std::filesystem::remove_all(patch_); }

    std::string game(const std::string& name) const { return game_ + "/" + name; }
    const std::string& gameFolder() const { return game_; }
    const std::string& patchFolder() const { return patch_; }

    // Runs the installation; when `killAt` is reached, the process ends on
    // the spot, as a kill would end it.
    void run(int killAt) {
        // Checkpoints count from 1, so a killAt of 0 is never reached and the run goes to its end.
        step_ = 0;
        killAt_ = killAt;
        std::unique_ptr<InstallJournal> journal = InstallJournal::begin(patch_, game_);
        ASSERT_TRUE(journal);
        // The first moment for a kill: the journal has begun, but nothing of the installation is
        // in the game.
        checkpoint();
        bool created = false;
        // Two folders are missing, "maps" and "maps/towns", and each gets an entry of its own, so
        // each can be removed again.
        ASSERT_TRUE(journal->makeFolders(game("maps/towns"), created));
        EXPECT_TRUE(created);
        checkpoint();
        put(*journal, "maps/towns/aa.map", "town aa");
        put(*journal, "bin/game.dat", "new game");
        put(*journal, "bin/twice.dat", "first new twice");
        // The same file is replaced a second time, which gives it two entries. Undoing runs from
        // the latest entry to the first, so "first new twice" may come back for a moment but "old
        // twice" is what remains.
        put(*journal, "bin/twice.dat", "second new twice");
        put(*journal, "readonly.dat", "new read-only");
        put(*journal, "link.txt", "a file now");
        put(*journal, "new.dat", "new");
        // The size is noted before the log grows. A kill at the next checkpoint leaves an entry
        // for an append that never happened, and cutting the log to 8 bytes then changes nothing.
        ASSERT_TRUE(journal->noteAppend(game("warn.log")));
        checkpoint();
        appendTo("warn.log", "PATCH INSTALLED\n");
        checkpoint();
        // This log does not exist yet, so undoing has to remove it, not leave it empty.
        ASSERT_TRUE(journal->noteAppend(game("new.log")));
        appendTo("new.log", "first line\n");
        checkpoint();
    }
    int steps() const { return step_; }

private:
    void checkpoint() {
        // _Exit runs no destructors and flushes no streams, so nothing is tidied up on the way out
        // and the folders stay on disk for the parent process. The code 9 sets this end apart from
        // a failed check.
        if (++step_ == killAt_) std::_Exit(9);
    }
    void put(InstallJournal& journal, const std::string& name, const std::string& contents) {
        // putFile hands the writer the target and a temporary name beside it. The writer fills the
        // temporary file and renames it, so the target is at every moment either the old file or
        // the whole new one. Each put has three checkpoints: half written, written but not
        // renamed, and done.
        const bool put =
            journal.putFile(game(name), [&](const std::string& target, const std::string& temporary) {
                // Half the file, then the rest: a kill may come in between.
                if (!platform::writeFile(temporary, contents.data(), contents.size() / 2)) return false;
                checkpoint();
                if (!platform::writeFile(temporary, contents.data(), contents.size())) return false;
                checkpoint();
                return platform::renameFile(temporary, target);
            });
        ASSERT_TRUE(put) << name;
        checkpoint();
    }
    void appendTo(const std::string& name, const std::string& text) {
        std::FILE* file = std::fopen(game(name).c_str(), "ab");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        // Closing writes the text out. Still in the buffer, it would be lost in the _Exit of the
        // next checkpoint, and the test would not see the grown log.
        std::fclose(file);
    }

    // The order matters: members are initialised as declared, and patchRoot_, patch_ and game_ are
    // built from the ones before them.
    testkit::TempDir root_;
    std::string patchRoot_;
    std::string patch_;
    std::string game_;
    int step_ = 0;
    int killAt_ = 0;
};

using InstallJournalDeathTest = testing::Test;

TEST_F(InstallJournalDeathTest, TheNextStartPutsBackAnInstallationKilledAtAnyMoment) {
    int steps = 0;
    {
        // A run that is not killed counts the checkpoints: one for the beginning, one for the
        // folders, three for each of the seven puts and three for the logs, 26 in all.
        Installation counting;
        counting.run(0);
        steps = counting.steps();
    }
    // Guards the loop below, which would pass without testing anything if the count came out as 0.
    ASSERT_GT(steps, 20);
    for (int killAt = 1; killAt <= steps; ++killAt) {
        Installation install;
        const auto before = snapshot(install.gameFolder());
        // The run takes place in a child process. This process keeps its Installation object and
        // finds on disk what the child left.
        EXPECT_EXIT(install.run(killAt), testing::ExitedWithCode(9), "") << killAt;
        // At step 1 none of the installation's folders or files is in the game yet; from step 2 on
        // the new folders are there.
        if (killAt >= 2) {
            EXPECT_NE(snapshot(install.gameFolder()), before) << killAt;
        }
        // Plays the part of the next start. Even after step 1 the answer is Restored and not None,
        // because a journal was found.
        EXPECT_EQ(recoverInstallation(install.patchFolder(), install.gameFolder()), Recovery::Restored)
            << killAt;
        EXPECT_EQ(snapshot(install.gameFolder()), before) << killAt;
        EXPECT_FALSE(platform::entryExists(install.patchFolder() + "/" + kJournalFolder)) << killAt;
        // Nothing is left to do at the start after that.
        EXPECT_EQ(recoverInstallation(install.patchFolder(), install.gameFolder()), Recovery::None) << killAt;
    }
}

TEST(InstallJournal, RollBackPutsTheGameBackAndCommitKeepsTheNewFiles) {
    for (bool commit : {false, true}) {
        Installation install;
        const auto before = snapshot(install.gameFolder());
        std::unique_ptr<InstallJournal> journal =
            InstallJournal::begin(install.patchFolder(), install.gameFolder());
        ASSERT_TRUE(journal);
        bool created = false;
        ASSERT_TRUE(journal->makeFolders(install.game("maps"), created));
        ASSERT_TRUE(journal->putFile(
            install.game("bin/game.dat"), [](const std::string& target, const std::string& temporary) {
                // The least a writer has to do: fill the temporary file, then rename it over the
                // target.
                return platform::writeFile(temporary, "new", 3) && platform::renameFile(temporary, target);
            }));
        // A write that fails leaves its target and no temporary file.
        EXPECT_FALSE(journal->putFile(install.game("bin/twice.dat"),
                                      [](const std::string&, const std::string& temporary) {
                                          platform::writeFile(temporary, "part", 4);
                                          errno = ENOSPC;
                                          return false;
                                      }));
        // Read before any other call can change it. putFile removes the partial file after the
        // writer failed, and that must not hide the writer's reason.
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_FALSE(platform::entryExists(install.game(std::string("bin/twice.dat") + kNewFileSuffix)));
        if (commit) {
            ASSERT_TRUE(journal->commit());
            // A snapshot gives a file as "file " and its contents.
            EXPECT_EQ(patchtest::snapshot(install.gameFolder())["bin/game.dat"], "file new");
            EXPECT_TRUE(platform::isDirectory(install.game("maps")));
        } else {
            ASSERT_TRUE(journal->rollBack());
            EXPECT_EQ(snapshot(install.gameFolder()), before);
        }
        // Both ways to end an installation close the journal, so a later start finds nothing to
        // undo.
        EXPECT_FALSE(platform::entryExists(install.patchFolder() + "/" + kJournalFolder));
    }
}

TEST(InstallJournal, OldFilesKeptOnAnotherDiskArePutBack) {
    // The patch on the memory disk, the game on the disk of the temporary
    // folders: old files are copied there, not given a second name.
    if (!platform::isDirectory("/dev/shm")) GTEST_SKIP() << "no memory disk to keep old files on";
    // The process number keeps test runs at the same time out of each other's folder.
    const std::string patchRoot = "/dev/shm/rovanfix-journal-test-" + std::to_string(::getpid());
    std::filesystem::create_directories(patchRoot);
    {
        // The inner block ends the Installation before its patch root is removed below.
        Installation install(patchRoot);
        // A second name for a file can only be given within one file system. If it works here,
        // both folders share a disk and the copying could not be tested.
        if (platform::linkFile(install.game("bin/game.dat"), patchRoot + "/probe")) {
            // GTEST_SKIP returns from the test, so the removal at its end would not be reached.
            std::filesystem::remove_all(patchRoot);
            GTEST_SKIP() << "the memory disk is the game's disk";
        }
        const auto before = snapshot(install.gameFolder());
        // Run to the end and left without a commit, as a kill after the
        // last step leaves it.
        install.run(0);
        EXPECT_NE(snapshot(install.gameFolder()), before);
        EXPECT_EQ(recoverInstallation(install.patchFolder(), install.gameFolder()), Recovery::Restored);
        EXPECT_EQ(snapshot(install.gameFolder()), before);
    }
    std::filesystem::remove_all(patchRoot);
}

TEST(InstallJournal, AJournalIsFollowedOnlyInsideTheGameFolder) {
    testkit::TempDir root;
    root.write("game/keep.dat", "keep");
    root.write("elsewhere/victim.dat", "victim");
    std::filesystem::create_directory_symlink(root.file("elsewhere"), root.file("game/linked"));
    const std::string game = root.file("game");
    const std::string patch = root.file("patch");
    // The mark fits the journals below that carry its number, so these are turned down for the
    // game they name or for where their entries lead, not for a wrong mark.
    writeMark(root, kNumber);
    const struct {
        std::string journal;
        Recovery expected;
    } cases[] = {
        {journalHeader(root.file("other"), kNumber) + "new keep.dat\n", Recovery::OtherGame},
        {journalHeader(game, kNumber) + "new ../elsewhere/victim.dat\n", Recovery::Unreadable},
        {journalHeader(game, kNumber) + "new /etc/passwd\n", Recovery::Unreadable},
        {journalHeader(game, kNumber) + "new linked/victim.dat\n", Recovery::Unreadable},
        {journalHeader(game, kNumber) + "appended linked/victim.dat 0\n", Recovery::Unreadable},
        {"garbage\n", Recovery::Unreadable},
    };
    for (const auto& c : cases) {
        root.write("patch/" + std::string(kJournalFolder) + "/" + kJournalFile, c.journal);
        // Taken of the whole root, so a change in "elsewhere" or in the patch folder shows as well
        // as one in the game.
        const auto before = snapshot(root.path());
        EXPECT_EQ(recoverInstallation(patch, game), c.expected) << c.journal;
        // Nothing was touched, the journal included.
        EXPECT_EQ(snapshot(root.path()), before) << c.journal;
    }
    // A journal of this installer's padded far past any journal (a sparse
    // terabyte) is unreadable, and is not taken into memory.
    const std::string journal = std::string("patch/") + kJournalFolder + "/" + kJournalFile;
    // The start of this file is a good journal, and following it would remove keep.dat. Only the
    // size tells it from a real one.
    root.write(journal, journalHeader(game, kNumber) + "new keep.dat\n");
    ASSERT_TRUE(platform::truncateFile(root.file(journal), uint64_t(1) << 40));
    EXPECT_EQ(recoverInstallation(patch, game), Recovery::Unreadable);
    EXPECT_EQ(root.read("game/keep.dat"), "keep");
    // A journal folder without its journal is what a commit cut short
    // leaves: old copies only, removed.
    std::filesystem::remove(root.file(std::string("patch/") + kJournalFolder + "/" + kJournalFile));
    root.write(std::string("patch/") + kJournalFolder + "/1", "old copy");
    EXPECT_EQ(recoverInstallation(patch, game), Recovery::None);
    EXPECT_FALSE(platform::entryExists(root.file(std::string("patch/") + kJournalFolder)));
    EXPECT_EQ(root.read("game/keep.dat"), "keep");
}

// A journal that came with the patch (or any the game folder's mark does
// not name with its number) is never acted on: the game's files, the
// driver's profile among them, stay as they are.
TEST(InstallJournal, AJournalThisInstallerDidNotWriteForTheGameIsNotFollowed) {
    testkit::TempDir root;
    const std::string game = root.file("game");
    // As a text this journal is well formed. Followed, it would remove Driver.pl1, put the patch's
    // file "1" in place of ksdnfo.scq and set the size of another profile, so only the mark can
    // stop it.
    const std::string forged = journalHeader(game, kNumber) + "new Driver.pl1\nreplaced ksdnfo.scq 1\n" +
                               "appended PLAYERS/Driver.pl1 1000000000000\n";
    const struct {
        const char* what;
        std::string journal;
        std::string markNumber;  // empty: no mark
        std::string markedPatch;
    } cases[] = {
        {"no mark", forged, "", "patch"},
        {"the journal of the first version", "rovanfix-journal 1\ngame " + game + "\nnew Driver.pl1\n", "",
         "patch"},
        {"another number", forged, "FFEEDDCCBBAA99887766554433221100", "patch"},
        {"another patch folder's mark", forged, kNumber, "other-patch"},
        {"no mark and a damaged journal", "rovanfix-journal 2\nnonsense\n", "", "patch"},
    };
    for (const auto& c : cases) {
        root.write("game/Driver.pl1", "three saved games");
        root.write("game/ksdnfo.scq", "((name \"Quorrel 2\"))");
        // Removes the mark of the case before; a file that is not there is no error for this call.
        std::filesystem::remove(root.file(std::string("game/") + kJournalMarkFile));
        if (!c.markNumber.empty()) writeMark(root, c.markNumber, c.markedPatch);
        root.write("patch/" + std::string(kJournalFolder) + "/" + kJournalFile, c.journal);
        // The copy that the entry "replaced ksdnfo.scq 1" would put into the game.
        root.write("patch/" + std::string(kJournalFolder) + "/1", "((name \"not yours\"))");
        const auto before = snapshot(root.path());
        const RecoveryPlan plan = planRecovery(root.file("patch"), game);
        EXPECT_EQ(plan.state, Recovery::Foreign) << c.what;
        // A plan that is not Pending may still be handed on: it gives its state back and changes
        // nothing.
        EXPECT_EQ(carryOutRecovery(plan), Recovery::Foreign) << c.what;
        EXPECT_EQ(snapshot(root.path()), before) << c.what;
    }
}

TEST(InstallJournal, WhatARecoveryWillDoIsToldBeforeItIsDone) {
    Installation install;
    const auto before = snapshot(install.gameFolder());
    // run() drops its journal object on return without a commit or a rollback, and the journal on
    // disk survives that.
    install.run(0);  // to the end, without a commit, as a kill leaves it
    const auto after = snapshot(install.gameFolder());
    const RecoveryPlan plan = planRecovery(install.patchFolder(), install.gameFolder());
    ASSERT_EQ(plan.state, Recovery::Pending);
    EXPECT_EQ(snapshot(install.gameFolder()), after);  // looking changed nothing
    // The latest entry comes first, in the order of the undoing. The run made 11 entries: two
    // folders, seven puts, with twice.dat counted twice, and two logs. Four are shown, so 7 more
    // are left.
    EXPECT_EQ(describeRecovery(plan, 4),
              "remove the new file \"new.log\"\n"
              "cut \"warn.log\" back to 8 bytes\n"
              "remove the new file \"new.dat\"\n"
              "put back the old \"link.txt\"\n"
              "... and 7 more\n");
    const std::string whole = describeRecovery(plan);
    EXPECT_NE(whole.find("put back the old \"bin/game.dat\"\n"), std::string::npos);
    // The condition is part of the message: a folder that holds something else by then is not
    // removed with its contents.
    EXPECT_NE(whole.find("remove the new folder \"maps/towns\" (when empty)\n"), std::string::npos);
    EXPECT_EQ(carryOutRecovery(plan), Recovery::Restored);
    EXPECT_EQ(snapshot(install.gameFolder()), before);
}

TEST(InstallJournal, AJournalKilledWhileItsHeaderWasWrittenChangedNothing) {
    testkit::TempDir root;
    root.write("game/a.dat", "a");
    const std::string header = journalHeader(root.file("game"), kNumber);
    // The cuts fall before the first byte, inside the first line, right after it, inside the
    // number (13 of its 32 digits are left) and before the last line break. In the last case only
    // that line break shows that the header was not finished.
    for (std::size_t cut :
         {std::size_t(0), std::size_t(5), header.find('\n') + 1, header.size() - 20, header.size() - 1}) {
        // Written again in each round, because the recovery below removes the mark along with the
        // journal.
        writeMark(root, kNumber);
        root.write(std::string("patch/") + kJournalFolder + "/" + kJournalFile, header.substr(0, cut));
        // Entries come after the header, so with a cut header no step can have been taken. That is
        // why the answer is None here, while a complete line of nonsense is Unreadable.
        EXPECT_EQ(recoverInstallation(root.file("patch"), root.file("game")), Recovery::None) << cut;
        EXPECT_FALSE(platform::entryExists(root.file(std::string("patch/") + kJournalFolder))) << cut;
        EXPECT_FALSE(platform::entryExists(root.file(std::string("game/") + kJournalMarkFile))) << cut;
        EXPECT_EQ(root.read("game/a.dat"), "a");
    }
}

TEST(InstallJournal, AnUnfinishedJournalIsNotStartedOver) {
    testkit::TempDir root;
    root.write("game/a.dat", "a");
    auto first = InstallJournal::begin(root.file("patch"), root.file("game"));
    ASSERT_TRUE(first);
    // Beginning again would lose the entries and old copies needed to undo the first installation.
    // The caller gets null and EEXIST, and has to recover or finish that one first.
    EXPECT_EQ(InstallJournal::begin(root.file("patch"), root.file("game")), nullptr);
    EXPECT_EQ(errno, EEXIST);
    // Nor is one of another patch into the same game begun meanwhile.
    EXPECT_EQ(InstallJournal::begin(root.file("other-patch"), root.file("game")), nullptr);
    // The other patch folder holds no journal, so what stands in the way is found in the game
    // folder. Two journals for one game could each keep the other's new files as old ones.
    EXPECT_EQ(errno, EEXIST);
}

}  // namespace
