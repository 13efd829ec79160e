// The copy list "upgrade.lst" of the patch folder and the disk space it
// needs.
//
// One name a line, relative to both folders. Trailing white space is not
// part of a name; a line ending in a separator names a folder to create in
// the game folder; a line beginning with ';' is a comment. Names stay
// inside their folders: a line that is absolute, carries a drive letter or
// a ".." component, holds a zero byte or is longer than kListLineLimit is
// refused, and the installer stops before anything is copied.
//
// Sizes are counted in megabytes the way the disk gives them out: a file
// takes its size rounded up to whole 32768-byte clusters, a folder one
// cluster (1/32).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "patch/patch_folders.h"

constexpr const char* kCopyListFile = "upgrade.lst";
constexpr std::size_t kListLineLimit = 1023;
constexpr uint64_t kClusterBytes = 32768;
constexpr double kFolderMB = 1.0 / 32;

// A size rounded up to whole clusters, in megabytes.
double roundedMB(uint64_t bytes);

struct ListLine {
    std::string name;  // without trailing white space or, for a folder, its final separators
    bool folder = false;
    bool comment = false;
};

// A line without its trailing white space, classified; nothing for a line
// that holds nothing else.
bool parseListLine(std::string_view raw, ListLine& line);

// True when `name` stays inside the folder it is taken relative to.
bool staysInsideFolder(std::string_view name);

// True when the line's place in the game folder leads out of it through a
// symbolic link: a link among the folders on the way, or the folder a
// folder line names (a file line's own link is replaced, not followed); or
// when it is a place the installer keeps for itself (its journal's folder,
// the game folder's mark).
bool leadsOutOfGameFolder(const PatchFolders& folders, const ListLine& line);

// True when a file line's file in the patch folder is a symbolic link (or
// lies below a linked folder) leading out of the patch folder: its bytes
// are not the patch's, and copying them in would bring an outside file
// into the game folder.
bool leadsOutOfPatchFolder(const PatchFolders& folders, const ListLine& line);

// The lines of a list's text, empty ones left out. False when a line is
// refused; `refused` then holds it.
bool parseCopyList(std::string_view text, std::vector<ListLine>& lines, std::string& refused);

enum class ListResult { Read, Unreadable, Refused, TooLarge };

// The largest list read: sixteen thousand lines at their longest, more
// names than any patch copies. A larger file is refused unread.
constexpr uint64_t kMaxCopyListBytes = uint64_t(16) << 20;

// The list's lines, empty ones left out; for a refused line `refused`
// holds it.
ListResult loadCopyList(const std::string& path, std::vector<ListLine>& lines, std::string& refused);

// The same, where a failure ends the installer: an unreadable list is the
// fatal error `unreadableCode` (kind 1), a refused line kFatalListLineRefused
// naming it.
std::vector<ListLine> readCopyList(const std::string& path, int unreadableCode);

struct RequiredSpace {
    double requiredMB = 0;  // what the game folder grows by (folders included)
    double copyMB = 0;      // what is copied: the measure of the progress bar
};

// From the list: every folder line adds a folder; every file of the patch
// folder adds its size to both; a file the game folder already has takes
// its size off the required space. Comment lines are counted too, as lines
// naming what does not exist: in folder form one adds a folder, otherwise
// nothing. A line leading out of the game folder is refused like a line
// naming a place outside it.
RequiredSpace computeRequiredSpace(const PatchFolders& folders);
