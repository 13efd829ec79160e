// Compound files: the driver profiles and their saved games.
//
// A compound file holds a tree of storages (folders) and streams (byte
// blobs) with names of at most 31 characters. The game names them in
// Windows-1251; in the file they are UTF-16, as the format requires, so
// Windows tools read our files and we read theirs.
//
// The file is read into memory when it is opened and changes stay
// there until `commit`, which writes the whole tree to a temporary file
// beside the old one, flushes it and renames it over the old file: a failed
// save never damages the previous one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Result codes of the storage calls; the failures carry the numbers the
// callers' reports know.
constexpr uint32_t kStorageOk = 0;
constexpr uint32_t kStorageFileNotFound = 0x80030002;
constexpr uint32_t kStoragePathNotFound = 0x80030003;
constexpr uint32_t kStorageAccessDenied = 0x80030005;
constexpr uint32_t kStorageWriteFault = 0x8003001D;
constexpr uint32_t kStorageReadFault = 0x8003001E;
constexpr uint32_t kStorageAlreadyExists = 0x80030050;
constexpr uint32_t kStorageInvalidHeader = 0x800300FB;
constexpr uint32_t kStorageInvalidName = 0x800300FC;
constexpr uint32_t kStorageLockViolation = 0x80030021;
constexpr uint32_t kStorageTooLarge = 0x80030111;

// The most of a compound file that is read into memory. A file may be
// longer (bytes after the sectors its allocation table names are legal and
// never read); one whose tables name more is refused as too large.
constexpr uint64_t kCompoundFileLimit = uint64_t{1} << 30;

// The longest element name, in characters.
constexpr size_t kStorageNameMax = 31;

// True for a name a compound file can hold: 1 to 31 characters, none of
// them a control character or one of \ / : !
bool validStorageName(std::string_view name);

// One storage of the tree: its streams and the storages below it.
class Storage {
public:
    struct Entry {
        std::string name;  // Windows-1251
        bool isStorage = false;
        uint64_t size = 0;  // a stream's length; 0 for a storage
    };

    // The elements, sorted by name without regard to case.
    std::vector<Entry> list() const;
    bool hasStream(std::string_view name) const;
    bool hasStorage(std::string_view name) const;

    // Names are matched without regard to case, as the format does.
    // Null when there is no such storage.
    Storage* openStorage(std::string_view name);
    const Storage* openStorage(std::string_view name) const;
    // A new, empty storage; an element of that name is replaced when
    // `replace` is set, refused (kStorageAlreadyExists) otherwise. Null with
    // `result` set on failure.
    Storage* createStorage(std::string_view name, bool replace, uint32_t* result = nullptr);

    // A stream's bytes; null when there is no such stream.
    const std::vector<uint8_t>* readStream(std::string_view name) const;
    // Creates or replaces the stream (a storage of that name is refused).
    uint32_t writeStream(std::string_view name, std::span<const uint8_t> bytes);

    // Removes a stream or a storage with everything below it.
    uint32_t remove(std::string_view name);

    // The number of elements below this storage, all levels.
    size_t elementCount() const;

private:
    friend class CompoundFile;
    friend struct StorageFileTree;
    struct Element {
        std::string name;
        std::unique_ptr<Storage> storage;  // set for a storage
        std::vector<uint8_t> bytes;        // a stream's contents
        // The name in the file, when its Windows-1251 form lost characters
        // (a name typed in another script): written back as it was, so the
        // name the person gave is kept.
        std::u16string fileName;
    };
    Element* find(std::string_view name);
    const Element* find(std::string_view name) const;
    // Takes the element `name` for new contents: the name in the file stays
    // only when the caller spells the name as it is listed.
    Element& take(std::string_view name);

    // Keyed by the upper-case form of the name.
    std::map<std::string, Element> elements_;
    // Elements of the file no name of the tree can reach (names that read
    // alike in Windows-1251, or differ only in case): not listed, written
    // back as they were read.
    std::vector<Element> kept_;
};

// A compound file on the disk and its tree in memory.
class CompoundFile {
public:
    // Reads the file: the part of it its header says any stream can use.
    // Null with `result` set when it is missing (kStorageFileNotFound),
    // unreadable (kStorageReadFault), not a compound file or damaged
    // (kStorageInvalidHeader), or too large to read (kStorageTooLarge).
    static std::unique_ptr<CompoundFile> open(const std::string& path, uint32_t* result = nullptr);
    // The same under an exclusive lock of the file (flock), held until the
    // object goes: while another holds it, null with kStorageLockViolation.
    // The lock keeps two programs from changing one profile at once; it
    // binds only programs that lock too.
    static std::unique_ptr<CompoundFile> openLocked(const std::string& path, uint32_t* result = nullptr);
    // Reads a compound file from memory (a file read already, a fuzz input).
    static std::unique_ptr<CompoundFile> fromBytes(std::span<const uint8_t> bytes,
                                                   uint32_t* result = nullptr);
    // An empty tree that `commit` writes to `path`; nothing touches the disk
    // before that.
    static std::unique_ptr<CompoundFile> create(const std::string& path);

    Storage& root() { return root_; }
    const Storage& root() const { return root_; }
    const std::string& path() const { return path_; }

    // The whole tree as a compound file's bytes.
    std::vector<uint8_t> toBytes() const;
    // Writes the tree over the file through a temporary file and a rename.
    // On failure (kStorageWriteFault, kStorageAccessDenied) the file on the
    // disk is as it was.
    uint32_t commit();

    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

private:
    explicit CompoundFile(std::string path) : path_(std::move(path)) {}
    std::string path_;
    Storage root_;
    int lock_ = -1;  // the locked descriptor, -1 when not locked
};

}  // namespace platform
