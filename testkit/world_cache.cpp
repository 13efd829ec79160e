// Folders written once per test run; see world_cache.h.
#include "testkit/world_cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/fs.h"

namespace testkit {

namespace {

namespace fs = std::filesystem;

// An exclusive lock on a file, held while it lives. Ends with the process
// too, so a writer that dies leaves the lock free (and its half-written
// folder, which the next writer removes).
class FileLock {
public:
    explicit FileLock(const fs::path& path) : fd_(::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644)) {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

// The cache's copy of `key`, written by `write` when it is not there yet;
// empty when it cannot be made.
fs::path cachedCopy(const fs::path& cache, const std::string& key,
                    const std::function<bool(const std::string&)>& write) {
    std::error_code ec;
    fs::create_directories(cache, ec);
    if (ec) return {};
    FileLock lock(cache / (key + ".lock"));
    if (!lock.held()) return {};
    const fs::path done = cache / key;
    if (fs::is_directory(done, ec)) return done;
    // Written beside its place and renamed when whole: a folder under the
    // key's name is always complete.
    const fs::path part = cache / (key + ".part");
    fs::remove_all(part, ec);
    fs::create_directories(part, ec);
    if (ec || !write(part.string())) return {};
    fs::rename(part, done, ec);
    return ec ? fs::path() : done;
}

}  // namespace

bool copyFolderWithTimes(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::create_directories(to, ec);
    if (ec) return false;
    for (auto it = fs::recursive_directory_iterator(from, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path target = to / fs::relative(it->path(), from, ec);
        if (ec) return false;
        if (it->is_directory()) {
            fs::create_directories(target, ec);
        } else {
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
            if (!ec) fs::last_write_time(target, fs::last_write_time(it->path()), ec);
        }
        if (ec) return false;
    }
    return !ec;
}

bool writeCachedFolder(const std::string& key, const std::string& folder,
                       const std::function<bool(const std::string&)>& write) {
    const char* cache = std::getenv(kWorldCacheVariable);
    if (!cache || !*cache) return write(folder);
    const fs::path copy = cachedCopy(cache, key, write);
    // A cache that cannot be used costs the time it was to save, no more.
    if (copy.empty()) return write(folder);
    std::error_code ec;
    const bool ok = copyFolderWithTimes(copy, folder, ec);
    // The folder's files are new to the platform's caches of listings.
    platform::noteFileSystemChange();
    return ok;
}

}  // namespace testkit
