// Memory-mapped files over mmap.
#include "platform/file_map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs.h"

namespace platform {

// Maps a whole regular file as a read-only view, or creates a shared writable one of fixed size,
// and returns it in an object that owns the mapping and unmaps it on destruction. Both factories
// return null on failure and close the descriptor before they end, so the object carries only
// address, size and write permission.
std::unique_ptr<FileMap> FileMap::openReadOnly(const std::string& path) {
    const int fd = ::open(resolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const auto size = static_cast<size_t>(st.st_size);
    void* view = nullptr;
    // mmap refuses a length of 0, so an empty file skips it and still yields an object, with null
    // data and size 0.
    if (size > 0) {
        view = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (view == MAP_FAILED) view = nullptr;
    }
    ::close(fd);  // the mapping keeps the file
    if (size > 0 && !view) return nullptr;
    return std::unique_ptr<FileMap>(new FileMap(static_cast<uint8_t*>(view), size, false));
}

std::unique_ptr<FileMap> FileMap::createReadWrite(const std::string& path, size_t size) {
    if (size == 0) return nullptr;
    const int fd = ::open(resolvePath(path).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // Noted before the result is checked, so a failed open also makes cached folder listings
    // stale.
    noteFileSystemChange();
    if (fd < 0) return nullptr;
    void* view = MAP_FAILED;
    if (::ftruncate(fd, static_cast<off_t>(size)) == 0) {
        view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    ::close(fd);
    if (view == MAP_FAILED) return nullptr;
    return std::unique_ptr<FileMap>(new FileMap(static_cast<uint8_t*>(view), size, true));
}

FileMap::~FileMap() {
    if (data_) ::munmap(data_, size_);
}

void FileMap::flush() {
    if (data_ && writable_) ::msync(data_, size_, MS_ASYNC);
}

}  // namespace platform
