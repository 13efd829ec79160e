// Append-only files over write(2).
#include "platform/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs.h"

namespace platform {

// Writes text straight to a file descriptor with no buffer of its own, so `create` must succeed
// before `append` or `sync`; with no file open both fail with EBADF.
AppendFile::~AppendFile() {
    close();
}

bool AppendFile::create(const std::string& path) {
    close();
    fd_ = ::open(resolvePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    noteFileSystemChange();
    return fd_ >= 0;
}

bool AppendFile::append(const std::string& text) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // One write may take only part of the text: if 60 of 100 bytes go, the next round sends
        // the other 40.
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool AppendFile::sync() {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    return ::fdatasync(fd_) == 0;
}

void AppendFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool syncFolder(const std::string& folder) {
    // fsync needs a descriptor, and a folder can be opened only for reading.
    const int fd = ::open(resolvePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace platform
