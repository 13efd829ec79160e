// Compound files over libgsf's OLE2 reader and writer. The tree is read
// whole and written whole; libgsf only ever sees memory, so the commit can
// go through the same temporary-file-and-rename path as every other file
// the game writes.
#include "platform/storage.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs.h"
#include "platform/storage_directory.h"
#include "platform/text.h"

namespace platform {

namespace {

// Deeper trees than this are taken for damage (a loop in the directory).
constexpr int kMaxDepth = 64;

void quietLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void startGsf() {
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // A damaged file is an answer here (the open fails), not something
        // for libgsf to print.
        for (const char* domain : {"libgsf", "libgsf:msole"}) {
            g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK), quietLog, nullptr);
        }
    });
}

std::string nameKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(cp1251ToUpper(static_cast<unsigned char>(c)));
    return key;
}

// Owns one GObject reference.
template <typename T>
struct GRef {
    T* p = nullptr;
    explicit GRef(T* ptr) : p(ptr) {}
    ~GRef() {
        if (p) g_object_unref(p);
    }
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
};

struct ReadBudget {
    // Every stream's bytes lie in the file once, so all streams together
    // are never longer than the file; more means sectors shared by a
    // damaged or hostile file.
    uint64_t bytesLeft;
    // The entries the reader underneath gave us, kept or not.
    long entriesSeen = 0;
};

// Reads a stream's bytes whole.
bool readStreamBytes(GsfInput* child, ReadBudget& budget, std::vector<uint8_t>& bytes) {
    const gsf_off_t size = gsf_input_size(child);
    if (size < 0 || static_cast<uint64_t>(size) > budget.bytesLeft) return false;
    budget.bytesLeft -= static_cast<uint64_t>(size);
    bytes.resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t piece = std::min<size_t>(bytes.size() - done, 65536);
        if (!gsf_input_read(child, piece, bytes.data() + done)) return false;
        done += piece;
    }
    return true;
}

}  // namespace

// The tree between libgsf's reader and writer and a Storage.
struct StorageFileTree {
    static bool read(GsfInfile* dir, Storage& into, int depth, ReadBudget& budget) {
        if (depth > kMaxDepth) return false;
        const int n = gsf_infile_num_children(dir);
        if (n > 0) budget.entriesSeen += n;
        for (int i = 0; i < n; ++i) {
            const char* utf8 = gsf_infile_name_by_index(dir, i);
            GRef<GsfInput> child(gsf_infile_child_by_index(dir, i));
            if (!utf8 || !child.p) return false;
            const std::u16string wide = utf8ToUtf16(utf8);
            const std::string name = utf16ToCp1251(wide);
            const bool isStorage =
                GSF_IS_INFILE(child.p) && gsf_infile_num_children(GSF_INFILE(child.p)) >= 0;
            // A name we could not write back is kept out of the tree rather
            // than failing the whole file; one that reads like a name taken
            // already (a name in another script, or in other case) is kept
            // aside and written back as it was.
            if (!validStorageName(name)) continue;
            const bool named = !into.hasStream(name) && !into.hasStorage(name);
            Storage::Element kept;
            Storage::Element& element = named ? into.take(name) : kept;
            element.name = name;
            if (!named || cp1251ToUtf16(name) != wide) element.fileName = wide;
            if (isStorage) {
                element.storage = std::make_unique<Storage>();
                if (!read(GSF_INFILE(child.p), *element.storage, depth + 1, budget)) return false;
            } else if (!readStreamBytes(child.p, budget, element.bytes)) {
                return false;
            }
            if (!named) into.kept_.push_back(std::move(kept));
        }
        return true;
    }

    static bool writeElement(GsfOutfile* dir, const Storage::Element& e) {
        const std::string utf8 = utf16ToUtf8(e.fileName.empty() ? cp1251ToUtf16(e.name) : e.fileName);
        GRef<GsfOutput> child(gsf_outfile_new_child(dir, utf8.c_str(), e.storage != nullptr));
        if (!child.p) return false;
        bool ok = true;
        if (e.storage) {
            ok = write(GSF_OUTFILE(child.p), *e.storage);
        } else {
            ok = e.bytes.empty() || gsf_output_write(child.p, e.bytes.size(), e.bytes.data());
        }
        ok = gsf_output_close(child.p) && ok;
        return ok;
    }

    static bool write(GsfOutfile* dir, const Storage& from) {
        for (const auto& [key, e] : from.elements_)
            if (!writeElement(dir, e)) return false;
        for (const Storage::Element& e : from.kept_)
            if (!writeElement(dir, e)) return false;
        return true;
    }
};

namespace {}  // namespace

bool validStorageName(std::string_view name) {
    if (name.empty() || name.size() > kStorageNameMax) return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '\\' || c == '/' || c == ':' || c == '!') return false;
    }
    return true;
}

// ---- Storage

Storage::Element* Storage::find(std::string_view name) {
    auto it = elements_.find(nameKey(name));
    return it == elements_.end() ? nullptr : &it->second;
}

const Storage::Element* Storage::find(std::string_view name) const {
    auto it = elements_.find(nameKey(name));
    return it == elements_.end() ? nullptr : &it->second;
}

std::vector<Storage::Entry> Storage::list() const {
    std::vector<Entry> out;
    out.reserve(elements_.size());
    for (const auto& [key, e] : elements_) {
        out.push_back(Entry{e.name, e.storage != nullptr, e.storage ? 0 : e.bytes.size()});
    }
    return out;
}

bool Storage::hasStream(std::string_view name) const {
    const Element* e = find(name);
    return e && !e->storage;
}

bool Storage::hasStorage(std::string_view name) const {
    const Element* e = find(name);
    return e && e->storage;
}

Storage* Storage::openStorage(std::string_view name) {
    Element* e = find(name);
    return e ? e->storage.get() : nullptr;
}

const Storage* Storage::openStorage(std::string_view name) const {
    const Element* e = find(name);
    return e ? e->storage.get() : nullptr;
}

Storage* Storage::createStorage(std::string_view name, bool replace, uint32_t* result) {
    uint32_t status = kStorageOk;
    Storage* made = nullptr;
    if (!validStorageName(name)) {
        status = kStorageInvalidName;
    } else if (find(name) && !replace) {
        status = kStorageAlreadyExists;
    } else {
        Element& e = take(name);
        e.bytes.clear();
        e.storage = std::make_unique<Storage>();
        made = e.storage.get();
    }
    if (result) *result = status;
    return made;
}

const std::vector<uint8_t>* Storage::readStream(std::string_view name) const {
    const Element* e = find(name);
    return e && !e->storage ? &e->bytes : nullptr;
}

uint32_t Storage::writeStream(std::string_view name, std::span<const uint8_t> bytes) {
    if (!validStorageName(name)) return kStorageInvalidName;
    if (hasStorage(name)) return kStorageAccessDenied;
    Element& e = take(name);
    e.bytes.assign(bytes.begin(), bytes.end());
    return kStorageOk;
}

Storage::Element& Storage::take(std::string_view name) {
    Element& e = elements_[nameKey(name)];
    if (e.name != name) e.fileName.clear();
    e.name = std::string(name);
    return e;
}

uint32_t Storage::remove(std::string_view name) {
    return elements_.erase(nameKey(name)) ? kStorageOk : kStorageFileNotFound;
}

size_t Storage::elementCount() const {
    size_t n = elements_.size() + kept_.size();
    for (const auto& [key, e] : elements_) {
        if (e.storage) n += e.storage->elementCount();
    }
    for (const Element& e : kept_) {
        if (e.storage) n += e.storage->elementCount();
    }
    return n;
}

// ---- CompoundFile

namespace {

uint64_t littleEndian(const uint8_t* bytes, int count) {
    uint64_t value = 0;
    for (int i = count; i-- > 0;) value = value << 8 | bytes[i];
    return value;
}

// Reads all `size` bytes at `offset` (fewer at the end of the file);
// false on a read error.
bool readAt(int fd, uint8_t* into, size_t size, uint64_t offset, size_t& done) {
    done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, into + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The bytes of a compound file that any of its streams can use: the header
// says how many sectors its allocation table has, and so how many sectors
// the file can name; what lies after them (trailing bytes are legal) is
// never read, however long the file is. A file whose usable part is over
// kCompoundFileLimit is refused (kStorageTooLarge) without being read.
std::optional<std::vector<uint8_t>> readUsableBytes(const std::string& path, uint32_t& result) {
    const int fd = ::open(resolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result = fileExists(path) ? kStorageReadFault : kStorageFileNotFound;
        return std::nullopt;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result = kStorageReadFault;
        return std::nullopt;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    constexpr size_t kHeaderBytes = 512;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(size, kHeaderBytes)));
    size_t done = 0;
    if (!readAt(fd, bytes.data(), bytes.size(), 0, done)) {
        ::close(fd);
        result = kStorageReadFault;
        return std::nullopt;
    }
    bytes.resize(done);
    uint64_t usable = bytes.size();  // no header: the reader refuses it
    if (bytes.size() == kHeaderBytes) {
        const uint64_t shift = littleEndian(&bytes[0x1E], 2);
        const uint64_t fatSectors = littleEndian(&bytes[0x2C], 4);
        if (shift == 9 || shift == 12) {
            const uint64_t sectorSize = uint64_t{1} << shift;
            usable = std::min(size, (1 + fatSectors * (sectorSize / 4)) * sectorSize);
        }
    }
    if (usable > kCompoundFileLimit) {
        ::close(fd);
        result = kStorageTooLarge;
        return std::nullopt;
    }
    if (usable > bytes.size()) {
        const size_t header = bytes.size();
        bytes.resize(static_cast<size_t>(usable));
        if (!readAt(fd, bytes.data() + header, bytes.size() - header, header, done)) {
            ::close(fd);
            result = kStorageReadFault;
            return std::nullopt;
        }
        bytes.resize(header + done);  // a file cut meanwhile
    }
    ::close(fd);
    return bytes;
}

}  // namespace

std::unique_ptr<CompoundFile> CompoundFile::open(const std::string& path, uint32_t* result) {
    uint32_t status = kStorageOk;
    std::optional<std::vector<uint8_t>> bytes = readUsableBytes(path, status);
    if (!bytes) {
        if (result) *result = status;
        return nullptr;
    }
    std::unique_ptr<CompoundFile> file = fromBytes(*bytes, result);
    if (file) file->path_ = path;
    return file;
}

std::unique_ptr<CompoundFile> CompoundFile::openLocked(const std::string& path, uint32_t* result) {
    const int fd = ::open(resolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (result) *result = fileExists(path) ? kStorageReadFault : kStorageFileNotFound;
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        if (result) *result = kStorageLockViolation;
        return nullptr;
    }
    std::unique_ptr<CompoundFile> file = open(path, result);
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    file->lock_ = fd;
    return file;
}

CompoundFile::~CompoundFile() {
    if (lock_ >= 0) ::close(lock_);
}

std::unique_ptr<CompoundFile> CompoundFile::fromBytes(std::span<const uint8_t> bytes, uint32_t* result) {
    startGsf();
    if (result) *result = kStorageInvalidHeader;
    // A directory that loops or holds entries the reader cannot take is
    // refused before the reader walks it; a file read in part would be
    // written back without what was dropped.
    const long entries = countDirectoryEntries(bytes);
    if (entries < 0) return nullptr;
    GRef<GsfInput> input(gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE));
    if (!input.p) return nullptr;
    GError* error = nullptr;
    GRef<GsfInfile> infile(gsf_infile_msole_new(input.p, &error));
    if (error) g_error_free(error);
    if (!infile.p) return nullptr;

    std::unique_ptr<CompoundFile> file(new CompoundFile(""));
    ReadBudget budget{bytes.size()};
    if (!StorageFileTree::read(infile.p, file->root_, 0, budget) || budget.entriesSeen != entries)
        return nullptr;
    if (result) *result = kStorageOk;
    return file;
}

std::unique_ptr<CompoundFile> CompoundFile::create(const std::string& path) {
    return std::unique_ptr<CompoundFile>(new CompoundFile(path));
}

std::vector<uint8_t> CompoundFile::toBytes() const {
    startGsf();
    GRef<GsfOutput> sink(gsf_output_memory_new());
    std::vector<uint8_t> out;
    {
        GRef<GsfOutfile> outfile(gsf_outfile_msole_new(sink.p));
        if (!outfile.p) return out;
        const bool ok = StorageFileTree::write(outfile.p, root_);
        // Closing the compound-file writer also closes the memory sink.
        if (!gsf_output_close(GSF_OUTPUT(outfile.p)) || !ok) return out;
    }
    const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.p));
    const gsf_off_t size = gsf_output_size(sink.p);
    if (data && size > 0) out.assign(data, data + size);
    return out;
}

uint32_t CompoundFile::commit() {
    const std::vector<uint8_t> bytes = toBytes();
    if (bytes.empty()) return kStorageWriteFault;
    errno = 0;
    if (writeFile(path_, bytes.data(), bytes.size())) return kStorageOk;
    const int why = errno;
    if (why == EACCES || why == EPERM || why == EROFS || (fileExists(path_) && why == 0))
        return kStorageAccessDenied;
    return kStorageWriteFault;
}

}  // namespace platform
