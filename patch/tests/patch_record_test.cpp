// Recording a patch: the log entry, the information file rewritten
// scrambled with the game's seed, and failures that leave the game's files
// as they were.
#include "patch/patch_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "patch/install_journal.h"
#include "patch_test_support.h"
#include "platform/fs.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_port.h"
#include "scheme/scheme_reader.h"
#include "scheme/scramble_settings.h"
#include "scheme/tests/scheme_eval_support.h"
#include "testkit/scheme_writer.h"

namespace {

using patchtest::Folders;

// Calls recordPatch without the journal it can take as a last argument, so nothing written in
// these tests is prepared for undoing. The folders are passed as well because they bound where the
// start-up file may write.
PatchRecord record(const Folders& f) {
    const PatchFolders folders = f.folders();
    return recordPatch(folders.gamePath(kInformationFile), folders.sourcePath(kPatchDescriptionFile),
                       folders.gamePath(kGameLogFile), folders.sourcePath(kInterpreterStartUpFile), folders);
}

// Returns nothing because ASSERT_TRUE can only be used in a function returning void. A failure
// leaves this helper, not the test that called it.
void writeStartUpFile(const Folders& f, const std::string& text) {
    ASSERT_TRUE(platform::writeFile(f.patch(kInterpreterStartUpFile), text.data(), text.size()));
}

// The information file as the game reads it: through a file port with the
// game's seed, printed compactly.
std::string readBack(const std::string& path) {
    SchemeKernel kernel(nullptr, "no-start-up-file.sch");
    SchemePortPtr port = makeFilePort(path.c_str(), kPortRead);
    EXPECT_EQ(port->openFailed(), 0);
    return schemetest::compact(schemetest::written(kernel, readDatum(kernel, port)));
}

std::string informationAsRead(const Folders& f) {
    return readBack(f.game(kInformationFile));
}

// The bytes as they lie on disk, still scrambled. A file that is not there gives "<missing>", so
// it cannot be taken for an empty one when two states are compared.
std::string raw(const std::string& path) {
    auto bytes = platform::readFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

// Two description entries and a version, so the tests can see that each description is logged and
// that the order is kept.
const std::string kDescription = testkit::patchDescriptionText({"Fixes the ferry", "Faster loading"}, "1.01");

TEST(PatchRecord, LogTimeKeepsTheLeadingZerosOfMinutesAndSeconds) {
    // Year, month, day, hour, minute and second. Only minutes and seconds are filled up to two
    // digits: 2027, 1, 2, 3, 4, 5 gives "2027-1-2 3:04:05: ".
    const struct {
        platform::LocalTime time;
        const char* stamp;
    } cases[] = {
        {{2026, 12, 18, 19, 48, 1}, "2026-12-18 19:48:01: "},
        {{2027, 1, 2, 3, 4, 5}, "2027-1-2 3:04:05: "},
        {{2026, 6, 30, 0, 0, 0}, "2026-6-30 0:00:00: "},
        {{2026, 6, 30, 23, 59, 59}, "2026-6-30 23:59:59: "},
    };
    for (const auto& c : cases) EXPECT_EQ(patchLogStamp(c.time), c.stamp);
}

TEST(PatchRecord, LogsThePatchAndAppendsItToTheInformationFile) {
    Folders f(patchtest::patchSpec({}, {}, kDescription),
              patchtest::gameSpec({}, "((version \"1.0\") (owner \"me\"))\n"));
    PatchRecord first = record(f);
    ASSERT_TRUE(first.recorded) << first.problem;

    const std::string log = f.readGame(kGameLogFile);
    const std::string header = "\n\n" + std::string(84, '*') + "\n\nPATCH INSTALLED ";
    // The log is new here, so the entry starts at its first byte, with two line ends before the 84
    // stars.
    ASSERT_EQ(log.substr(0, header.size()), header);
    // The colons inside the time are followed by a digit, so the first colon with a blank after it
    // is the end of the stamp.
    const std::size_t afterTime = log.find(": ", header.size());
    ASSERT_NE(afterTime, std::string::npos);
    const std::string stamp = log.substr(header.size(), afterTime - header.size());
    // The time is the real one and cannot be known beforehand, so only its form is checked.
    EXPECT_TRUE(
        std::regex_match(stamp, std::regex("[0-9]{4}-[0-9]{1,2}-[0-9]{1,2} [0-9]{1,2}:[0-9]{2}:[0-9]{2}")))
        << stamp;
    // The 2 skips the colon and the blank. Each description is followed by an empty line, and the
    // version does not appear in the log.
    EXPECT_EQ(log.substr(afterTime + 2), "Fixes the ferry\n\nFaster loading\n\n");

    const std::string scrambled = raw(f.game(kInformationFile));
    // A scrambled file starts with these four characters; the plain text would start with a
    // bracket.
    EXPECT_EQ(scrambled.substr(0, 4), "SDTE");
    const std::string patch =
        "((description \"Fixes the ferry\") (description \"Faster loading\") (version \"1.01\"))";
    // substr(1) drops the opening bracket of the entry list, and "(patched " takes its place, so
    // the entries stand directly behind the word and not in a list of their own. The list's own
    // last bracket closes the patched entry, and the added one closes the whole file's list.
    EXPECT_EQ(informationAsRead(f), "((version \"1.0\") (owner \"me\") (patched " + patch.substr(1) + ")");

    // A second run adds a second entry; the game reads both.
    ASSERT_TRUE(record(f).recorded);
    EXPECT_EQ(informationAsRead(f), "((version \"1.0\") (owner \"me\") (patched " + patch.substr(1) +
                                        " (patched " + patch.substr(1) + ")");
    // The search starts behind the first header, 104 characters long, which itself holds the
    // words, so only a second entry can be found.
    EXPECT_NE(f.readGame(kGameLogFile).find("PATCH INSTALLED", header.size()), std::string::npos);
    // Nothing is left beside the information file.
    EXPECT_EQ(platform::findFiles(f.game("ksdnfo*")).size(), 1u);
}

TEST(PatchRecord, AnEmptyListIsRewrittenUnchangedButScrambled) {
    for (bool plain : {true, false}) {
        testkit::GameFolderSpec game = patchtest::gameSpec({}, "()\n");
        // Whichever form the file starts in, it must end up scrambled.
        game.plainInformation = plain;
        Folders f(patchtest::patchSpec({}, {}, kDescription), game);
        ASSERT_TRUE(record(f).recorded);
        EXPECT_EQ(raw(f.game(kInformationFile)).substr(0, 4), "SDTE");
        // An empty list gets no patched entry, yet recording still counts as a success.
        EXPECT_EQ(informationAsRead(f), "()");
    }
}

TEST(PatchRecord, FailuresAreLoggedAndLeaveTheGamesFilesAlone) {
    // Each row fails at a different step: opening the description, reading the information file to
    // its end, finding exactly one datum in it, and opening it for writing.
    const struct {
        const char* what;
        std::string description;
        std::string information;
        bool readOnly;
        const char* problem;
    } cases[] = {
        {"no description", "", "((a))\n", false, "PATCH: Cannot open %s for read"},
        {"damaged information", kDescription, "((a) (b\n", false, "PATCH: Cannot read %s whole"},
        {"two data", kDescription, "((a))\n((b))\n", false, "PATCH: Cannot read %s whole"},
        {"read-only information", kDescription, "((a))\n", true, "PATCH: Cannot open %s for write"},
    };
    for (const auto& c : cases) {
        Folders f(patchtest::patchSpec({}, {}, c.description), patchtest::gameSpec({}, c.information));
        // Done after the folders are built, since the information file has to be written first.
        if (c.readOnly) {
            ASSERT_TRUE(platform::setReadOnly(f.game(kInformationFile), true));
        }
        // Compared as raw bytes, because a rewrite with the same content would still show as a
        // scrambled file.
        const std::string before = raw(f.game(kInformationFile));
        PatchRecord result = record(f);
        EXPECT_FALSE(result.recorded) << c.what;
        const PatchFolders folders = f.folders();
        // Only the row without a description blames the patch's file; the others name the game's
        // information file.
        const std::string path = c.description.empty() ? folders.sourcePath(kPatchDescriptionFile)
                                                       : folders.gamePath(kInformationFile);
        std::string expected = c.problem;
        // The table holds the message with its %s, since the paths differ for each temporary
        // folder. The 2 is the length of "%s".
        expected.replace(expected.find("%s"), 2, path);
        EXPECT_EQ(result.problem, expected) << c.what;
        // The problem goes two ways: back to the caller, who can show it, and into the log.
        EXPECT_NE(f.readGame(kGameLogFile).find(expected), std::string::npos) << c.what;
        EXPECT_EQ(raw(f.game(kInformationFile)), before) << c.what;
        // The pattern would also match a helper file named after the information file, so a single
        // match means none was left behind by the failure.
        EXPECT_EQ(platform::findFiles(f.game("ksdnfo*")).size(), 1u) << c.what;
    }
}

TEST(PatchRecord, InterpreterMessagesGoToTheLog) {
    // A description that is not a string is reported and skipped; the rest
    // of the record goes on.
    Folders f(patchtest::patchSpec({}, {}, "((description 42) (description \"Fine\"))\n"),
              patchtest::gameSpec({}, "((a))\n"));
    // The interpreter's error does not make the record fail.
    ASSERT_TRUE(record(f).recorded);
    const std::string log = f.readGame(kGameLogFile);
    EXPECT_NE(log.find("SCH ERROR: 2 256 "), std::string::npos) << log;
    EXPECT_NE(log.find("Number to String"), std::string::npos) << log;
    EXPECT_NE(log.find("Fine\n\n"), std::string::npos);
    // The entry with 42 is left out of the log only. The information file takes over the
    // description's entries as they are, without looking at their types.
    EXPECT_EQ(informationAsRead(f), "((a) (patched (description 42) (description \"Fine\")))");
}

TEST(PatchRecord, TheStartUpFileRunsInTheInstallersInterpreter) {
    testkit::PatchFolderSpec patch = patchtest::patchSpec({}, {}, kDescription);
    Folders f(patch);
    const std::string result = f.game("result.scq");
    // 5 is 0101 and 8 is 1000 in binary, so the file must hold 1101, which is 13. The full path is
    // needed because the working folder is not set here.
    writeStartUpFile(f, "(write (bitwise-or 5 8) (open-output-file \"" + result + "\"))\n");
    // These settings are shared by the whole process. recordPatch changes them for its own
    // writing, so a value left behind would scramble whatever is written afterwards.
    const bool wasOn = scrambleOnWrite();
    const uint32_t seed = scrambleSeed();
    ASSERT_TRUE(record(f).recorded);
    // The settings of scrambled writing are back as they were.
    EXPECT_EQ(scrambleOnWrite(), wasOn);
    EXPECT_EQ(scrambleSeed(), seed);
    // What the start-up file wrote is scrambled with the game's seed.
    ASSERT_EQ(raw(result).substr(0, 4), "SDTE");
    SchemeKernel kernel(nullptr, "no-start-up-file.sch");
    SchemePortPtr port = makeFilePort(result.c_str(), kPortRead);
    EXPECT_EQ(schemetest::compact(schemetest::written(kernel, readDatum(kernel, port))), "13");
}

// The start-up file comes with the patch: it may write in the patch folder
// and the game folder, and nowhere else, however it names the place.
TEST(PatchRecord, TheStartUpFileWritesOnlyInThePatchAndGameFolders) {
    Folders f(patchtest::patchSpec({}, {}, kDescription), patchtest::gameSpec({}, "((a))\n"));
    testkit::TempDir outside;
    std::error_code ec;
    // A folder link inside the game that leads out of it: a check of the path's text alone would
    // take names below it for names in the game.
    std::filesystem::create_directory_symlink(outside.path(), f.game("linked"), ec);
    ASSERT_FALSE(ec);
    // The target does not exist yet. Opening the link for writing would create it, so its absence
    // afterwards shows that the write was refused.
    std::filesystem::create_symlink(outside.file("target.txt"), f.game("leads-out.txt"), ec);
    ASSERT_FALSE(ec);
    // landsAt is where the system would put the file if the write went through. It differs from
    // the name where a link is involved: "linked/../escaped.txt" looks like a file in the game
    // folder, but the link is followed first, so ".." means the parent of the outside folder.
    const struct {
        std::string name;
        bool allowed;
        std::string landsAt;
    } cases[] = {
        {f.game("inside.txt"), true, f.game("inside.txt")},
        {f.patch("note.txt"), true, f.patch("note.txt")},
        {"relative.txt", true, f.patch("relative.txt")},  // the patch folder is the working folder
        {outside.file("escaped.txt"), false, outside.file("escaped.txt")},
        {f.game("../escaped.txt"), false, f.game("../escaped.txt")},
        {f.game("linked/escaped.txt"), false, outside.file("escaped.txt")},
        {f.game("leads-out.txt"), false, outside.file("target.txt")},
        {f.game("linked/../escaped.txt"), false, outside.file("../escaped.txt")},
    };
    const std::string previous = platform::currentDirectory();
    // The start-up file's relative name is resolved from here; the other rows do not depend on it.
    ASSERT_TRUE(platform::setCurrentDirectory(f.patchFolder()));
    for (const auto& c : cases) {
        writeStartUpFile(f, "(write 7 (open-output-file \"" + c.name + "\"))\n");
        const PatchRecord result = record(f);
        // A refused write does not fail the record, so the result alone would not show whether the
        // file was kept out.
        EXPECT_TRUE(result.recorded) << c.name;
        // One check for both kinds of row: the file must exist exactly when the row allows it.
        EXPECT_EQ(platform::fileExists(c.landsAt), c.allowed) << c.name;
    }
    platform::setCurrentDirectory(previous);
    // Reading stays as it was: the start-up file may read anywhere.
    outside.write("data.scq", "(1 2 3)\n");
    // Reads from the outside folder and writes in the game folder, so the copied list proves that
    // the read was let through.
    writeStartUpFile(f, "(write (read (open-input-file \"" + outside.file("data.scq") +
                            "\")) (open-output-file \"" + f.game("copied.scq") + "\"))\n");
    ASSERT_TRUE(record(f).recorded);
    EXPECT_EQ(readBack(f.game("copied.scq")), "(1 2 3)");
}

// What the start-up file writes in the game folder belongs to the
// installation: undone with it, whether the installer stops on its own or
// is killed; the installer's journal and mark it may not write at all.
TEST(PatchRecord, TheStartUpFileWritesGoThroughTheJournal) {
    for (bool killed : {false, true}) {
        Folders f(patchtest::patchSpec({}, {}, kDescription),
                  patchtest::gameSpec({{"Driver.pl1", "three saved games"}}, "((a))\n"));
        // Taken before begin(), which puts its mark into the game folder, so the mark has to be
        // gone at the end too.
        const auto before = patchtest::snapshot(f.gameFolder());
        std::unique_ptr<InstallJournal> journal = InstallJournal::begin(f.patchFolder(), f.gameFolder());
        ASSERT_TRUE(journal);
        // Mark and journal are kept as begin() left them, to be compared after the start-up file
        // has tried to write over both.
        const std::string mark = raw(f.game(kJournalMarkFile));
        const std::string journalFile = f.patch(std::string(kJournalFolder) + "/" + kJournalFile);
        const std::string journalText = raw(journalFile);
        // Four writes in one go: over a file the game has, into a new one, and at the installer's
        // mark and journal. The first two must succeed and the last two must change nothing.
        writeStartUpFile(f, "(begin (write 'gone (open-output-file \"" + f.game("Driver.pl1") +
                                "\")) (write 'new (open-output-file \"" + f.game("new.scq") +
                                "\")) (write 'forged (open-output-file \"" + f.game(kJournalMarkFile) +
                                "\")) (write 'forged (open-output-file \"" + journalFile + "\")))\n");
        const PatchFolders folders = f.folders();
        const PatchRecord result =
            recordPatch(folders.gamePath(kInformationFile), folders.sourcePath(kPatchDescriptionFile),
                        folders.gamePath(kGameLogFile), folders.sourcePath(kInterpreterStartUpFile), folders,
                        journal.get());
        // The two refused writes do not stop the start-up file or the record.
        ASSERT_TRUE(result.recorded) << result.problem;
        EXPECT_EQ(readBack(f.game("Driver.pl1")), "gone");
        EXPECT_EQ(readBack(f.game("new.scq")), "new");
        EXPECT_EQ(raw(f.game(kJournalMarkFile)), mark);
        // The journal may grow while the record is made, so only its beginning has to be
        // unchanged; a file opened anew for writing would have lost it.
        EXPECT_EQ(raw(journalFile).substr(0, journalText.size()), journalText);
        EXPECT_EQ(raw(journalFile).find("forged"), std::string::npos);
        if (killed) {
            // Destroying the journal object undoes nothing. Recovery then has to work from the
            // journal on disk alone, as it would in a new process.
            journal.reset();  // left as a kill leaves it
            EXPECT_EQ(recoverInstallation(f.patchFolder(), f.gameFolder()), Recovery::Restored);
        } else {
            EXPECT_TRUE(journal->rollBack());
        }
        // Everything has to be back: Driver.pl1 with its old content, new.scq gone, and the
        // information file and the log as they were before the record.
        EXPECT_EQ(patchtest::snapshot(f.gameFolder()), before) << killed;
    }
}

}  // namespace
