// Rebuilding the tech data after the collision keys were written.
#include "physics/tech_rebuild.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "physics/fatal_report.h"
#include "physics/tech_file.h"
#include "physics/trash_tech.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/hull.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace {

// Writes given collision points and hull planes into a vehicle's tech file, then reads the tech
// files again and ends with a request to start once more. The keys have to be on disk before
// finishTechRebuild is called, since it works from the files alone. Hooks that are set take the
// place of the real wait and the real ending.
TechRebuildHooks hooks;

// Lifts a read-only flag for as long as keys are written into the file.
class WritableWhile {
public:
    explicit WritableWhile(const std::string& path) : path_(path) {
        std::optional<uint32_t> a = platform::fileAttributes(path);
        // A file whose attributes cannot be read counts as writable, and its flag is left alone.
        readOnly_ = a && (*a & platform::kAttributeReadOnly);
        if (readOnly_) platform::setReadOnly(path, false);
    }
    ~WritableWhile() {
        // Runs on the early return after a failed key write as well, and restores only a flag that
        // the constructor found set.
        if (readOnly_) platform::setReadOnly(path_, true);
    }
    WritableWhile(const WritableWhile&) = delete;
    WritableWhile& operator=(const WritableWhile&) = delete;

private:
    std::string path_;
    bool readOnly_ = false;
};

}  // namespace

void setTechRebuildHooks(const TechRebuildHooks& h) {
    hooks = h;
}

int writeVehicleCollisionKeys(const _Car_V_STR& rec, const qvVector* addPoints, int addCount,
                              const qvVector* hullPoints, int hullCount) {
    const std::string file = rec.techFile;
    const std::string section = rec.sectionName;
    WritableWhile writable(file);
    char key[32], value[128];
    for (int k = 0; k < addCount; ++k) {
        std::snprintf(key, sizeof key, "AddColPnts%d", k);
        std::snprintf(value, sizeof value, "%f %f %f", static_cast<double>(addPoints[k].x),
                      static_cast<double>(addPoints[k].y), static_cast<double>(addPoints[k].z));
        if (!platform::profileWriteString(file, section, key, value)) return -1;
    }
    std::vector<float> xyz;
    for (int k = 0; k < hullCount; ++k) {
        xyz.push_back(hullPoints[k].x);
        xyz.push_back(hullPoints[k].y);
        xyz.push_back(hullPoints[k].z);
    }
    return platform::writeHullPlanes(xyz.data(), static_cast<size_t>(hullCount), file, section);
}

void finishTechRebuild(const std::string& listFile) {
    // The pause lies between writing the keys and writing the cache inside readTechFile, because a
    // cache too close in time to its sources is refused at the next start.
    if (hooks.wait)
        hooks.wait(kTechRebuildWaitMs);
    else
        platform::sleepMilliseconds(kTechRebuildWaitMs);
    readTechFile(listFile);
    // Comes second because readTechFile makes the cache file anew, without a roadside part.
    readTrashTech(listFile, false);
    const std::string text =
        platform::cp1251("Необходимо запуститься ещё раз из-за пересборки vehicles.tech");
    if (hooks.end)
        hooks.end(text.c_str());
    else
        fatalDynamicError(text.c_str());
}
