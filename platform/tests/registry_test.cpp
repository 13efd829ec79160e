// Registry values read from their settings file.
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/profile.h"
#include "testkit/temp_dir.h"

namespace {

using namespace platform;

// Parent key for the subkeys appended below. Game 2 is written and Other never is, so a lookup
// under Other must find nothing.
const char* const kUninstall = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

TEST(Registry, ValuesComeFromTheNamedSettingsFile) {
    testkit::TempDir dir;
    const std::string file = dir.file("registry.ini");
    // The last argument, 1, overwrites a value inherited from the environment, so the lookups
    // below go to the temporary file.
    setenv("ROVAN_REGISTRY", file.c_str(), 1);
    EXPECT_EQ(registryFile(), file);
    const std::string key = std::string(kUninstall) + "\\Game 2";
    ASSERT_TRUE(profileWriteString(file, key, "HomeDir", "/games/game 2"));
    ASSERT_TRUE(profileWriteString(file, key, "Empty", ""));
    // One character over the limit: the read further down yields no value at all, not a shortened
    // one.
    ASSERT_TRUE(profileWriteString(file, key, "Long", std::string(kRegistryValueLimit + 1, 'x')));

    EXPECT_EQ(registryGetString(key, "HomeDir"), "/games/game 2");
    EXPECT_EQ(
        registryGetString(
            "hkey_local_machine\\SOFTWARE\\microsoft\\windows\\currentversion\\uninstall\\game 2", "homedir"),
        "/games/game 2");
    // An empty value counts as present, since an optional without a value would not equal the
    // empty string.
    EXPECT_EQ(registryGetString(key, "Empty"), "");
    EXPECT_FALSE(registryGetString(key, "Missing").has_value());
    EXPECT_FALSE(registryGetString(std::string(kUninstall) + "\\Other", "HomeDir").has_value());
    EXPECT_FALSE(registryGetString(key, "Long").has_value());

    unsetenv("ROVAN_REGISTRY");
    EXPECT_NE(registryFile().find("registry.ini"), std::string::npos);
    EXPECT_FALSE(registryGetString(key, "HomeDir").has_value());
}

}  // namespace
