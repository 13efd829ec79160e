// File mappings over mmap.
#include "platform/file_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs.h"

namespace platform {

// Keeps at most one shared file mapping together with its descriptor. Creating or opening first
// drops the previous mapping, then hands the new descriptor to adopt, which owns it from there: it
// is closed if mmap fails, or stored until close.
FileMapping::~FileMapping() {
    close();
}

bool FileMapping::create(const std::string& path, size_t size) {
    close();
    if (size == 0) return false;
    std::string native = resolvePath(path);
    int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    noteFileSystemChange();
    if (fd < 0) return false;
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ::close(fd);
        return false;
    }
    return adopt(fd, size, PROT_READ | PROT_WRITE);
}

bool FileMapping::openReadOnly(const std::string& path) {
    close();
    const int fd = ::open(resolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    return adopt(fd, static_cast<size_t>(st.st_size), PROT_READ);
}

bool FileMapping::adopt(int fd, size_t size, int protection) {
    if (size > 0) {
        void* p = ::mmap(nullptr, size, protection, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) {
            ::close(fd);
            return false;
        }
        data_ = static_cast<uint8_t*>(p);
    }
    // Reached only once mapping succeeded or was not needed. For an empty file data_ stays null,
    // and fd_ alone marks the object as open.
    size_ = size;
    fd_ = fd;
    return true;
}

void FileMapping::close() {
    if (data_) ::munmap(data_, size_);
    if (fd_ >= 0) ::close(fd_);
    // Resetting all three makes a repeated close, such as the destructor's after an explicit one,
    // do nothing.
    data_ = nullptr;
    size_ = 0;
    fd_ = -1;
}

}  // namespace platform
