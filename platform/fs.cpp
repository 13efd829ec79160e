// Files and folders named the Windows way, on a case-sensitive file system.
//
// Names are compared without regard to ASCII case only: the names on the disk
// are whatever bytes they were created with, and folding the upper half of a
// byte set would equate different UTF-8 names.
#include "platform/fs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

namespace stdfs = std::filesystem;

std::atomic<uint64_t> generation{0};

// Notes a change, made or attempted, and passes the result on.
bool noted(bool result) {
    noteFileSystemChange();
    return result;
}

char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
}

bool sameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    }
    return true;
}

std::string lowerAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    }
    return s;
}

bool statPath(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0;
}

bool exists(const std::string& path) {
    struct stat st;
    return statPath(path, st);
}

thread_local FolderListingCache::Listings* activeListings = nullptr;

// A folder's entries by their lower-case names, each with its best match
// (the smallest spelling in byte order).
struct FolderIndex {
    bool listed = false;  // false when the folder could not be read
    std::unordered_map<std::string, std::string> byLowerCase;
};

FolderIndex readFolderIndex(const std::string& folder) {
    FolderIndex index;
    std::error_code ec;
    stdfs::directory_iterator it(folder.empty() ? stdfs::path(".") : stdfs::path(folder), ec);
    if (ec) return index;
    index.listed = true;
    for (const auto& entry : it) {
        std::string candidate = entry.path().filename().string();
        auto [slot, added] = index.byLowerCase.try_emplace(lowerAscii(candidate), candidate);
        if (!added && candidate < slot->second) slot->second = std::move(candidate);
    }
    return index;
}

}  // namespace

struct FolderListingCache::Listings {
    uint64_t generation = 0;
    std::unordered_map<std::string, FolderIndex> folders;

    // The index of `folder` (ending in '/', or "" for the working folder),
    // read at its first use since the last change made through the layer.
    const FolderIndex& of(const std::string& folder) {
        dropIfChanged();
        auto slot = folders.find(folder);
        if (slot == folders.end()) slot = folders.emplace(folder, readFolderIndex(folder)).first;
        return slot->second;
    }
    // The index of `folder` when it has been read already.
    const FolderIndex* ifRead(const std::string& folder) {
        dropIfChanged();
        auto slot = folders.find(folder);
        return slot != folders.end() && slot->second.listed ? &slot->second : nullptr;
    }
    void dropIfChanged() {
        const uint64_t now = fileSystemGeneration();
        if (generation != now) {
            folders.clear();
            generation = now;
        }
    }
};

namespace {

// The entry of `folder` that matches `name` without regard to case; when
// several do, the smallest in byte order, so the choice does not depend on
// the order the folder happens to list them in.
std::optional<std::string> findNoCase(const std::string& folder, const std::string& name) {
    if (activeListings) {
        const FolderIndex& index = activeListings->of(folder);
        auto found = index.byLowerCase.find(lowerAscii(name));
        if (found == index.byLowerCase.end()) return std::nullopt;
        return found->second;
    }
    std::error_code ec;
    stdfs::directory_iterator it(folder.empty() ? stdfs::path(".") : stdfs::path(folder), ec);
    if (ec) return std::nullopt;
    std::optional<std::string> best;
    for (const auto& entry : it) {
        std::string candidate = entry.path().filename().string();
        if (sameNoCase(candidate, name) && (!best || candidate < *best)) best = std::move(candidate);
    }
    return best;
}

// Splits at the last separator: ("a/b", "c") for "a/b/c", ("", "c") for "c",
// ("/", "c") for "/c".
std::pair<std::string, std::string> splitLast(const std::string& native) {
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos) return {"", native};
    return {native.substr(0, slash == 0 ? 1 : slash), native.substr(slash + 1)};
}

uint32_t attributesOf(const struct stat& st) {
    uint32_t bits = 0;
    if (S_ISDIR(st.st_mode)) bits |= kAttributeDirectory;
    if (!(st.st_mode & S_IWUSR)) bits |= kAttributeReadOnly;
    return bits == 0 ? kAttributeNormal : bits;
}

FoundFile foundFile(const std::string& resolved, const struct stat& st) {
    FoundFile f;
    f.attributes = attributesOf(st);
    f.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    f.name = splitLast(resolved).second;
    return f;
}

double secondsOf(const struct timespec& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Creates a new file beside `target` for a write that is renamed over it
// when complete. The file is made with mode 0666 less the umask; returns
// the descriptor, or -1.
// The temporary file stays locked while it is written: a lock that can be
// taken on a temporary file beside the target belongs to a write that
// never finished (its process was killed), and that file is removed.
int createTempBeside(const std::string& target, std::string& temp) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) return fd;
    }
    return -1;
}

// Whether `name` is a temporary file of a write of `base`: base, ".tmp",
// digits, "_", digits.
bool isTempOf(const std::string& name, const std::string& base) {
    const std::string head = base + ".tmp";
    if (name.size() <= head.size() || name.compare(0, head.size(), head) != 0) return false;
    const std::string rest = name.substr(head.size());
    const size_t bar = rest.find('_');
    if (bar == 0 || bar == std::string::npos || bar + 1 == rest.size()) return false;
    for (size_t i = 0; i < rest.size(); ++i)
        if (i != bar && (rest[i] < '0' || rest[i] > '9')) return false;
    return true;
}

// Removes the temporary files of earlier writes of `target` that did not
// finish: nobody holds their lock any more.
void removeUnfinishedTemps(const std::string& target) {
    const stdfs::path path(target);
    const stdfs::path folder = path.has_parent_path() ? path.parent_path() : stdfs::path(".");
    const std::string base = path.filename().string();
    std::error_code ec;
    stdfs::directory_iterator it(folder, ec);
    if (ec) return;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (!isTempOf(name, base)) continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(entry.path().c_str());
        ::close(fd);
    }
}

// Makes a rename in the folder of `target` last through a power cut.
void syncFolderOf(const std::string& target) {
    const stdfs::path path(target);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string toNativeSeparators(const std::string& path) {
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string resolvePath(const std::string& path) {
    const std::string native = toNativeSeparators(path);
    if (native.empty() || exists(native)) return native;

    // Most names that do not exist lie in a folder that does (a file about
    // to be made, or one spelt in another case): then only the last
    // component is looked for.
    const size_t slash = native.rfind('/');
    if (slash != std::string::npos && slash > 0 && slash + 1 < native.size()) {
        const std::string last = native.substr(slash + 1);
        if (last != "." && last != ".." && exists(native.substr(0, slash))) {
            const std::string folder = native.substr(0, slash + 1);
            auto found = findNoCase(folder, last);
            return found ? folder + *found : native;
        }
    }

    std::string resolved = native[0] == '/' ? "/" : "";
    size_t pos = native[0] == '/' ? 1 : 0;
    bool matching = true;  // false once a component is missing: the rest is kept as given
    while (pos <= native.size()) {
        size_t next = native.find('/', pos);
        if (next == std::string::npos) next = native.size();
        const std::string component = native.substr(pos, next - pos);
        const bool last = next == native.size();
        if (!component.empty()) {
            std::string candidate = resolved + component;
            if (matching && component != "." && component != ".." && !exists(candidate)) {
                if (auto found = findNoCase(resolved, component)) {
                    candidate = resolved + *found;
                } else {
                    matching = false;
                }
            }
            resolved = std::move(candidate);
        }
        if (!last && (resolved.empty() || resolved.back() != '/')) resolved += '/';
        pos = next + 1;
    }
    return resolved;
}

std::FILE* openFile(const std::string& path, const char* mode) {
    return std::fopen(resolvePath(path).c_str(), mode);
}

bool fileExists(const std::string& path) {
    return exists(resolvePath(path));
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return statPath(resolvePath(path), st) && S_ISDIR(st.st_mode);
}

std::optional<uint64_t> fileSize(const std::string& path) {
    struct stat st;
    if (!statPath(resolvePath(path), st)) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

std::optional<double> fileTime(const std::string& path) {
    struct stat st;
    if (!statPath(resolvePath(path), st)) return std::nullopt;
    return secondsOf(st.st_mtim);
}

bool setFileTime(const std::string& path, double secondsSinceEpoch) {
    struct timespec times[2];
    double whole = 0;
    const double fraction = std::modf(secondsSinceEpoch, &whole);
    times[0].tv_sec = static_cast<time_t>(whole);
    times[0].tv_nsec = static_cast<long>(fraction * 1e9);
    if (times[0].tv_nsec < 0) {
        times[0].tv_sec -= 1;
        times[0].tv_nsec += 1000000000L;
    }
    times[1] = times[0];
    return noted(::utimensat(AT_FDCWD, resolvePath(path).c_str(), times, 0) == 0);
}

std::optional<uint32_t> fileAttributes(const std::string& path) {
    struct stat st;
    if (!statPath(resolvePath(path), st)) return std::nullopt;
    return attributesOf(st);
}

bool setReadOnly(const std::string& path, bool readOnly) {
    const std::string resolved = resolvePath(path);
    struct stat st;
    if (!statPath(resolved, st)) return false;
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    return noted(::chmod(resolved.c_str(), mode) == 0);
}

bool removeFile(const std::string& path) {
    return noted(::unlink(resolvePath(path).c_str()) == 0);
}

bool renameFile(const std::string& from, const std::string& to) {
    return noted(::rename(resolvePath(from).c_str(), resolvePath(to).c_str()) == 0);
}

bool copyFile(const std::string& from, const std::string& to, bool overwrite, const CopyControl& control) {
    const std::string source = resolvePath(from);
    const std::string target = resolvePath(to);
    struct stat st;
    if (!statPath(source, st)) return false;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (!overwrite && exists(target)) {
        errno = EEXIST;
        return false;
    }
    std::string temp;
    int fd = -1;
    if (control.temporary.empty()) {
        fd = createTempBeside(target, temp);
    } else {
        temp = resolvePath(control.temporary);
        // A copy left under this name by an earlier run is stale.
        ::unlink(temp.c_str());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0) return false;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = in >= 0;
    int error = ok ? 0 : errno;
    uint8_t buffer[65536];
    while (ok) {
        if (control.stop && control.stop->load(std::memory_order_relaxed)) {
            ok = false;
            error = ECANCELED;
            break;
        }
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            if (!ok) error = errno;
            break;
        }
        ok = writeAll(fd, buffer, static_cast<size_t>(n));
        if (!ok) error = errno;
        if (ok && control.betweenBlocks) control.betweenBlocks();
    }
    if (in >= 0) ::close(in);
    auto step = [&](bool done) {
        if (ok && !done) {
            ok = false;
            error = errno;
        }
    };
    if (ok) step(::fchmod(fd, st.st_mode & 07777) == 0);
    if (ok && control.flushEach) step(::fsync(fd) == 0);
    if (::close(fd) != 0) step(false);
    if (ok) step(::rename(temp.c_str(), target.c_str()) == 0);
    if (!ok) {
        ::unlink(temp.c_str());
        errno = error;
    }
    return noted(ok);
}

bool makeDirectory(const std::string& path) {
    std::error_code ec;
    const std::string resolved = resolvePath(path);
    stdfs::create_directories(resolved, ec);
    return !ec && isDirectory(resolved);
}

bool linkFile(const std::string& from, const std::string& to) {
    return noted(::linkat(AT_FDCWD, resolvePath(from).c_str(), AT_FDCWD, resolvePath(to).c_str(), 0) == 0);
}

bool copyFileOrLink(const std::string& from, const std::string& to) {
    const std::string source = resolvePath(from);
    const std::string target = resolvePath(to);
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0) return false;
    if (!S_ISLNK(st.st_mode)) {
        if (exists(target)) {
            errno = EEXIST;
            return false;
        }
        return copyFile(source, target, false);
    }
    std::vector<char> name(static_cast<size_t>(st.st_size) + 1);
    const ssize_t n = ::readlink(source.c_str(), name.data(), name.size());
    if (n < 0 || static_cast<size_t>(n) >= name.size()) {
        if (n >= 0) errno = EAGAIN;  // the link changed meanwhile
        return false;
    }
    name[static_cast<size_t>(n)] = '\0';
    return noted(::symlink(name.data(), target.c_str()) == 0);
}

bool isSymbolicLink(const std::string& path) {
    struct stat st;
    return ::lstat(resolvePath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool entryExists(const std::string& path) {
    struct stat st;
    return ::lstat(resolvePath(path).c_str(), &st) == 0;
}

bool truncateFile(const std::string& path, uint64_t size) {
    return noted(::truncate(resolvePath(path).c_str(), static_cast<off_t>(size)) == 0);
}

bool removeEmptyFolder(const std::string& path) {
    return noted(::rmdir(resolvePath(path).c_str()) == 0);
}

bool pathLeadsInside(const std::string& path, const std::string& folder, bool followLast) {
    // No lexical clean-up before the links are followed: "link/.." is the
    // parent of where the link leads, not the folder holding the link.
    std::error_code ec;
    stdfs::path target = stdfs::absolute(resolvePath(path), ec);
    if (ec) return false;
    // The folders on the way are resolved whole; a last component that is a
    // link is followed by hand, as the resolution stops at a link to what
    // does not exist yet (and opening it would make that).
    constexpr int kMaxLinkHops = 40;
    for (int hop = 0;; ++hop) {
        while (target.has_relative_path() && target.filename().empty()) target = target.parent_path();
        const stdfs::path last = target.filename();
        if (last.empty()) break;  // the root
        if (last == "." || last == "..") {
            // No name to replace; as a place, where it leads.
            if (!followLast) return false;
            target = stdfs::weakly_canonical(target, ec);
            if (ec) return false;
            break;
        }
        target = stdfs::weakly_canonical(target.parent_path(), ec) / last;
        if (ec) return false;
        if (!followLast || !stdfs::is_symlink(stdfs::symlink_status(target, ec))) break;
        const stdfs::path link = stdfs::read_symlink(target, ec);
        if (ec || hop == kMaxLinkHops) return false;
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    stdfs::path root = stdfs::weakly_canonical(stdfs::absolute(resolvePath(folder), ec), ec);
    if (ec) return false;
    while (root.has_relative_path() && root.filename().empty()) root = root.parent_path();
    auto inside = target.begin();
    for (const stdfs::path& part : root) {
        if (inside == target.end() || *inside != part) return false;
        ++inside;
    }
    return true;
}

std::optional<std::vector<uint8_t>> readFile(const std::string& path) {
    const int fd = ::open(resolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<uint8_t> data;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) data.reserve(static_cast<size_t>(st.st_size));
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        data.insert(data.end(), buffer, buffer + n);
    }
    ::close(fd);
    return data;
}

namespace {

std::atomic<OversizeFileReport> oversizeReport{nullptr};

}  // namespace

void setOversizeFileReport(OversizeFileReport report) {
    oversizeReport = report;
}

void reportOversizeFile(const char* path, uint64_t size, uint64_t limit) {
    // A file looked at again and again (a settings file read at each
    // look-up) is reported once for each size it has.
    static std::mutex mutex;
    static std::set<std::pair<std::string, uint64_t>> reported;
    const std::string name = path ? path : "";
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!reported.emplace(name, size).second) return;
    }
    const std::string text = "File too large to read, left as it is: " + name + " (" + std::to_string(size) +
                             " bytes, at most " + std::to_string(limit) + ")";
    if (const OversizeFileReport report = oversizeReport.load()) {
        report(text.c_str());
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

WholeFileRead readFileWithin(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const int fd = ::open(resolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return WholeFileRead::CannotRead;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (static_cast<uint64_t>(st.st_size) > limit) {
            ::close(fd);
            reportOversizeFile(path.c_str(), static_cast<uint64_t>(st.st_size), limit);
            return WholeFileRead::TooLarge;
        }
        bytes.reserve(static_cast<size_t>(st.st_size));
    }
    // The read stops one byte past the limit whatever the size said: a file
    // that grows meanwhile, or a device or pipe that has no size, is held
    // to it too.
    uint8_t buffer[65536];
    for (;;) {
        const uint64_t room = limit + 1 - std::min<uint64_t>(bytes.size(), limit + 1);
        if (room == 0) break;
        const ssize_t n = ::read(fd, buffer, static_cast<size_t>(std::min<uint64_t>(sizeof buffer, room)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            bytes.clear();
            return WholeFileRead::CannotRead;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    if (bytes.size() > limit) {
        const uint64_t seen = bytes.size();
        bytes.clear();
        bytes.shrink_to_fit();
        reportOversizeFile(path.c_str(), seen, limit);
        return WholeFileRead::TooLarge;
    }
    return WholeFileRead::Read;
}

int64_t bytesLeftWithin(std::FILE* file, uint64_t limit, const char* path) {
    if (!file) return -1;
    const off_t at = ::ftello(file);
    if (at < 0 || ::fseeko(file, 0, SEEK_END) != 0) return -1;
    const off_t end = ::ftello(file);
    if (::fseeko(file, at, SEEK_SET) != 0 || end < at) return -1;
    const uint64_t left = static_cast<uint64_t>(end - at);
    if (left > limit) {
        reportOversizeFile(path, left, limit);
        return -1;
    }
    return static_cast<int64_t>(left);
}

bool writeFile(const std::string& path, const void* data, size_t size) {
    const std::string target = resolvePath(path);
    // A read-only file refuses writes, as the callers expect of Windows.
    struct stat old;
    const bool hadOld = statPath(target, old);
    if (hadOld && (S_ISDIR(old.st_mode) || !(old.st_mode & S_IWUSR))) return false;

    removeUnfinishedTemps(target);
    std::string temp;
    const int fd = createTempBeside(target, temp);
    if (fd < 0) return false;
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size);
    if (hadOld) ok = ok && ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && ::fsync(fd) == 0;
    // Renamed while still open and locked: until then no other writer can
    // take it for a leftover.
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) ::unlink(temp.c_str());
    if (ok) syncFolderOf(target);
    return noted(ok);
}

bool matchWildcard(const std::string& pattern, const std::string& name) {
    // Greedy match with one backtrack point: the last '*' seen.
    size_t p = 0, n = 0;
    size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || asciiUpper(pattern[p]) == asciiUpper(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<FoundFile> findFiles(const std::string& pattern) {
    const auto [folderPart, namePattern] = splitLast(toNativeSeparators(pattern));
    std::vector<FoundFile> found;
    if (namePattern.empty()) return found;
    // "*.*" matches every name, with or without a dot.
    const std::string effective = namePattern == "*.*" ? "*" : namePattern;
    const std::string folder = folderPart.empty() ? "." : resolvePath(folderPart);
    std::error_code ec;
    stdfs::directory_iterator it(folder, ec);
    if (ec) return found;
    for (const auto& entry : it) {
        std::string name = entry.path().filename().string();
        if (!matchWildcard(effective, name)) continue;
        struct stat st;
        if (!statPath(entry.path().string(), st)) continue;  // a dangling link
        FoundFile f;
        f.attributes = attributesOf(st);
        f.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        f.name = std::move(name);
        found.push_back(std::move(f));
    }
    std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) {
        const std::string la = lowerAscii(a.name), lb = lowerAscii(b.name);
        return la != lb ? la < lb : a.name < b.name;
    });
    return found;
}

std::optional<FoundFile> findFile(const std::string& path) {
    const std::string native = toNativeSeparators(path);
    if (native.empty()) return std::nullopt;
    const size_t slash = native.rfind('/');
    const bool named = slash != std::string::npos && slash + 1 < native.size();
    const std::string folder = named ? native.substr(0, slash + 1) : std::string();
    std::string resolved = native;
    struct stat st;
    // Within a listing cache a folder already listed tells at once whether
    // the name is there; otherwise the exact spelling is looked at first
    // (the common case), and the folder is listed when it is not there.
    const FolderIndex* index = activeListings && named ? activeListings->ifRead(folder) : nullptr;
    if (!index) {
        if (statPath(native, st)) return foundFile(native, st);
        if (activeListings && named) {
            index = &activeListings->of(folder);
            if (!index->listed) index = nullptr;
        }
        if (!index) {
            resolved = resolvePath(path);
            if (resolved == native || !statPath(resolved, st)) return std::nullopt;
            return foundFile(resolved, st);
        }
    }
    const std::string last = native.substr(slash + 1);
    auto found = index->byLowerCase.find(lowerAscii(last));
    if (found == index->byLowerCase.end()) return std::nullopt;
    // The exact spelling wins over another case.
    if (statPath(native, st)) return foundFile(native, st);
    if (found->second == last) return std::nullopt;
    resolved = folder + found->second;
    if (!statPath(resolved, st)) return std::nullopt;
    return foundFile(resolved, st);
}

bool flushFileSystem(const std::string& path) {
    const int fd = ::open(resolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

FolderListingCache::FolderListingCache()
    : listings_(std::make_unique<Listings>()), previous_(activeListings) {
    listings_->generation = fileSystemGeneration();
    activeListings = listings_.get();
}

FolderListingCache::~FolderListingCache() {
    activeListings = previous_;
}

uint64_t freeDiskSpace(const std::string& path) {
    // The nearest existing folder on the way up holds the answer.
    stdfs::path p = absolutePath(path);
    for (;;) {
        struct statvfs vfs;
        if (::statvfs(p.c_str(), &vfs) == 0) {
            return static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
        }
        if (!p.has_relative_path()) return 0;
        p = p.parent_path();
    }
}

std::string absolutePath(const std::string& path) {
    stdfs::path p(resolvePath(path));
    if (p.is_relative()) p = stdfs::path(currentDirectory()) / p;
    return p.lexically_normal().string();
}

std::string currentDirectory() {
    std::error_code ec;
    stdfs::path p = stdfs::current_path(ec);
    return ec ? std::string() : p.string();
}

std::string programDirectory() {
    std::error_code ec;
    stdfs::path program = stdfs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : program.parent_path().string();
}

bool setCurrentDirectory(const std::string& path) {
    return noted(::chdir(resolvePath(path).c_str()) == 0);
}

uint64_t fileSystemGeneration() {
    return generation.load(std::memory_order_acquire);
}
void noteFileSystemChange() {
    generation.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace platform
