// The binary tech cache: writing, parsing, judging and loading.
#include "physics/tech_cache.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <span>

#include "physics/tech_values.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "platform/fs.h"

// Saves the vehicle and roadside tables in one binary file and brings them back at a later start
// without reading the text files. Writing takes two steps: writeVehicleCache makes the file anew,
// then appendTrashCache adds the roadside part behind it. Loading takes two steps as well:
// loadTechCache parses the whole file, compares it with its sources, fills the vehicle table and
// leaves the parsed image in loadedImage for loadTrashCache. The flag here ties the two loads
// together, so loadTechCache has to come first.
bool techCacheValid = false;

namespace {

// A cache written within this many seconds of a source is not trusted: the
// source may still have been changing.
constexpr int32_t kTrustMargin = 10;

// Goes through the same field visitors as FieldReader, so the order of fields on disk is the same
// in both directions. The members take plain references, although they only read, to match the
// reader's signatures.
struct FieldWriter {
    platform::ByteWriter& w;
    void f32(float& v) { w.f32(v); }
    void i32(int32_t& v) { w.i32(v); }
    void i16(int16_t& v) { w.i16(v); }
    void vec(qvVector& v) {
        w.f32(v.x);
        w.f32(v.y);
        w.f32(v.z);
    }
    void mat(qvMatrix& m) {
        for (qvVector& r : m.row) vec(r);
    }
    void text(char* s, size_t n) {
        // Bytes after the terminator are written as zeros.
        size_t len = strnlen(s, n);
        w.bytes(s, len);
        w.zeros(n - len);
    }
};

struct FieldReader {
    platform::ByteReader& r;
    void f32(float& v) { v = r.f32(); }
    void i32(int32_t& v) { v = r.i32(); }
    void i16(int16_t& v) { v = r.i16(); }
    void vec(qvVector& v) {
        v.x = r.f32();
        v.y = r.f32();
        v.z = r.f32();
    }
    void mat(qvMatrix& m) {
        for (qvVector& row : m.row) vec(row);
    }
    void text(char* s, size_t n) {
        r.bytes(s, n);
        s[n - 1] = 0;  // a damaged cache may lack the terminator
    }
};

bool within(int32_t v, int32_t lo, int32_t hi) {
    return v >= lo && v <= hi;
}

// Class starts inside [0, count] and in order; the count inside the table.
bool countsSound(const int32_t* starts, int n, int32_t count, int32_t max) {
    // The total is checked first because it is the upper bound for the starts. Equal neighbours
    // are allowed and mean an empty class: 0, 3, 3 with a count of 5 passes, while 0, 4, 3 fails
    // because 3 is below the previous 4.
    if (!within(count, 0, max)) return false;
    int32_t previous = 0;
    for (int k = 0; k < n; ++k) {
        if (!within(starts[k], previous, count)) return false;
        previous = starts[k];
    }
    return true;
}

// The two gear numbers are gear indices less one: the highest names the
// last gear.
bool vehicleSound(const _Car_V_STR& r) {
    return within(r.maxGear, 0, kTechGearCount - 1) && within(r.topSpeedGear, -1, kTechGearCount - 2) &&
           within(r.cruiseGear, -1, kTechGearCount - 2) && within(r.cornerMarkCount, 0, kMaxCornerMarks) &&
           within(r.addColPointCount, 0, kMaxAddColPoints) &&
           within(r.wheelCornerMarkCount, 0, kMaxWheelCornerMarks) &&
           within(r.collisionPlaneCount, 0, kMaxCollisionPlanes) &&
           within(r.tvCameraCount, 0, kMaxTvCameras) && within(r.wheelCount, 0, kTechWheelSlots) &&
           within(r.vehicleClass, 0, kVehicleClassCount - 1) && within(r.trailerType, 0, 3);
}

bool trashSound(const TrashBoxTech& r) {
    return within(r.cornerMarkCount, 0, kMaxCornerMarks) &&
           within(r.footprintCount, 0, kTrashFootprintCorners) &&
           within(r.collisionPlaneCount, 0, kMaxCollisionPlanes);
}

bool parseTrashPart(platform::ByteReader& r, TechCacheImage& out) {
    // The stored record size guards the layout: a cache written with another record size is
    // refused before a record is read.
    if (r.i32() != kTrashTechRecordSize || !r.ok()) return false;
    for (int32_t& c : out.trashCounts) c = r.i32();
    if (!r.ok() || !countsSound(out.trashCounts + 1, 7, out.trashCounts[0], kMaxTrashTech)) return false;
    if (out.trashCounts[1] != 0) return false;
    // The file holds the full table, used or not, so kMaxTrashTech records are read, but only the
    // used ones have their counts checked.
    out.trash.assign(kMaxTrashTech, TrashBoxTech{});
    FieldReader fr{r};
    for (TrashBoxTech& t : out.trash) visitTrashTechFields(t, fr);
    if (!r.ok()) return false;
    for (int k = 0; k < out.trashCounts[0]; ++k)
        if (!trashSound(out.trash[k])) return false;
    return true;
}

// Seconds since the epoch as the cache stores them.
int32_t cacheTime(double t) {
    // floor rounds down for times before the epoch as well: 1000.9 gives 1000 and -0.5 gives -1,
    // where a bare cast would give 0. Stored and current times both pass through here, so they can
    // be compared for equality.
    return static_cast<int32_t>(static_cast<int64_t>(std::floor(t)));
}

std::optional<int32_t> fileTimeOf(const std::string& path) {
    std::optional<double> t = platform::fileTime(path);
    if (!t) return std::nullopt;
    return cacheTime(*t);
}

// The cache's bytes, when it is no larger than a cache can be.
std::optional<std::vector<uint8_t>> readCacheFile() {
    std::vector<uint8_t> bytes;
    if (platform::readFileWithin(kTechCacheFile, kMaxTechCacheBytes, bytes) != platform::WholeFileRead::Read)
        return std::nullopt;
    return bytes;
}

size_t vehiclePartSize(size_t pathLength, int32_t count) {
    // Path length, path, list time, record size, eight counts (32 bytes), the full table and one
    // time per used vehicle. The sum must follow serialiseVehicleCache, because appendTrashCache
    // cuts the file at this size.
    return 4 + pathLength + 4 + 4 + 32 + static_cast<size_t>(kMaxVehicleTech) * kCarTechRecordSize +
           4 * static_cast<size_t>(count);
}

}  // namespace

std::vector<uint8_t> serialiseVehicleCache(const std::string& listFile, int32_t listTime,
                                           const std::vector<int32_t>& fileTimes) {
    platform::ByteWriter w;
    // A path of 198 characters is stored as 199 bytes with its zero; from 199 characters on, the
    // first 199 bytes go in without a terminator. The parser accepts both forms.
    if (listFile.size() >= static_cast<size_t>(kMaxCachedPathLength)) {
        w.i32(kMaxCachedPathLength);
        w.bytes(listFile.data(), kMaxCachedPathLength);
    } else {
        w.i32(static_cast<int32_t>(listFile.size() + 1));
        w.text(listFile);
        w.u8(0);
    }
    w.i32(listTime);
    w.i32(kCarTechRecordSize);
    for (int c : vehicleClassStart) w.i32(c);
    FieldWriter fw{w};
    for (_Car_V_STR& r : vehicleTech) visitCarTechFields(r, fw);
    for (int k = 0; k < vehicleCount; ++k) w.i32(k < static_cast<int>(fileTimes.size()) ? fileTimes[k] : 0);
    return w.take();
}

void serialiseTrashCache(std::vector<uint8_t>& bytes) {
    platform::ByteWriter w;
    w.i32(kTrashTechRecordSize);
    w.i32(trashCount);
    for (int c : trashClassStart) w.i32(c);
    FieldWriter fw{w};
    for (TrashBoxTech& t : trashTech) visitTrashTechFields(t, fw);
    bytes.insert(bytes.end(), w.data().begin(), w.data().end());
}

bool writeVehicleCache(const std::string& listFile) {
    std::optional<int32_t> listTime = fileTimeOf(listFile);
    if (!listTime) {
        techError("Coud not been open tech file by stat");
        return false;
    }
    std::vector<int32_t> times;
    // One time per record, even where records share a file, so that index k means the same vehicle
    // in both arrays. A failure returns before anything is written, so the file on disk stays as
    // it was.
    for (int k = 0; k < vehicleCount; ++k) {
        std::string path = vehicleTech[k].techFile;
        std::optional<int32_t> t = fileTimeOf(path);
        if (!t) {
            std::string text = "stat( \"" + path + "\", &buf )==-1";
            techError(text.c_str());
            return false;
        }
        times.push_back(*t);
    }
    std::vector<uint8_t> bytes = serialiseVehicleCache(listFile, *listTime, times);
    return platform::writeFile(kTechCacheFile, bytes.data(), bytes.size());
}

bool appendTrashCache() {
    std::optional<std::vector<uint8_t>> bytes = readCacheFile();
    if (!bytes) return false;
    platform::ByteReader r(bytes->data(), bytes->size());
    int32_t pathLength = r.i32();
    if (!r.ok() || !within(pathLength, 0, kMaxCachedPathLength)) return false;
    // Skips the length, the path, the list time and the record size to reach the vehicle total: a
    // path length of 12 gives offset 24.
    size_t countAt = 4 + static_cast<size_t>(pathLength) + 8;
    if (!r.seek(countAt)) return false;
    int32_t count = r.i32();
    if (!r.ok() || !within(count, 0, kMaxVehicleTech)) return false;
    size_t end = vehiclePartSize(static_cast<size_t>(pathLength), count);
    if (bytes->size() < end) return false;
    bytes->resize(end);  // a roadside part written before is replaced
    serialiseTrashCache(*bytes);
    return platform::writeFile(kTechCacheFile, bytes->data(), bytes->size());
}

bool parseTechCache(const uint8_t* data, size_t size, TechCacheImage& out) {
    platform::ByteReader r(data, size);
    int32_t pathLength = r.i32();
    if (!r.ok() || !within(pathLength, 0, kMaxCachedPathLength)) return false;
    std::span<const uint8_t> path = r.take(static_cast<size_t>(pathLength));
    size_t n = 0;
    while (n < path.size() && path[n] != 0) ++n;
    out.listPath.assign(reinterpret_cast<const char*>(path.data()), n);
    out.listTime = r.i32();
    if (r.i32() != kCarTechRecordSize || !r.ok()) return false;
    for (int32_t& c : out.vehicleCounts) c = r.i32();
    if (!r.ok()) return false;
    const int32_t count = out.vehicleCounts[0];
    // Entries 1 to 6 are the class starts. Entries 0 and 7 both hold the total, so entry 7 closes
    // the last class.
    if (!countsSound(out.vehicleCounts + 1, 6, count, kMaxVehicleTech) || out.vehicleCounts[1] != 0 ||
        out.vehicleCounts[7] != count)
        return false;
    out.vehicles.assign(kMaxVehicleTech, _Car_V_STR{});
    FieldReader fr{r};
    for (_Car_V_STR& v : out.vehicles) visitCarTechFields(v, fr);
    if (!r.ok()) return false;
    for (int k = 0; k < count; ++k)
        if (!vehicleSound(out.vehicles[k])) return false;
    out.fileTimes.assign(static_cast<size_t>(count), 0);
    for (int32_t& t : out.fileTimes) t = r.i32();
    if (!r.ok()) return false;
    // A bad roadside part does not fail the parse. out.trash may then be partly filled, so
    // hasTrash has to be checked before using it.
    out.hasTrash = parseTrashPart(r, out);
    return true;
}

namespace {

// The parsed cache, kept between the two loads of one start.
std::unique_ptr<TechCacheImage> loadedImage;

bool judgeAgainstSources(const TechCacheImage& image) {
    std::optional<int32_t> cache = fileTimeOf(kTechCacheFile);
    if (!cache) return false;
    const int32_t c = *cache;
    if (std::optional<int32_t> list = fileTimeOf(image.listPath)) {
        // With a cache time of 1000, a list time of 989 passes and 990 is refused. The difference
        // is taken in 64 bits so that it cannot overflow. A list that is absent is no reason to
        // refuse.
        if (static_cast<int64_t>(*list) - c >= -kTrustMargin) return false;
        if (static_cast<int64_t>(*list) - image.listTime > 0) return false;
    }
    int present = 0, missing = 0;
    for (int k = 0; k < image.vehicleCounts[0]; ++k) {
        const char* path = image.vehicles[k].techFile;
        // Neighbouring records that share a file are checked once, against the time stored for the
        // first of them.
        if (k > 0 && std::strcmp(path, image.vehicles[k - 1].techFile) == 0) continue;
        if (std::optional<int32_t> m = fileTimeOf(path)) {
            // Stricter than for the list: the time must equal the stored one, so an older file put
            // in its place is refused too.
            if (!(static_cast<int64_t>(*m) - c < -kTrustMargin && *m == image.fileTimes[k])) return false;
            ++present;
        } else {
            ++missing;
        }
    }
    // Either every source is there (and older) or none is: then the cache
    // alone describes the vehicles.
    return !(present > 0 && missing > 0);
}

}  // namespace

bool loadTechCache() {
    techCacheValid = false;
    loadedImage.reset();
    std::optional<std::vector<uint8_t>> bytes = readCacheFile();
    if (!bytes) return false;
    auto image = std::make_unique<TechCacheImage>();
    if (!parseTechCache(bytes->data(), bytes->size(), *image)) return false;
    if (!judgeAgainstSources(*image)) return false;
    // Reached only after both checks, so a refused cache leaves the live tables as they were.
    for (int k = 0; k < kMaxVehicleTech; ++k) vehicleTech[k] = image->vehicles[k];
    for (int k = 0; k < 8; ++k) vehicleClassStart[k] = image->vehicleCounts[k];
    vehicleCount = image->vehicleCounts[0];
    techCacheValid = true;
    loadedImage = std::move(image);
    return true;
}

bool loadTrashCache() {
    // Moving the image out frees it when this function returns and makes it usable once: a second
    // call finds none, clears techCacheValid and returns false.
    std::unique_ptr<TechCacheImage> image = std::move(loadedImage);
    if (!techCacheValid || !image || !image->hasTrash) {
        // The tables are read again from the text files: the cache was not
        // used at this start after all.
        techCacheValid = false;
        return false;
    }
    for (int k = 0; k < kMaxTrashTech; ++k) trashTech[k] = image->trash[k];
    trashCount = image->trashCounts[0];
    for (int k = 0; k < 7; ++k) trashClassStart[k] = image->trashCounts[1 + k];
    return true;
}
