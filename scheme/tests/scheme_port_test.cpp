// File and stream ports: the scrambled-file tag, the key stream across
// blocks, scrambled writing read back, and the seeds' settings.
#include "scheme/scheme_port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "scheme/scramble_settings.h"
#include "scheme_test_support.h"

namespace {

// Writes files with known bytes, reads them back through ports and compares the two, for plain,
// scrambled and stream input. A scrambled file is the tag SDTE followed by a body that depends on
// a seed, and a reading port takes that seed from a process-wide setting. Tests that switch on
// installer scrambling therefore restore both the write switch and the seed before they end.
// Writing ports are closed or leave scope before their file is read, so the bytes have reached it.
// The helper reads until -1, a code that no byte value shares.
std::string readAllChars(SchemePort& port) {
    std::string out;
    for (int c; (c = port.readChar()) != -1;) out.push_back(static_cast<char>(c));
    return out;
}

TEST(SchemePort, TagDecidesWhetherAFileIsScrambled) {
    testkit::TempDir dir;
    // The tag is four bytes and its case matters. When it does not match, the bytes looked at to
    // decide must still come out as text, even if the file is shorter than the tag; SDTE alone is
    // a scrambled file with nothing in it.
    const struct {
        std::string contents;
        std::string text;
        bool scrambled;
    } cases[] = {
        {"", "", false},
        {"S", "S", false},
        {"SDT", "SDT", false},
        {"SDTE", "", true},
        {"sdte(a)", "sdte(a)", false},
        {"SDTX(a)", "SDTX(a)", false},
        {"(a b)", "(a b)", false},
    };
    for (const auto& c : cases) {
        std::string path = dir.write("f.sch", c.contents);
        SchemePortPtr port = makeFilePort(path.c_str(), kPortRead);
        EXPECT_EQ(port->openFailed(), 0);
        EXPECT_EQ(port->scrambled(), c.scrambled) << c.contents;
        EXPECT_EQ(readAllChars(*port), c.text) << c.contents;
        EXPECT_EQ(port->readChar(), -1);  // for as long as it is asked
        EXPECT_EQ(port->peekChar(), -1);
        EXPECT_NE(port->atEnd(), 0);
        EXPECT_EQ(port->charReady(), -1);
    }
}

TEST(SchemePort, AMissingFileIsAFailedOpenNotACrash) {
    testkit::TempDir dir;
    SchemePortPtr port = makeFilePort(dir.file("missing.sch").c_str(), kPortRead);
    EXPECT_NE(port->openFailed(), 0);
    EXPECT_EQ(port->readChar(), -1);
    // Writing to a port that failed to open returns -1 rather than touching a stream.
    EXPECT_EQ(port->writeChar('a'), -1);
    port->close();
    // A repeated close must be harmless, also when nothing was ever opened.
    port->close();
}

TEST(SchemePort, DataFilesAreNamedTheWindowsWay) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("env/Game.cnf", "(game)\n");
    // Separator and letter case both differ from the file written above, so the port has to map
    // the name to the one on disk. The path is relative, hence the entered directory.
    SchemePortPtr port = makeFilePort(".\\ENV\\game.cnf", kPortRead);
    ASSERT_EQ(port->openFailed(), 0);
    EXPECT_EQ(readAllChars(*port), "(game)\n");
}

TEST(SchemePort, ScrambledFileDescramblesAcrossBlockBorders) {
    testkit::TempDir dir;
    std::string text;
    // The text passes three block borders and ends in a partly filled block, so a key stream that
    // restarted or slipped at a border would spoil the comparison below.
    for (int i = 0; text.size() < 3 * kPortBlockSize + 123; ++i) text += "(line " + std::to_string(i) + ")\n";
    std::string path = dir.file("big.sch");
    ASSERT_TRUE(testkit::writeScrambledSchemeFile(path, text, scrambleSeed()));
    std::string raw = dir.read("big.sch");
    ASSERT_EQ(raw.substr(0, 4), "SDTE");
    // Shows that the body really differs from the text; otherwise a plain copy after the tag could
    // go unnoticed here.
    EXPECT_NE(raw.substr(4, 64), text.substr(0, 64));

    SchemePortPtr port = makeFilePort(path.c_str(), kPortRead);
    EXPECT_TRUE(port->scrambled());
    // Peeking must not consume the character, since the full read on the next line still expects
    // it.
    EXPECT_EQ(port->peekChar(), '(');
    EXPECT_EQ(readAllChars(*port), text);

    // And through the reader: the last datum lies in the last block.
    schemetest::ReportRecorder recorder;
    SchemeKernel kernel;
    std::vector<SchemeRef> data = schemetest::readAll(kernel, raw, 100000);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(schemetest::written(kernel, data.back()),
              schemetest::written(kernel, schemetest::readFirst(kernel, text.substr(text.rfind("(line")))));
}

// Whole lines, a line longer than several blocks included, give the bytes
// one readChar after another gives, scrambled or not.
TEST(SchemePort, LinesReadWholeMatchTheBytesReadOneByOne) {
    testkit::TempDir dir;
    std::string text = "first\n\n" + std::string(3 * kPortBlockSize + 7, 'x') + "\nlast line without newline";
    std::string plain = dir.write("plain.sch", text);
    std::string scrambled = dir.file("scrambled.sch");
    ASSERT_TRUE(testkit::writeScrambledSchemeFile(scrambled, text, scrambleSeed()));
    for (const std::string& path : {plain, scrambled}) {
        SchemePortPtr port = makeFilePort(path.c_str(), kPortRead);
        std::vector<std::string> lines;
        std::vector<int> codes;
        for (;;) {
            std::string line;
            codes.clear();
            port->readLine(codes, line);
            // There is one code per byte, plus a final -1 when the input ended. The last line has
            // 25 bytes and so 26 codes; a line ended by a newline has as many codes as bytes.
            ASSERT_EQ(codes.size(), line.size() + (codes.back() == -1 ? 1 : 0)) << path;
            // Codes are compared as unsigned values, because bytes above 127 may be negative as
            // char.
            for (std::size_t i = 0; i < line.size(); ++i)
                ASSERT_EQ(codes[i], static_cast<unsigned char>(line[i]));
            lines.push_back(line);
            if (codes.back() == -1) break;
        }
        ASSERT_EQ(lines.size(), 4u) << path;
        EXPECT_EQ(lines[0], "first\n");
        EXPECT_EQ(lines[1], "\n");
        EXPECT_EQ(lines[2], std::string(3 * kPortBlockSize + 7, 'x') + "\n");
        EXPECT_EQ(lines[3], "last line without newline");
        EXPECT_EQ(port->readChar(), -1);
    }
}

TEST(SchemePort, ScrambledWritingReadsBackToTheBytesWritten) {
    testkit::TempDir dir;
    std::string path = dir.file("ksdnfo.scq");
    std::string bytes;
    // 7 and 256 share no factor, so the bytes run through all 256 values, zero, newline and 0xFF
    // among them, before they repeat.
    for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>(i * 7 + 3));
    // Kept because the next call replaces the seed for the whole process.
    uint32_t previousSeed = scrambleSeed();
    enableInstallerScrambling();
    {
        SchemePortPtr port = makeFilePort(path.c_str(), kPortWrite);
        // Without the cast a byte such as 0xFF would arrive as -1 where char is signed.
        for (char c : bytes) port->writeChar(static_cast<unsigned char>(c));
    }
    std::string raw = dir.read("ksdnfo.scq");
    EXPECT_EQ(raw.substr(0, 4), "SDTE");
    // The test kit scrambles the same bytes on its own, so this pins the file format and not just
    // the round trip.
    EXPECT_EQ(raw, testkit::scrambleSchemeText(bytes, installerScrambleSeed()));
    {
        SchemePortPtr port = makeFilePort(path.c_str(), kPortRead);
        EXPECT_EQ(readAllChars(*port), bytes);
    }
    // Reading back needed the installer seed, so both settings are undone after that port is gone.
    setScrambleOnWrite(false);
    setScrambleSeed(previousSeed);
    {
        // Without scrambled writing a file is written as it is.
        SchemePortPtr port = makeFilePort(path.c_str(), kPortWrite);
        writeStringToPort("plain", port);
    }
    EXPECT_EQ(dir.read("ksdnfo.scq"), "plain");
}

TEST(SchemePort, TheWritersDataReadsBackScrambled) {
    testkit::TempDir dir;
    schemetest::ReportRecorder recorder;
    SchemeKernel kernel;
    SchemeRef datum = schemetest::readFirst(kernel, "(patch \"1.02\" (files 3 #(a b)))");
    std::string path = dir.file("info.scq");
    enableInstallerScrambling();
    {
        SchemePortPtr port = makeFilePort(path.c_str(), kPortWrite);
        writeToPort(kernel, datum, port);
    }
    SchemePortPtr in = makeFilePort(path.c_str(), kPortRead);
    // The datum is read while the installer seed is still set; restoring the game seed earlier
    // would descramble the file with the wrong key.
    SchemeRef back = readDatum(kernel, in);
    setScrambleOnWrite(false);
    setScrambleSeed(gameScrambleSeed());
    EXPECT_EQ(schemetest::written(kernel, back), schemetest::written(kernel, datum));
    EXPECT_TRUE(recorder.reports().empty());
}

TEST(SchemePort, AWriteThatCannotReachTheDiskIsKnown) {
    testkit::TempDir dir;
    {
        SchemePortPtr port = makeFilePort(dir.file("ok.sch").c_str(), kPortWrite);
        writeStringToPort("(a)", port);
        port->close();
        EXPECT_FALSE(port->writeFailed());
    }
    // The full device takes the bytes into the stream's buffer and refuses
    // them when they are flushed.
    SchemePortPtr port = makeFilePort("/dev/full", kPortWrite);
    ASSERT_EQ(port->openFailed(), 0);
    writeStringToPort("(a b c)", port);
    // The close has to come before the question, as the open and the write gave no sign of the
    // error.
    port->close();
    EXPECT_TRUE(port->writeFailed());
}

TEST(SchemePort, SeedsComeFromTheirSettings) {
    // These defaults hold as long as neither variable is set in the environment that runs the
    // tests.
    EXPECT_EQ(gameScrambleSeed(), kDefaultGameScrambleSeed);
    EXPECT_EQ(installerScrambleSeed(), kDefaultInstallerScrambleSeed);
    // Hexadecimal with 0x and plain decimal are both accepted, as 0x1234 and 99 show.
    setenv("ROVAN_SCRAMBLE_SEED", "0x1234", 1);
    setenv("ROVAN_INSTALLER_SCRAMBLE_SEED", "99", 1);
    EXPECT_EQ(gameScrambleSeed(), 0x1234u);
    EXPECT_EQ(installerScrambleSeed(), 99u);
    setenv("ROVAN_SCRAMBLE_SEED", "not a number", 1);
    // 0x100000000 is one more than 32 bits can hold. It must fall back to the default rather than
    // be cut down to 0.
    setenv("ROVAN_INSTALLER_SCRAMBLE_SEED", "0x100000000", 1);
    EXPECT_EQ(gameScrambleSeed(), kDefaultGameScrambleSeed);
    EXPECT_EQ(installerScrambleSeed(), kDefaultInstallerScrambleSeed);
    // The variables belong to the process, so later tests would otherwise see the values set here.
    unsetenv("ROVAN_SCRAMBLE_SEED");
    unsetenv("ROVAN_INSTALLER_SCRAMBLE_SEED");
}

TEST(SchemePort, StreamPortReadsLinesAndNeverClosesItsStream) {
    std::FILE* file = std::tmpfile();
    std::fputs("(a)\n(b)\n", file);
    std::rewind(file);
    {
        SchemePortPtr port = makeStreamPort(file, kPortRead);
        EXPECT_EQ(port->openFailed(), 0);
        EXPECT_EQ(readAllChars(*port), "(a)\n(b)\n");
        EXPECT_EQ(port->atEnd(), 0);  // a failed line read by readChar leaves the end bit
        // Peeking tries the stream again and sets the end mark that readChar left clear.
        EXPECT_EQ(port->peekChar(), -1);
        EXPECT_NE(port->atEnd(), 0);
    }
    // The port is already destroyed, and the caller still owns the stream and closes it below.
    EXPECT_EQ(std::fputc('x', file), 'x');  // still open
    std::fclose(file);
}

TEST(SchemePort, StreamPortPassesZeroBytesOn) {
    std::FILE* file = std::tmpfile();
    // The length is given because the literal has zero bytes inside: without it the string would
    // stop after the first four of its 12 characters.
    const std::string text("(a)\n\0b\n(c\0)\n", 12);
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    SchemePortPtr port = makeStreamPort(file, kPortRead);
    EXPECT_EQ(readAllChars(*port), text);
    std::fclose(file);
}

TEST(SchemePortDeathTest, WritingToANullPortEndsTheProgram) {
    EXPECT_EXIT(
        {
            schemeLog = stderr;
            writeStringToPort("x", SchemeRef());
        },
        testing::ExitedWithCode(255), "NULL dereference");
}

}  // namespace
