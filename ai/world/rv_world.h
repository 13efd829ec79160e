// The reader of one road file ("*.way"): a chunk tree ("WTWR" with the
// module name and "GDAT", or a bare "GDAT") of rooms ("GROM"), each with its
// road nodes ("RNOD") and road segments ("RSEG"). `RvWorld` keeps the data in
// the file's own form; joining segments into roads and checking geometry is
// the road network's work.
//
// A damaged file (a chunk running past its parent or the file, a name
// longer than its field, a point count larger than its body, segment data
// before any "ATTR") is read only as far as its bytes go: a chunk running
// past its parent is cut at the parent's end, a faulty field is dropped,
// `damage()` says what was wrong first, and `loadWorldFile` reports it with
// the file's name. Nothing is ever read outside the data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/world/chunk_file.h"
#include "ai/world/dvector3.h"

namespace road_tags {
constexpr uint32_t WTWR = chunkTag("WTWR");
constexpr uint32_t MNAM = chunkTag("MNAM");
constexpr uint32_t GDAT = chunkTag("GDAT");
constexpr uint32_t GROM = chunkTag("GROM");
constexpr uint32_t RNAM = chunkTag("RNAM");
constexpr uint32_t RNOD = chunkTag("RNOD");
constexpr uint32_t NNAM = chunkTag("NNAM");
constexpr uint32_t POSN = chunkTag("POSN");
constexpr uint32_t ORTN = chunkTag("ORTN");
constexpr uint32_t FLAG = chunkTag("FLAG");
constexpr uint32_t RSEG = chunkTag("RSEG");
constexpr uint32_t ATTR = chunkTag("ATTR");
constexpr uint32_t RTEN = chunkTag("RTEN");
constexpr uint32_t VDAT = chunkTag("VDAT");
constexpr uint32_t WDTH = chunkTag("WDTH");
}  // namespace road_tags

// Field sizes of the names, terminating NUL included.
constexpr size_t kRoadNameField = 128;
constexpr size_t kRouteNameField = 1024;

// Node flag bits as the files give them.
constexpr uint32_t kWorldNodeIsolated = 0x1;
constexpr uint32_t kWorldNodeDestination = 0x2;

// Segment attribute bits: the curve kind (bit 0 kind A spline, bit 1 kind B
// polyline; a file segment without bit 0 gets bit 1) and the road flags.
constexpr uint32_t kSegmentKindA = 0x1;
constexpr uint32_t kSegmentKindB = 0x2;

struct WorldNode {
    std::string name;
    dvector3 position;
    // X axis, Y axis, Z axis, origin.
    std::array<double, 12> frame{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    uint32_t flags = 0;
    bool hasFrame = false;
};

struct WorldSegment {
    uint32_t attributes = 0;
    double value = 1.0;
    int32_t segmentClass = -1;
    std::vector<dvector3> points;
    std::vector<double> widths;
    std::vector<std::string> routeNames;
};

struct WorldRoom {
    std::string name;
    std::vector<std::unique_ptr<WorldSegment>> segments;
    std::vector<std::unique_ptr<WorldNode>> nodes;
};

class RvWorld {
public:
    static constexpr const char* kDefaultRoomName = "$$$DefaultRoom";
    static constexpr const char* kDefaultRouteName = "DEFAULT_ROUTE";

    RvWorld();

    // -1 when the file cannot be opened; 0 otherwise (a damaged file is
    // reported and read as far as it is sound; one larger than any road
    // file, kMaxRoadFileBytes, is reported and not read).
    static constexpr uint64_t kMaxRoadFileBytes = uint64_t(64) << 20;
    int loadWorldFile(const char* path);
    // Reads a whole file image; always 0.
    int readWorldChunks(const uint8_t* data, size_t size);

    // Every "MNAM" in file order; the first is the module's name.
    const std::vector<std::string>& moduleNames() const { return moduleNames_; }
    std::string moduleName() const { return moduleNames_.empty() ? std::string() : moduleNames_.front(); }
    const std::string& routeName() const { return routeName_; }
    // The default room first, then one room per "GROM" in file order.
    const std::vector<std::unique_ptr<WorldRoom>>& rooms() const { return rooms_; }

    bool damaged() const { return !damage_.empty(); }
    const std::string& damage() const { return damage_; }

private:
    void readGdat(MemChunkReader& gdat, const uint8_t*& cursor);
    void readRoom(MemChunkReader& grom, const uint8_t*& cursor);
    void readRoomItemChunk(WorldRoom& room, const uint8_t*& cursor, const uint8_t* limit);
    void readNode(WorldRoom& room, MemChunkReader& rnod, const uint8_t*& cursor);
    void readSegments(WorldRoom& room, MemChunkReader& rseg, const uint8_t*& cursor);
    bool readText(const MemChunkReader& chunk, size_t field, std::string& out);
    void check(const MemChunkReader& chunk);
    void markDamaged(const char* what, uint32_t tag);

    std::vector<std::string> moduleNames_;
    std::string routeName_;
    std::vector<std::unique_ptr<WorldRoom>> rooms_;
    std::string damage_;
};
