// Driver profiles: paths, names, the "settings" and "ver" streams, the
// device streams and the list of saved games.
#include "game/saves/driver_profile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>

#include "engine/warning_log.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "platform/fs.h"

std::string profilePath(const std::string& driverName) {
    return "./" + driverName + kProfileExtension;
}

bool validDriverName(const std::string& name) {
    if (name.empty() || name.size() > kDriverNameMax || name == "." || name == "..") return false;
    // Read as unsigned, bytes from 128 up pass. As signed chars they would be negative and fail c
    // < 32. A zero byte is caught by that same test before strchr, which would match it against
    // the terminator.
    for (unsigned char c : name)
        if (c < 32 || c == 127 || std::strchr("\\/:*?\"<>|", c)) return false;
    return true;
}

std::string stripBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // Text of blanks alone has no first character to keep; past this point the second search is
    // sure to find one.
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string freshDriverName(const std::string& base) {
    std::random_device device;
    std::uniform_int_distribution<int> draw(10000, 99999);
    char digits[16];
    std::snprintf(digits, sizeof digits, " %d", draw(device));
    const std::string number = digits;
    // The number is always six characters, a space and five digits, so the base is cut to 32 - 6 =
    // 26 and the digits are never lost to the length limit.
    std::string name = stripBlanks(base).substr(0, kDriverNameMax - number.size()) + number;
    // A base with a forbidden character, such as "a/b", is dropped whole in favour of "Driver" and
    // the same number.
    return validDriverName(name) ? name : "Driver" + number;
}

// Callers get a reference to the one shared string, so assigning through it changes the driver for
// everyone. It is empty until somebody sets it.
std::string& currentDriverName() {
    static std::string name;
    return name;
}

std::unique_ptr<platform::CompoundFile> openDriverFile(const std::string& driverName, int mode) {
    const std::string path = profilePath(driverName);
    // Only the create mode is told apart here; reading and read-write both open the existing file
    // under the lock.
    if (mode == kProfileCreate) return platform::CompoundFile::create(path);
    uint32_t result = platform::kStorageOk;
    std::unique_ptr<platform::CompoundFile> file = platform::CompoundFile::openLocked(path, &result);
    // Said once a run for each profile: the pages open it often.
    static std::set<std::string> reported;
    // The insert comes last in the condition, so a path is remembered only when it really was too
    // large, and it succeeds only the first time. Other failures return null without a message.
    if (!file && result == platform::kStorageTooLarge && reported.insert(path).second)
        warning(("Driver profile too large to read, left as it is: " + path).c_str(), 0);
    return file;
}

// ---- "settings"

DriverLook checkedLook(DriverLook look) {
    if (look.logo < 0 || look.logo >= kLogoCount) look.logo = kDefaultLogo;
    if (look.photo < 0 || look.photo >= kPhotoCount) look.photo = kDefaultPhoto;
    return look;
}

std::vector<uint8_t> writeSettingsStream(const DriverLook& look) {
    platform::ByteWriter w;
    w.i32(look.logo);
    w.i32(look.photo);
    return w.data();
}

void readSettingsStream(std::span<const uint8_t> bytes, DriverLook& look) {
    platform::ByteReader r(bytes);
    // Each field needs all its four bytes: a stream of 5 to 7 bytes sets the logo and leaves the
    // photo as it came in.
    if (bytes.size() >= 4) look.logo = r.i32();
    if (bytes.size() >= 8) look.photo = r.i32();
    // The check also covers values the stream did not supply, so a bad look passed in by the
    // caller is corrected too.
    look = checkedLook(look);
}

void fillNewProfile(platform::Storage& root, const DriverLook& look) {
    root.writeStream(kSettingsStream, writeSettingsStream(look));
    platform::ByteWriter ver;
    ver.i32(kProfileFormat);
    root.writeStream(kVersionStream, ver.data());
    root.createStorage(kGamesStorage, true);
}

std::optional<int32_t> profileFormat(const platform::Storage& root) {
    const std::vector<uint8_t>* bytes = root.readStream(kVersionStream);
    // Too few bytes count as no format at all, which keeps a damaged stream distinct from a stored
    // 0.
    if (!bytes || bytes->size() < 4) return std::nullopt;
    platform::ByteReader r(*bytes);
    return r.i32();
}

// ---- device streams

std::string deviceStreamName(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "$dev_%03d", number);
    return name;
}

namespace {

// The name at the start of a device stream (up to its terminator, at most
// the 256 bytes of the field).
std::string storedDeviceName(const std::vector<uint8_t>& bytes) {
    // An empty stream has no bytes to look at (and no buffer either).
    if (bytes.empty()) return {};
    const size_t n = std::min(bytes.size(), kDeviceNameSize);
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    // The length is bounded by the field, so a name that fills it without a terminator does not
    // run on into the bindings record.
    return std::string(text, strnlen(text, n));
}

std::vector<uint8_t> deviceStream(const char* deviceName, std::span<const uint8_t> record) {
    std::vector<uint8_t> bytes(kDeviceNameSize, 0);
    // At most 255 bytes are copied into the zeroed field, so the last byte stays 0 and ends the
    // name. The record therefore always starts at offset 256.
    std::memcpy(bytes.data(), deviceName, std::min(std::strlen(deviceName), kDeviceNameSize - 1));
    bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

// The numbers run without gaps, so the first missing one ends the search;
// a profile cannot hold more streams than names of three digits.
constexpr int kDeviceStreamLimit = 1000;

}  // namespace

int openDeviceStream(const platform::Storage& root, const char* deviceName) {
    for (int n = 0; n < kDeviceStreamLimit; ++n) {
        const std::vector<uint8_t>* bytes = root.readStream(deviceStreamName(n));
        // A gap ends the search: with 0, 1 and 3 present, stream 3 is never looked at. Removing a
        // stream would mean renumbering those after it.
        if (!bytes) return -1;
        if (storedDeviceName(*bytes) == deviceName) return n;
    }
    return -1;
}

std::optional<std::vector<uint8_t>> readDeviceRecord(const platform::Storage& root, const char* deviceName) {
    const int n = openDeviceStream(root, deviceName);
    if (n < 0) return std::nullopt;
    // The search has just read this stream from the same tree, so the pointer is not null here.
    const std::vector<uint8_t>& bytes = *root.readStream(deviceStreamName(n));
    // A stream with a name but nothing after it gives an empty record, while nullopt means the
    // device has no stream.
    if (bytes.size() <= kDeviceNameSize) return std::vector<uint8_t>{};
    return std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(kDeviceNameSize), bytes.end());
}

bool writeDeviceRecord(platform::Storage& root, const char* deviceName, std::span<const uint8_t> record,
                       bool create) {
    int n = openDeviceStream(root, deviceName);
    if (n < 0) {
        if (!create) return false;
        n = 0;
        while (n < kDeviceStreamLimit && root.hasStream(deviceStreamName(n))) ++n;
        // Reaching the limit means all numbers from 0 to 999 are taken.
        if (n == kDeviceStreamLimit) return false;
    }
    // The whole stream is replaced, name included, so a shorter record leaves no tail of the old
    // one. This changes only the tree; the caller still has to commit the file.
    return root.writeStream(deviceStreamName(n), deviceStream(deviceName, record)) == platform::kStorageOk;
}

// ---- saved games

std::vector<std::string> savedGameNames(const platform::Storage& root) {
    std::vector<std::string> names;
    const platform::Storage* games = root.openStorage(kGamesStorage);
    if (!games) return names;
    for (const platform::Storage::Entry& e : games->list())
        if (!e.name.empty()) names.push_back(e.name);
    return names;
}

std::vector<std::string> listProfiles() {
    std::vector<std::string> names;
    const size_t ext = std::strlen(kProfileExtension);
    for (const platform::FoundFile& f : platform::findFiles(std::string("./*") + kProfileExtension)) {
        if (f.attributes & platform::kAttributeDirectory) continue;
        // Only names that end in exactly ".pl1" open again under the name
        // listed.
        if (f.name.size() <= ext || f.name.compare(f.name.size() - ext, ext, kProfileExtension) != 0)
            continue;
        names.push_back(f.name.substr(0, f.name.size() - ext));
    }
    return names;
}
