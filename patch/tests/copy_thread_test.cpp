// The copy worker: folders and files into the game folder, what a failed
// copy leaves, and Cancel never leaving a half-written file.
#include "patch/copy_thread.h"

#include <gtest/gtest.h>

#include <thread>

#include "patch/copy_list.h"
#include "patch/installer_fatal.h"
#include "patch_test_support.h"
#include "platform/fs.h"

namespace {

using patchtest::Folders;

TEST(CopyThread, CopiesFilesAndMakesFolders) {
    Folders f(patchtest::patchSpec(
                  {"data\\", "data\\new.dat   \t", "deep\\er\\folder\\", "existing\\", "ro.dat", "empty.dat"},
                  {{"data/new.dat", "new"}, {"ro.dat", "fresh"}, {"empty.dat", ""}}),
              patchtest::gameSpec({{"existing/keep.txt", "k"}, {"ro.dat", "stale"}}));
    ASSERT_TRUE(platform::setReadOnly(f.game("ro.dat"), true));
    const RequiredSpace space = computeRequiredSpace(f.folders());
    int cues = 0;
    CopyThread copy(f.folders(), space.copyMB, [&] { ++cues; });
    EXPECT_EQ(copy.run(), CopyOutcome::RecordFailed);  // the fixture has no patch description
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
    EXPECT_EQ(createDirectoryTree(dir.file("A\\B")), FolderResult::Existed);
    dir.write("file", "x");
    EXPECT_EQ(createDirectoryTree(dir.file("file\\sub")), FolderResult::Failed);
}

using CopyThreadDeathTest = testing::Test;

TEST_F(CopyThreadDeathTest, AFailedCopyLeavesItsReasonAndEndsTheInstaller) {
    Folders f(patchtest::patchSpec({"there.dat", "absent.dat"}, {{"there.dat", "t"}}));
    CopyThread copy(f.folders(), 1.0);
    EXPECT_EXIT(copy.run(), testing::ExitedWithCode(kInstallerFatalExitCode),
                "\\[368/3/2\\] \nCannot copy\n \\(\\(SEE FILE .*upgrade.err\\)\\) .*absent.dat");
    // Lines before the failure stay copied.
    EXPECT_EQ(f.readGame("there.dat"), "t");
    const auto bytes = platform::readFile(f.patch("upgrade.err"));
    ASSERT_TRUE(bytes.has_value());
    const std::string report(bytes->begin(), bytes->end());
    EXPECT_NE(report.find("absent.dat\n\n"), std::string::npos);
    EXPECT_NE(report.find("\n\n0\n\n"), std::string::npos);
    EXPECT_NE(report.find("upgrade.lst\n\n2\n\n"), std::string::npos);
}

TEST_F(CopyThreadDeathTest, HostileLinesAreRefusedBeforeAnythingIsCopied) {
    for (const char* hostile : {"..\\x", "/etc/x", "C:\\x"}) {
        Folders f(patchtest::patchSpec({"first.dat", hostile}, {{"first.dat", "1"}}));
        CopyThread copy(f.folders(), 1.0);
        EXPECT_EXIT(copy.run(), testing::ExitedWithCode(kInstallerFatalExitCode), "Refused line") << hostile;
        EXPECT_FALSE(platform::fileExists(f.game("first.dat"))) << hostile;
    }
}

// A simple checksum of a file's bytes (FNV-1a).
uint64_t checksum(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

TEST(CopyThread, CancelLeavesEveryTargetOldOrWhollyNew) {
    constexpr int kFiles = 1000;
    constexpr int kCancelAt = 300;
    testkit::PatchFolderSpec patch;
    testkit::GameFolderSpec game;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i) + ".dat";
        patch.listLines.push_back(name);
        patch.files.push_back({name, std::string(2000 + i, static_cast<char>('a' + i % 26))});
        game.files.push_back({name, "old " + name});
    }
    Folders f(patch, game);

    // Cancel comes from the dialog's thread while the worker is on its way;
    // the worker waits at one line until it has come, so the stop surely
    // lands before the end.
    std::atomic<int> cues{0};
    std::atomic<bool> cancelled{false};
    std::unique_ptr<CopyThread> copy;
    copy = std::make_unique<CopyThread>(f.folders(), 1.0, [&] {
        if (++cues == kCancelAt) {
            while (!cancelled.load()) std::this_thread::yield();
        }
    });
    copy->start();
    while (cues.load() < kCancelAt) std::this_thread::yield();
    copy->requestStop();
    cancelled = true;
    copy->wait();
    ASSERT_TRUE(copy->finished());
    EXPECT_EQ(copy->outcome(), CopyOutcome::Cancelled);

    int fresh = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i) + ".dat";
        const uint64_t now = checksum(f.readGame(name));
        const bool isNew = now == checksum(patch.files[i].contents);
        EXPECT_TRUE(isNew || now == checksum(game.files[i].contents)) << name;
        fresh += isNew;
    }
    EXPECT_EQ(fresh, kCancelAt);
    // Not recorded, and no temporary copy is left beside the targets (the
    // folder holds the files, COMMON and ksdnfo.scq).
    EXPECT_FALSE(platform::fileExists(f.game("warn.log")));
    EXPECT_EQ(platform::findFiles(f.game("*.*")).size(), kFiles + 2u);
}

}  // namespace
