// Recording a patch: the log entry, the information file rewritten
// scrambled with the game's seed, and failures that leave the game's files
// as they were.
#include "patch/patch_record.h"

#include <gtest/gtest.h>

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

PatchRecord record(const Folders& f) {
    const PatchFolders folders = f.folders();
    return recordPatch(folders.gamePath(kInformationFile), folders.sourcePath(kPatchDescriptionFile),
                       folders.gamePath(kGameLogFile), folders.sourcePath(kInterpreterStartUpFile));
}

// The information file as the game reads it: through a file port with the
// game's seed, printed compactly.
std::string informationAsRead(const Folders& f) {
    SchemeKernel kernel(nullptr, "no-start-up-file.sch");
    SchemePortPtr port = makeFilePort(f.game(kInformationFile).c_str(), kPortRead);
    EXPECT_EQ(port->openFailed(), 0);
    return schemetest::compact(schemetest::written(kernel, readDatum(kernel, port)));
}

std::string raw(const std::string& path) {
    auto bytes = platform::readFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

const std::string kDescription = testkit::patchDescriptionText({"Fixes the ferry", "Faster loading"}, "1.01");

TEST(PatchRecord, LogsThePatchAndAppendsItToTheInformationFile) {
    Folders f(patchtest::patchSpec({}, {}, kDescription),
              patchtest::gameSpec({}, "((version \"1.0\") (owner \"me\"))\n"));
    PatchRecord first = record(f);
    ASSERT_TRUE(first.recorded) << first.problem;

    const std::string log = f.readGame(kGameLogFile);
    const std::string header = "\n\n" + std::string(84, '*') + "\n\nPATCH INSTALLED ";
    ASSERT_EQ(log.substr(0, header.size()), header);
    const std::size_t afterTime = log.find(": ", header.size());
    ASSERT_NE(afterTime, std::string::npos);
    EXPECT_EQ(log.substr(afterTime + 2), "Fixes the ferry\n\nFaster loading\n\n");

    const std::string scrambled = raw(f.game(kInformationFile));
    EXPECT_EQ(scrambled.substr(0, 4), "SDTE");
    const std::string patch =
        "((description \"Fixes the ferry\") (description \"Faster loading\") (version \"1.01\"))";
    EXPECT_EQ(informationAsRead(f), "((version \"1.0\") (owner \"me\") (patched " + patch.substr(1) + ")");

    // A second run adds a second entry; the game reads both.
    ASSERT_TRUE(record(f).recorded);
    EXPECT_EQ(informationAsRead(f), "((version \"1.0\") (owner \"me\") (patched " + patch.substr(1) +
                                        " (patched " + patch.substr(1) + ")");
    EXPECT_NE(f.readGame(kGameLogFile).find("PATCH INSTALLED", header.size()), std::string::npos);
    // Nothing is left beside the information file.
    EXPECT_EQ(platform::findFiles(f.game("ksdnfo*")).size(), 1u);
}

TEST(PatchRecord, AnEmptyListIsRewrittenUnchangedButScrambled) {
    for (bool plain : {true, false}) {
        testkit::GameFolderSpec game = patchtest::gameSpec({}, "()\n");
        game.plainInformation = plain;
        Folders f(patchtest::patchSpec({}, {}, kDescription), game);
        ASSERT_TRUE(record(f).recorded);
        EXPECT_EQ(raw(f.game(kInformationFile)).substr(0, 4), "SDTE");
        EXPECT_EQ(informationAsRead(f), "()");
    }
}

TEST(PatchRecord, FailuresAreLoggedAndLeaveTheGamesFilesAlone) {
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
        if (c.readOnly) {
            ASSERT_TRUE(platform::setReadOnly(f.game(kInformationFile), true));
        }
        const std::string before = raw(f.game(kInformationFile));
        PatchRecord result = record(f);
        EXPECT_FALSE(result.recorded) << c.what;
        const PatchFolders folders = f.folders();
        const std::string path = c.description.empty() ? folders.sourcePath(kPatchDescriptionFile)
                                                       : folders.gamePath(kInformationFile);
        std::string expected = c.problem;
        expected.replace(expected.find("%s"), 2, path);
        EXPECT_EQ(result.problem, expected) << c.what;
        EXPECT_NE(f.readGame(kGameLogFile).find(expected), std::string::npos) << c.what;
        EXPECT_EQ(raw(f.game(kInformationFile)), before) << c.what;
        EXPECT_EQ(platform::findFiles(f.game("ksdnfo*")).size(), 1u) << c.what;
    }
}

TEST(PatchRecord, InterpreterMessagesGoToTheLog) {
    // A description that is not a string is reported and skipped; the rest
    // of the record goes on.
    Folders f(patchtest::patchSpec({}, {}, "((description 42) (description \"Fine\"))\n"),
              patchtest::gameSpec({}, "((a))\n"));
    ASSERT_TRUE(record(f).recorded);
    const std::string log = f.readGame(kGameLogFile);
    EXPECT_NE(log.find("SCH ERROR: 2 256 "), std::string::npos) << log;
    EXPECT_NE(log.find("Number to String"), std::string::npos) << log;
    EXPECT_NE(log.find("Fine\n\n"), std::string::npos);
    EXPECT_EQ(informationAsRead(f), "((a) (patched (description 42) (description \"Fine\")))");
}

TEST(PatchRecord, TheStartUpFileRunsInTheInstallersInterpreter) {
    testkit::TempDir out;
    const std::string result = out.file("result.scq");
    testkit::PatchFolderSpec patch = patchtest::patchSpec({}, {}, kDescription);
    patch.startUpFile = "(write (bitwise-or 5 8) (open-output-file \"" + result + "\"))\n";
    Folders f(patch);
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

}  // namespace
