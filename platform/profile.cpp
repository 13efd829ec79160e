// Profile (INI) files: a parser that remembers where every line lies, so a
// write can change one line and keep every other byte, and a cache of parsed
// files keyed by the name the caller gave.
//
// The cache trusts a parsed file while the file on the disk has the same
// device, inode, size, modification and change time as when it was read, and
// the file was read after its times could still have moved (see
// `settledAt`). A system call costs as much as a look-up, so the disk is
// looked at again only when something changed through the file layer
// (`fileSystemGeneration`) or `kRecheckInterval` has passed. Our own writes
// replace the file through a rename and keep the new contents at once.
#include "platform/profile.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/fs.h"
#include "platform/text.h"

namespace platform {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(cp1251ToUpper(static_cast<unsigned char>(c)));
    return out;
}

struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const Stamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

std::optional<Stamp> stampOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

struct Key {
    std::string name;       // as spelt in the file
    std::string value;      // trimmed, enclosing quotes stripped
    size_t lineBegin = 0;   // first byte of the line
    size_t contentEnd = 0;  // end of the line's text, before its line break
    size_t lineEnd = 0;     // after the line break
};

struct Section {
    std::string name;
    size_t begin = 0;      // first byte of the header line
    size_t headerEnd = 0;  // after the header line's break
    size_t bodyEnd = 0;    // after the last key line's break (headerEnd without keys)
    size_t end = 0;        // where the next section header begins
    std::vector<Key> keys;
    std::unordered_map<std::string, size_t> keyIndex;  // upper-case name -> first key
};

// One parsed file. A missing file is an empty one.
struct ProfileData {
    std::string bytes;
    std::vector<Section> sections;
    std::unordered_map<std::string, size_t> sectionIndex;  // upper-case name -> first section

    const Section* findSection(const std::string& name) const {
        auto it = sectionIndex.find(upper(trim(name)));
        return it == sectionIndex.end() ? nullptr : &sections[it->second];
    }
    static const Key* findKey(const Section& section, const std::string& name) {
        auto it = section.keyIndex.find(upper(trim(name)));
        return it == section.keyIndex.end() ? nullptr : &section.keys[it->second];
    }
    // The line break new lines get: the file's own, "\r\n" for a new file.
    std::string lineBreak() const {
        const size_t lf = bytes.find('\n');
        if (lf == std::string::npos) return "\r\n";
        return (lf > 0 && bytes[lf - 1] == '\r') ? "\r\n" : "\n";
    }
};

std::string stripQuotes(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v);
}

std::unique_ptr<ProfileData> parse(std::string bytes) {
    auto data = std::make_unique<ProfileData>();
    data->bytes = std::move(bytes);
    const std::string& b = data->bytes;
    Section* current = nullptr;
    size_t pos = 0;
    while (pos < b.size()) {
        size_t lf = b.find('\n', pos);
        const size_t lineEnd = lf == std::string::npos ? b.size() : lf + 1;
        size_t contentEnd = lf == std::string::npos ? b.size() : lf;
        if (contentEnd > pos && b[contentEnd - 1] == '\r') --contentEnd;
        const std::string_view line = trim(std::string_view(b).substr(pos, contentEnd - pos));

        if (!line.empty() && line.front() == '[') {
            if (current) current->end = pos;
            std::string_view name = line.substr(1);
            const size_t close = name.find(']');
            if (close != std::string_view::npos) name = name.substr(0, close);
            data->sections.push_back(Section{});
            current = &data->sections.back();
            current->name = std::string(trim(name));
            current->begin = pos;
            current->headerEnd = current->bodyEnd = lineEnd;
            data->sectionIndex.emplace(upper(current->name), data->sections.size() - 1);
        } else if (current && !line.empty() && line.front() != ';') {
            // A line without '=' is a key with an empty value.
            const size_t eq = line.find('=');
            Key key;
            key.name = std::string(trim(line.substr(0, eq)));
            if (eq != std::string_view::npos) key.value = stripQuotes(trim(line.substr(eq + 1)));
            key.lineBegin = pos;
            key.contentEnd = contentEnd;
            key.lineEnd = lineEnd;
            current->keyIndex.emplace(upper(key.name), current->keys.size());
            current->keys.push_back(std::move(key));
            current->bodyEnd = lineEnd;
        }
        pos = lineEnd;
    }
    if (current) current->end = b.size();
    return data;
}

struct CacheEntry {
    uint64_t generation = 0;                        // of the file system at the last check
    std::chrono::steady_clock::time_point checked;  // time of the last check
    std::string resolved;                           // the path on the disk last found for the name
    std::optional<Stamp> stamp;                     // nothing: the file was missing
    bool settled = false;                           // the stamp alone tells later changes apart
    std::unique_ptr<ProfileData> data;
    // Writes kept back: `data` holds them; they go to `pendingPath`, the
    // file's absolute path when the first of them was made.
    bool pending = false;
    std::string pendingPath;
    // The file is larger than a settings file can need: read as empty, and
    // never written (a write would put one key in place of all it holds).
    bool tooLarge = false;
};

// The largest settings file read: the game's own are a few kilobytes, and
// a file of thousands of sections still parses in a moment. A larger one
// is no settings file of the game's (a file padded or damaged, or another
// file under its name), and reading it whole could take all memory.
constexpr uint64_t kMaxProfileFileBytes = 16u << 20;

// How long a settled file is trusted without looking at the disk, when
// nothing has changed through this layer meanwhile.
constexpr std::chrono::milliseconds kRecheckInterval{50};

std::mutex cacheMutex;
std::unordered_map<std::string, CacheEntry>& cache() {
    static std::unordered_map<std::string, CacheEntry> entries;
    return entries;
}

double seconds(const timespec& t) {
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double wallClockNow() {
    timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return seconds(t);
}

// File times are taken from a coarse clock, so a file rewritten with the same
// size within one of its ticks keeps its stamp. A snapshot is trusted on its
// stamp alone only when it was read more than a tick after the file's last
// change; until then each look-up reads the file again.
double stampGranularity() {
    static const double granularity = [] {
        timespec res{0, 10000000};
        ::clock_getres(CLOCK_REALTIME_COARSE, &res);
        return 2 * seconds(res) + 0.010;
    }();
    return granularity;
}

bool settledAt(const Stamp& stamp, double readTime) {
    const double changed = std::max(seconds(stamp.modified), seconds(stamp.changed));
    return readTime >= changed + stampGranularity();
}

// The parsed file for a name, read again when the disk may have changed
// under it. Called with the cache locked.
bool writePending(CacheEntry& entry);

CacheEntry& load(const std::string& file) {
    CacheEntry& entry = cache()[file];
    const uint64_t generation = fileSystemGeneration();
    const auto checkTime = std::chrono::steady_clock::now();
    if (entry.data && entry.settled && entry.generation == generation &&
        checkTime - entry.checked < kRecheckInterval) {
        return entry;
    }
    // Kept-back writes are what the program sees of the file, as long as
    // the name still means the same file (a new working folder may have
    // moved it): otherwise they go to their file first.
    if (entry.pending) {
        if (entry.generation == generation || absolutePath(entry.resolved) == entry.pendingPath) {
            entry.generation = generation;
            return entry;
        }
        // Writes whose folder has gone cannot be kept for the file the name
        // now means.
        if (!writePending(entry)) entry.pending = false;
    }
    entry.generation = generation;
    entry.checked = checkTime;
    const double readTime = wallClockNow();
    // The exact spelling wins over a case-insensitive match, as in resolvePath.
    const std::string native = toNativeSeparators(file);
    std::optional<Stamp> now = stampOf(native);
    std::string resolved = native;
    if (!now) {
        if (!entry.resolved.empty() && entry.resolved != native) now = stampOf(entry.resolved);
        if (now) {
            resolved = entry.resolved;
        } else {
            resolved = resolvePath(file);
            now = stampOf(resolved);
        }
    }
    if (entry.data && resolved == entry.resolved && now.has_value() == entry.stamp.has_value() &&
        (!now || (*now == *entry.stamp && entry.settled))) {
        return entry;
    }
    std::string bytes;
    entry.tooLarge = false;
    if (now) {
        // The stamp is from before the read: a change made meanwhile shows
        // as a new stamp at the next look-up.
        std::vector<uint8_t> contents;
        switch (readFileWithin(resolved, kMaxProfileFileBytes, contents)) {
            case WholeFileRead::Read:
                bytes.assign(contents.begin(), contents.end());
                break;
            case WholeFileRead::TooLarge:
                entry.tooLarge = true;
                break;
            case WholeFileRead::CannotRead:
                now.reset();
                break;
        }
    }
    entry.resolved = resolved;
    entry.stamp = now;
    entry.settled = now && settledAt(*now, readTime);
    if (!entry.data || bytes != entry.data->bytes) entry.data = parse(std::move(bytes));
    return entry;
}

bool store(CacheEntry& entry, std::string bytes) {
    if (entry.tooLarge) return false;
    if (bytes == entry.data->bytes && entry.stamp && !entry.pending) return true;
    if (!writeFile(entry.resolved, bytes.data(), bytes.size())) return false;
    entry.pending = false;
    entry.stamp = stampOf(entry.resolved);
    entry.settled = false;
    entry.data = parse(std::move(bytes));
    return true;
}

// The kept-back writes to their file; they stay kept back when it cannot
// be written.
bool writePending(CacheEntry& entry) {
    if (!entry.pending) return true;
    const std::string& bytes = entry.data->bytes;
    if (!writeFile(entry.pendingPath, bytes.data(), bytes.size())) return false;
    entry.pending = false;
    entry.stamp = stampOf(entry.pendingPath);
    entry.settled = false;
    return true;
}

bool writeAllPending() {
    bool written = true;
    for (auto& [name, entry] : cache())
        if (!writePending(entry)) written = false;
    return written;
}

// Kept-back writes reach the disk when the program ends normally.
void flushAtExit() {
    std::lock_guard lock(cacheMutex);
    writeAllPending();
}

// The file's bytes with key=value written into [section].
std::string withValue(const ProfileData& data, const std::string& section, const std::string& key,
                      const std::string& value);

// What ends the line running up to `pos` before a new line goes there:
// nothing after a complete break; the LF of a file cut between its CR and
// LF (a second break would leave the CR in the line's last value); else
// the file's own break.
std::string breakBefore(const std::string& bytes, size_t pos, const std::string& eol) {
    if (pos == 0 || bytes[pos - 1] == '\n') return "";
    return bytes[pos - 1] == '\r' ? "\n" : eol;
}

// Names and values that would break the line structure of the file: a
// caller's text never adds lines or sections of its own.
bool safeText(std::string_view s) {
    return s.find_first_of("\r\n") == std::string_view::npos;
}
bool safeKey(std::string_view key) {
    const std::string_view t = trim(key);
    return safeText(key) && !t.empty() && t.find('=') == std::string_view::npos && t.front() != '[' &&
           t.front() != ';';
}
bool safeSection(std::string_view section) {
    return safeText(section) && section.find(']') == std::string_view::npos;
}

std::string withValue(const ProfileData& data, const std::string& section, const std::string& key,
                      const std::string& value) {
    const std::string eol = data.lineBreak();
    std::string bytes = data.bytes;
    const Section* s = data.findSection(section);
    if (const Key* k = s ? ProfileData::findKey(*s, key) : nullptr) {
        bytes.replace(k->lineBegin, k->contentEnd - k->lineBegin, k->name + "=" + value);
    } else if (s) {
        // The section's last line may be the file's last, without a break.
        bytes.insert(s->bodyEnd,
                     breakBefore(bytes, s->bodyEnd, eol) + std::string(trim(key)) + "=" + value + eol);
    } else {
        bytes += breakBefore(bytes, bytes.size(), eol);
        bytes += "[" + section + "]" + eol + std::string(trim(key)) + "=" + value + eol;
    }
    return bytes;
}

}  // namespace

std::string profileGetString(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& def, size_t bufferSize) {
    std::string result;
    {
        std::lock_guard lock(cacheMutex);
        const ProfileData& data = *load(file).data;
        const Section* s = data.findSection(section);
        const Key* k = s ? ProfileData::findKey(*s, key) : nullptr;
        if (k) {
            result = k->value;
        } else {
            // The default loses its trailing blanks, as a buffer filled by
            // the system would.
            std::string_view d = def;
            while (!d.empty() && isBlank(d.back())) d.remove_suffix(1);
            result = std::string(d);
        }
    }
    if (bufferSize > 0 && result.size() > bufferSize - 1) result.resize(bufferSize - 1);
    return result;
}

int profileGetInt(const std::string& file, const std::string& section, const std::string& key, int def) {
    const std::string text = profileGetString(file, section, key, "");
    if (text.empty()) return def;
    // Leading decimal digits with an optional sign, whatever the locale;
    // a value that is no number reads as 0.
    size_t i = 0;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

bool profileWriteString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
    if (!safeSection(section) || !safeKey(key) || !safeText(value)) return false;
    std::lock_guard lock(cacheMutex);
    CacheEntry& entry = load(file);
    return store(entry, withValue(*entry.data, section, key, value));
}

bool profileWriteStringLater(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& value) {
    if (!safeSection(section) || !safeKey(key) || !safeText(value)) return false;
    std::lock_guard lock(cacheMutex);
    CacheEntry& entry = load(file);
    // Registered after the cache exists, so that it runs before the cache
    // goes.
    static const bool flushRegistered = std::atexit(flushAtExit) == 0;
    (void)flushRegistered;
    if (entry.tooLarge) return false;
    std::string bytes = withValue(*entry.data, section, key, value);
    if (bytes == entry.data->bytes && (entry.stamp || entry.pending)) return true;
    if (!entry.pending) entry.pendingPath = absolutePath(entry.resolved);
    entry.pending = true;
    entry.data = parse(std::move(bytes));
    return true;
}

bool profileFlushWrites() {
    std::lock_guard lock(cacheMutex);
    return writeAllPending();
}

bool profileDeleteKey(const std::string& file, const std::string& section, const std::string& key) {
    std::lock_guard lock(cacheMutex);
    CacheEntry& entry = load(file);
    const Section* s = entry.data->findSection(section);
    const Key* k = s ? ProfileData::findKey(*s, key) : nullptr;
    if (!k) return true;
    std::string bytes = entry.data->bytes;
    bytes.erase(k->lineBegin, k->lineEnd - k->lineBegin);
    return store(entry, std::move(bytes));
}

bool profileDeleteSection(const std::string& file, const std::string& section) {
    std::lock_guard lock(cacheMutex);
    CacheEntry& entry = load(file);
    const ProfileData& data = *entry.data;
    const Section* s = data.findSection(section);
    if (!s) return true;
    std::string bytes = data.bytes;
    bytes.erase(s->begin, s->end - s->begin);
    return store(entry, std::move(bytes));
}

std::vector<std::pair<std::string, std::string>> profileSectionValues(const std::string& file,
                                                                      const std::string& section) {
    std::lock_guard lock(cacheMutex);
    const ProfileData& data = *load(file).data;
    std::vector<std::pair<std::string, std::string>> values;
    if (const Section* s = data.findSection(section)) {
        for (size_t i = 0; i < s->keys.size(); ++i) {
            // A repeated key is listed once, where it first appears.
            if (s->keyIndex.at(upper(s->keys[i].name)) == i)
                values.emplace_back(s->keys[i].name, s->keys[i].value);
        }
    }
    return values;
}

std::vector<std::string> profileSectionKeys(const std::string& file, const std::string& section) {
    std::vector<std::string> keys;
    for (auto& entry : profileSectionValues(file, section)) keys.push_back(std::move(entry.first));
    return keys;
}

std::vector<std::string> profileSectionNames(const std::string& file) {
    std::lock_guard lock(cacheMutex);
    const ProfileData& data = *load(file).data;
    std::vector<std::string> names;
    for (size_t i = 0; i < data.sections.size(); ++i) {
        if (data.sectionIndex.at(upper(data.sections[i].name)) == i) names.push_back(data.sections[i].name);
    }
    return names;
}

void profileFlushCache() {
    std::lock_guard lock(cacheMutex);
    writeAllPending();
    cache().clear();
}

}  // namespace platform
