// The installer's fatal error: its text and its exit code.
#include "patch/installer_fatal.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(InstallerFatal, FormatsCodeKindAndErrorNumber) {
    // The error number is printed in upper-case hexadecimal, so 0x1f becomes 1F, while the two
    // numbers before it stay decimal.
    EXPECT_EQ(formatInstallerFatal(368, 3, 0x1f, "Cannot copy\n", "((SEE FILE upgrade.err))", "a.dat"),
              "[368/3/1F] \nCannot copy\n ((SEE FILE upgrade.err)) a.dat");
    // A null last text prints as nothing, but the space before it stays.
    EXPECT_EQ(formatInstallerFatal(222, 1, 2, "Cannot open", "upgrade.lst", nullptr),
              "[222/1/2] \nCannot open upgrade.lst ");
}

using InstallerFatalDeathTest = testing::Test;

TEST_F(InstallerFatalDeathTest, EndsTheProcessWith255AfterTheMessage) {
    // The statement runs in a child process. ENOSPC is 28, hence 1C.
    EXPECT_EXIT(
        {
            errno = ENOSPC;
            installerFatalError(340, 2, "Cannot create directory\n", "maps", "");
        },
        testing::ExitedWithCode(kInstallerFatalExitCode),
        "\\[Fatal Error\\] \\[340/2/1C\\] \nCannot create directory\n maps");
}

}  // namespace
