// Folders that many test processes need the same, written once per test run.
//
// Writing the sample world takes seconds under the sanitizers, and a test
// run starts hundreds of processes that each want their own fresh copy. When
// the environment names a cache folder (ROVAN_TEST_WORLD_CACHE, which the
// test runner empties at the start of every run, so a rebuilt writer is never
// answered by an old copy), the first process to ask for a folder writes it
// there under a lock and every process copies it, with the files' times, into
// its own folder. Without the variable each caller writes its own.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace testkit {

// The environment variable naming the cache folder.
inline constexpr const char* kWorldCacheVariable = "ROVAN_TEST_WORLD_CACHE";

// Fills `folder` (created when missing; files already there are replaced)
// with what `write` writes into an empty folder. `key` names the contents:
// two callers with the same key must write the same files. False when the
// writer fails or the copy cannot be made.
bool writeCachedFolder(const std::string& key, const std::string& folder,
                       const std::function<bool(const std::string&)>& write);

// Copies the files below `from` into `to` with their modification times
// (the game trusts its tech cache only while it is newer than the tech list).
bool copyFolderWithTimes(const std::filesystem::path& from, const std::filesystem::path& to,
                         std::error_code& ec);

}  // namespace testkit
