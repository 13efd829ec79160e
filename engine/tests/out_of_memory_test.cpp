// A failed allocation ends the program with the size that was asked for.
#include "engine/out_of_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>

#include "engine/fatal_crash.h"
#include "engine/sys_appl.h"
#include "engine/warning_log.h"
#include "testkit/temp_dir.h"

namespace {

using testkit::TempDir;

TEST(OutOfMemoryDeathTest, TheFatalMessageCarriesTheRequestedSize) {
    TempDir dir(TempDir::Enter::Yes);
    EXPECT_EXIT(outOfMemoryHandler(123456789), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("(Out of memory 123456789)"), std::string::npos)
        << dir.read("warn.log");
}

TEST(OutOfMemoryDeathTest, TheApplicationInstallsTheHandlerForItsLifetime) {
    TempDir dir(TempDir::Enter::Yes);
    EXPECT_FALSE(outOfMemoryHandlerInstalled());
    {
        qvSysAppl app("truck.ini", nullptr);
        EXPECT_TRUE(outOfMemoryHandlerInstalled());
    }
    EXPECT_FALSE(outOfMemoryHandlerInstalled());
}

// No allocator can serve this: the program's operator new must hand the size
// to the handler. Sanitizer builds keep their own allocator, which reports an
// impossible request itself.
TEST(OutOfMemoryDeathTest, AFailedNewEndsWithItsSize) {
    if (!ownOperatorNew()) GTEST_SKIP() << "the sanitizer's allocator reports failures itself";
    TempDir dir(TempDir::Enter::Yes);
    // Not a constant: a new-expression of a constant size this large is
    // refused by the compiler already.
    std::size_t huge = std::size_t(1) << 62;
    EXPECT_EXIT(
        {
            installOutOfMemoryHandler();
            void* p = ::operator new(huge);
            ::operator delete(p);
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("(Out of memory 4611686018427387904)"), std::string::npos)
        << dir.read("warn.log");
    // Without the handler the standard answer stands.
    EXPECT_THROW(::operator delete(::operator new(huge)), std::bad_alloc);
    // A caller that checks for null gets null, handler or not.
    installOutOfMemoryHandler();
    EXPECT_EQ(new (std::nothrow) char[huge], nullptr);
    removeOutOfMemoryHandler();
}

}  // namespace
