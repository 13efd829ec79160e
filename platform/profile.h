// Profile (INI) files with the semantics the game's settings code expects of
// the Windows profile functions: sections and keys compared without case, the
// first match wins, values trimmed and stripped of enclosing quotes, cut to
// the caller's buffer, a default when missing; a write replaces or appends
// one key and keeps the rest of the file byte for byte.
//
// A line whose first non-blank character is ';' is a comment; a line
// without '=' is a key with an empty value; lines before the first section
// belong to none.
//
// Files are cached by the name the caller gave: thousands of look-ups of one
// file read it once. A write goes through to the disk at once and updates the
// cache (a write marked "later" waits in the cache for a flush). The file's inode, size and times are checked
// again after any change made through platform/fs (a write, a rename, a new working folder, a
// `noteFileSystemChange`) and otherwise at most every 50 ms, so a file
// changed by another program is read again within that time.
//
// A file larger than any settings file (16 MB) is not read: it reads as
// empty, every write to it fails and leaves it as it is, and it is said
// once through the oversize report of platform/fs.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The value of [section] key, or `def` when the file, section or key is
// missing. The result is cut to bufferSize - 1 characters, as a caller's
// fixed buffer of bufferSize bytes would hold it (0 means no limit).
std::string profileGetString(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& def, size_t bufferSize = 0);

// The integer value of [section] key as the Windows profile function reads
// it: leading decimal digits with an optional sign; `def` when missing.
int profileGetInt(const std::string& file, const std::string& section, const std::string& key, int def);

// Writes key=value into [section], creating the file and the section when
// needed. Returns false when the file cannot be written (a read-only file
// included), and refuses texts that would change the file's structure: line
// breaks anywhere, a key that is empty, holds '=' or begins with '[' or ';',
// a section name with ']'.
bool profileWriteString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value);

// The same write kept in memory: every look-up of the file sees it at
// once, and the file on the disk gets it (with every other write kept back
// since) at the next `profileFlushWrites`, at the next immediate write to
// the file, or when the program ends normally. For values that change every
// frame (a view width held on a key), which would otherwise replace the
// file sixty times a second. A change another program makes to the file
// meanwhile is overwritten by the flush. False for a text that would change
// the file's structure (as above).
bool profileWriteStringLater(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& value);
// Writes every file with kept-back writes; false when one could not be
// written (its writes stay kept back for the next flush).
bool profileFlushWrites();

// Removes a key (false when the file cannot be written).
bool profileDeleteKey(const std::string& file, const std::string& section, const std::string& key);

// Removes a section with its keys and whatever lines stand between its
// header and the next one (false when the file cannot be written).
bool profileDeleteSection(const std::string& file, const std::string& section);

// The keys of a section with their values as profileGetString reads them
// (a repeated key once, with its first value), in file order; empty when
// the file or section is missing. A whole section in one look-up.
std::vector<std::pair<std::string, std::string>> profileSectionValues(const std::string& file,
                                                                      const std::string& section);
// The keys of a section in file order (empty when missing).
std::vector<std::string> profileSectionKeys(const std::string& file, const std::string& section);

// The section names of a file in file order.
std::vector<std::string> profileSectionNames(const std::string& file);

// Drops every cached file (tests that rewrite files behind the cache's
// back); kept-back writes are written first.
void profileFlushCache();

}  // namespace platform
