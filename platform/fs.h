// Files and folders with Windows-style paths.
//
// The game names its files the Windows way (".\\truck.ini",
// "COMMON\\COMMON.B3D"). Here a backslash is a separator, ".\\" is the
// current folder and, when a component does not exist with its exact
// spelling, the first entry of its folder that matches it without regard to
// case is taken. Everything that opens a file by a name the game or its data
// gave goes through `resolvePath`.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Backslashes to slashes, nothing else.
std::string toNativeSeparators(const std::string& path);

// The path on the disk for a Windows-style path: separators converted and
// each existing component matched case-insensitively. Components that do not
// exist (a file about to be created) keep their spelling.
std::string resolvePath(const std::string& path);

// fopen over `resolvePath`; null on failure. Mode as for fopen.
std::FILE* openFile(const std::string& path, const char* mode);

bool fileExists(const std::string& path);
bool isDirectory(const std::string& path);
std::optional<uint64_t> fileSize(const std::string& path);
// Last-write time in seconds since the epoch (fractions kept), or nothing.
std::optional<double> fileTime(const std::string& path);
bool setFileTime(const std::string& path, double secondsSinceEpoch);

// Windows-like attributes the callers test.
enum FileAttribute : uint32_t {
    kAttributeReadOnly = 0x01,
    kAttributeDirectory = 0x10,
    kAttributeNormal = 0x80,
};
// The attribute bits, or nothing when the path does not exist.
std::optional<uint32_t> fileAttributes(const std::string& path);
// Sets or clears the read-only attribute (the owner's write bit).
bool setReadOnly(const std::string& path, bool readOnly);

bool removeFile(const std::string& path);
bool renameFile(const std::string& from, const std::string& to);
// A copy is written beside the target and renamed over it when complete,
// so the target is always either the old file or the whole new one. On
// failure errno tells why.
struct CopyControl {
    CopyControl() = default;
    CopyControl(const std::atomic<bool>* stopFlag, bool flushEachCopy = true)
        : stop(stopFlag), flushEach(flushEachCopy) {}

    // While set, the copy is abandoned between blocks (errno ECANCELED).
    const std::atomic<bool>* stop = nullptr;
    // Each copy reaches the disk before it replaces its target. A caller
    // copying many files may flush once at the end instead
    // (`flushFileSystem`).
    bool flushEach = true;
    // The name the copy is written under before it is renamed over the
    // target; empty for a fresh unique name beside the target. A caller
    // that must find a copy left by a killed process names it itself.
    std::string temporary;
    // Called after every block written (of up to 64 KiB).
    std::function<void()> betweenBlocks;
};
bool copyFile(const std::string& from, const std::string& to, bool overwrite,
              const CopyControl& control = {});

// Writes everything cached for the file system holding `path` to the disk.
bool flushFileSystem(const std::string& path);

// While one lives, look-ups on its thread match names without regard to
// case against a listing of each folder read once, instead of reading the
// folder again for every name it lacks: for a pass over thousands of names
// (the files of a patch). A change made through this layer drops the
// listings; a folder changed behind the layer's back during the pass is
// not seen.
class FolderListingCache {
public:
    FolderListingCache();
    ~FolderListingCache();
    FolderListingCache(const FolderListingCache&) = delete;
    FolderListingCache& operator=(const FolderListingCache&) = delete;

    struct Listings;

private:
    std::unique_ptr<Listings> listings_;
    Listings* previous_;
};
bool makeDirectory(const std::string& path);  // with parents

// Second names and links, for keeping an old file while a new one takes its
// place. `linkFile` gives the file `from` the further name `to` (a symbolic
// link gets a second name itself, it is not followed); it fails across file
// systems (errno EXDEV). `copyFileOrLink` copies a file, or a symbolic link
// as a link; `to` must not exist.
bool linkFile(const std::string& from, const std::string& to);
bool copyFileOrLink(const std::string& from, const std::string& to);
// True when the path itself (its last component) is a symbolic link.
bool isSymbolicLink(const std::string& path);
// Any kind of entry, a link not followed: a file, a link, a folder.
bool entryExists(const std::string& path);
bool truncateFile(const std::string& path, uint64_t size);
// Removes a folder that is empty.
bool removeEmptyFolder(const std::string& path);

// True when `path` leads to a place inside `folder` (or the folder itself)
// with every symbolic link on the way followed, the last component's too
// when `followLast` (a file opened by its name follows it; a file renamed
// over it replaces the link). A path that cannot be resolved does not.
bool pathLeadsInside(const std::string& path, const std::string& folder, bool followLast);

// Whole-file read and write. `readFile` gives nothing when the file cannot
// be read; `writeFile` writes to a temporary file and renames it over the
// target, so a failed write never damages the old file.
std::optional<std::vector<uint8_t>> readFile(const std::string& path);
bool writeFile(const std::string& path, const void* data, size_t size);

// A whole-file read bounded by what the file's format can need: the size is
// looked at before anything is read, and a file (or a stream that is no
// plain file) longer than `limit` bytes is not read at all but reported
// through the oversize report below. `bytes` holds the file after `Read`
// and nothing otherwise.
enum class WholeFileRead { Read, CannotRead, TooLarge };
WholeFileRead readFileWithin(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes);
// The bytes from the open file's position to its end: their count, or -1
// when it cannot be told or passes `limit` (then reported as oversize under
// `path`). The position is left where it was.
int64_t bytesLeftWithin(std::FILE* file, uint64_t limit, const char* path);

// A file refused for its size: "File too large to read, left as it is:
// <path> (<size> bytes, at most <limit>)", once for each path and size in a
// run. The engine's warning log installs itself as the report's receiver;
// until then (and in programs without it) the line goes to the standard
// error.
using OversizeFileReport = void (*)(const char* text);
void setOversizeFileReport(OversizeFileReport report);
void reportOversizeFile(const char* path, uint64_t size, uint64_t limit);

// A find-first/next listing: the file names (no folder) in the pattern's
// folder whose names match its last component ("*.way", "mod_*.sch",
// "photo????.tga") without regard to case, sorted by name in the byte order
// of their lower-case forms ("_" before letters), which is the order the
// game reads files in. "." and ".." are not listed; "*.*" matches every name.
struct FoundFile {
    std::string name;
    uint32_t attributes = 0;
    uint64_t size = 0;
};
std::vector<FoundFile> findFiles(const std::string& pattern);
// The one file or folder a path names (no wildcards), as a find-first of
// that name gives it: its name on the disk, attributes and size (0 for a
// folder); nothing when it does not exist.
std::optional<FoundFile> findFile(const std::string& path);

// Wildcard match ("*" any run, "?" one character), case-insensitive.
bool matchWildcard(const std::string& pattern, const std::string& name);

// Free bytes on the disk that holds the path (0 when unknown).
uint64_t freeDiskSpace(const std::string& path);

// An absolute, normalised form of the path; it need not exist.
std::string absolutePath(const std::string& path);

std::string currentDirectory();
// The folder of the running program ("" when it cannot be found).
std::string programDirectory();
bool setCurrentDirectory(const std::string& path);

// A counter raised by every change made through this layer (writes,
// removals, renames, copies, attribute and time changes, a new working
// folder). Caches of file contents compare it to know when to look at the
// disk again. Code that changes files or the working folder around this
// layer (test fixtures) raises it with `noteFileSystemChange`.
uint64_t fileSystemGeneration();
void noteFileSystemChange();

}  // namespace platform
