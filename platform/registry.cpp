// Registry values from a settings file.
#include "platform/registry.h"

#include <cstdlib>

#include "platform/fs.h"
#include "platform/profile.h"

namespace platform {

std::string registryFile() {
    const char* named = std::getenv("ROVAN_REGISTRY");
    if (named && *named) return named;
    const std::string folder = programDirectory();
    return folder.empty() ? std::string("registry.ini") : folder + "/registry.ini";
}

std::optional<std::string> registryGetString(const std::string& keyPath, const std::string& valueName) {
    const std::string file = registryFile();
    // The profile reader answers a missing value with the default; two
    // different defaults that both come back mean the value is missing.
    std::string value = profileGetString(file, keyPath, valueName, "\x01");
    if (value == "\x01" && profileGetString(file, keyPath, valueName, "\x02") == "\x02") return std::nullopt;
    if (value.size() > kRegistryValueLimit) return std::nullopt;
    return value;
}

}  // namespace platform
