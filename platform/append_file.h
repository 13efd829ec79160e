// A file written line by line where every line is handed to the system as
// it is written: nothing waits in the program, so a line written outlives a
// kill of the program at any later moment (the patch installer's journal).
// Reaching the disk itself, against a power cut, waits for `sync`.
#pragma once

#include <string>

namespace platform {

class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Creates the file anew (an old one is emptied). False on failure
    // (errno).
    bool create(const std::string& path);
    // Writes `text` at the end.
    bool append(const std::string& text);
    // Waits until everything written is on the disk.
    bool sync();
    void close();
    bool open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Waits until the folder's entries (names made, renamed, removed) are on the
// disk.
bool syncFolder(const std::string& folder);

}  // namespace platform
