// A lock on a folder held by one process at a time: two programs that must
// not work on the same folder together take it first. The system lets go of
// it when its holder ends in any way, a kill included, so a lock is never
// left behind.
#pragma once

#include <string>

namespace platform {

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock of `folder` without waiting; false when another holder
    // has it or the folder cannot be opened (errno tells which: EWOULDBLOCK
    // for a holder).
    bool take(const std::string& folder);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace platform
