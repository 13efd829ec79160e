// Writes kept back in the settings cache: seen at once, on the disk after a
// flush, an immediate write, a change of working folder or the program's
// normal end.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/fs.h"
#include "platform/profile.h"
#include "testkit/temp_dir.h"

namespace {

using platform::profileFlushWrites;
using platform::profileGetString;
using platform::profileWriteString;
using platform::profileWriteStringLater;

TEST(ProfileLaterTest, SeenAtOnceOnTheDiskAfterTheFlush) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("t.ini", "; view\r\n[EFFECTS]\r\nxpyramid=1.6\r\nsound = on \r\n");
    EXPECT_TRUE(profileWriteStringLater("t.ini", "EFFECTS", "xpyramid", "1.5"));
    EXPECT_TRUE(profileWriteStringLater("t.ini", "EFFECTS", "xpyramid", "1.4"));
    EXPECT_TRUE(profileWriteStringLater("t.ini", "NEW", "k", "v"));
    EXPECT_EQ(profileGetString("t.ini", "EFFECTS", "xpyramid", "d"), "1.4");
    EXPECT_EQ(profileGetString("t.ini", "NEW", "k", "d"), "v");
    // The disk still has 1.6 and no [NEW], so the two reads above were answered from the kept-back
    // values.
    EXPECT_EQ(dir.read("t.ini"), "; view\r\n[EFFECTS]\r\nxpyramid=1.6\r\nsound = on \r\n");
    EXPECT_TRUE(profileFlushWrites());
    EXPECT_EQ(dir.read("t.ini"), "; view\r\n[EFFECTS]\r\nxpyramid=1.4\r\nsound = on \r\n[NEW]\r\nk=v\r\n");
    // Nothing kept back: a flush writes nothing, the cache reads the disk.
    EXPECT_TRUE(profileFlushWrites());
    dir.write("t.ini", "[EFFECTS]\r\nxpyramid=1.9\r\n");
    platform::noteFileSystemChange();
    // A write still pending would win over the disk here; 1.9 shows that the flush left none
    // behind.
    EXPECT_EQ(profileGetString("t.ini", "EFFECTS", "xpyramid", "d"), "1.9");
    // The same refusals as an immediate write.
    EXPECT_FALSE(profileWriteStringLater("t.ini", "EFFECTS", "a\nb", "1"));
    EXPECT_FALSE(profileWriteStringLater("t.ini", "EFFECTS", "a", "1\r\n[X]"));
}

TEST(ProfileLaterTest, AnImmediateWriteTakesTheKeptBackOnesAlong) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("t.ini", "[A]\nk=1\n");
    EXPECT_TRUE(profileWriteStringLater("t.ini", "A", "k", "2"));
    EXPECT_TRUE(profileWriteString("t.ini", "A", "j", "3"));
    EXPECT_EQ(dir.read("t.ini"), "[A]\nk=2\nj=3\n");
    // A file that does not exist yet is made by the flush.
    EXPECT_TRUE(profileWriteStringLater("new.ini", "A", "k", "1"));
    EXPECT_FALSE(platform::fileExists("new.ini"));
    EXPECT_TRUE(profileFlushWrites());
    EXPECT_EQ(dir.read("new.ini"), "[A]\r\nk=1\r\n");
}

// The same relative name means another file once the folder changes. Entering the second folder
// therefore has to write k=2 into the first one's file; otherwise the value would show up in the
// second one's. The test itself calls no flush.
TEST(ProfileLaterTest, ANewWorkingFolderSendsThemToTheirOwnFile) {
    testkit::TempDir first(testkit::TempDir::Enter::Yes);
    first.write("t.ini", "[A]\nk=1\n");
    EXPECT_TRUE(profileWriteStringLater(".\\t.ini", "A", "k", "2"));
    {
        testkit::TempDir second(testkit::TempDir::Enter::Yes);
        second.write("t.ini", "[A]\nk=7\n");
        EXPECT_EQ(profileGetString(".\\t.ini", "A", "k", "d"), "7");
        EXPECT_EQ(second.read("t.ini"), "[A]\nk=7\n");
    }
    EXPECT_EQ(first.read("t.ini"), "[A]\nk=2\n");
}

TEST(ProfileLaterTest, AFileThatCannotBeWrittenKeepsThemForTheNextFlush) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("t.ini", "[A]\nk=1\n");
    EXPECT_TRUE(profileWriteStringLater("t.ini", "A", "k", "2"));
    // A folder where the file was: nothing can replace it.
    ASSERT_TRUE(platform::removeFile("t.ini"));
    ASSERT_TRUE(platform::makeDirectory("t.ini"));
    EXPECT_FALSE(profileFlushWrites());
    // rmdir takes only an empty folder, so its success also shows that the failed flush left
    // nothing inside.
    ASSERT_EQ(::rmdir(dir.file("t.ini").c_str()), 0);
    EXPECT_TRUE(profileFlushWrites());
    // The LF breaks show that the remembered text was written out, since a file made anew gets
    // CRLF.
    EXPECT_EQ(dir.read("t.ini"), "[A]\nk=2\n");
}

TEST(ProfileLaterTest, TheProgramsNormalEndWritesThem) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("t.ini", "[EFFECTS]\nxpyramid=1.6\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        profileWriteStringLater("t.ini", "EFFECTS", "xpyramid", "1.2");
        // std::exit runs the exit handlers and static destructors, which _exit would skip. It does
        // not destroy locals, so the child's copy of dir leaves the folder in place for the
        // parent.
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(dir.read("t.ini"), "[EFFECTS]\nxpyramid=1.2\n");
}

}  // namespace
