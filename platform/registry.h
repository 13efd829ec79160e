// The few registry values the programs read, kept in a settings file in
// place of a system registry: one section per key path, with the root's
// name first ("HKEY_LOCAL_MACHINE\Software\...\Uninstall\<entry>"), one key
// per value name. Section and key names compare without case, as registry
// names do. The file is the one the environment setting ROVAN_REGISTRY
// names, else "registry.ini" beside the program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// The longest string value the registry gives; a longer value is refused
// rather than cut, since a cut folder name names another folder.
constexpr std::size_t kRegistryValueLimit = 16192;

constexpr const char* kRegistryLocalMachine = "HKEY_LOCAL_MACHINE";

// The settings file that holds the values.
std::string registryFile();

// The string value `valueName` of the key `keyPath`; nothing when the key
// or the value is missing or the value is too long.
std::optional<std::string> registryGetString(const std::string& keyPath, const std::string& valueName);

}  // namespace platform
