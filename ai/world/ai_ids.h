// The ids by which the simulation names its records.
//
// Table ids (`NodeId`, `RoadId`, `TownId`, ...) are a record's position in
// its table, -1 for none. Each is a type of its own, so an overload taking a
// `TownId` can never be handed a `QvIndex` (the engine's number of a town) or
// a `RoadId` by mistake; the value is reached explicitly through `value`.
// `isValid` is the range check against the table as it stands now; the
// tables live in the road network and the registries, which define it.
//
// Player and present handles name a slot of their list and the generation
// of the record in it, so a handle kept after its record was removed is
// recognised as stale instead of reading freed memory.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

template <class Derived>
struct TableId {
    static constexpr int32_t kNone = -1;
    int32_t value = kNone;

    constexpr TableId() = default;
    constexpr explicit TableId(int32_t v) : value(v) {}
    constexpr bool isNone() const { return value == kNone; }
    // 0 <= value < count.
    constexpr bool inRange(size_t count) const { return value >= 0 && static_cast<size_t>(value) < count; }
    constexpr bool operator==(const TableId&) const = default;
    constexpr auto operator<=>(const TableId&) const = default;
};

struct NodeId : TableId<NodeId> {
    using TableId::TableId;
    static constexpr const char* kTypeName = "NodeId";
    bool isValid() const;
};
struct RoadId : TableId<RoadId> {
    using TableId::TableId;
    static constexpr const char* kTypeName = "RoadId";
    bool isValid() const;
};
struct RoomId : TableId<RoomId> {
    using TableId::TableId;
    static constexpr const char* kTypeName = "RoomId";
    bool isValid() const;
};
// An index into the module table (the modules have no id type in the
// game's interface; this one keeps the index from being mixed up).
struct ModuleId : TableId<ModuleId> {
    using TableId::TableId;
    static constexpr const char* kTypeName = "ModuleId";
    bool isValid() const;
};
struct TownId : TableId<TownId> {
    using TableId::TableId;
    static constexpr const char* kTypeName = "TownId";
    bool isValid() const;
};
struct MerchandiseId : TableId<MerchandiseId> {
    using TableId::TableId;
    static constexpr const char* kTypeName = "MerchandiseId";
    bool isValid() const;
};
struct VehicleId : TableId<VehicleId> {
    using TableId::TableId;
    static constexpr const char* kTypeName = "VehicleId";
    bool isValid() const;
};
struct ParkingId : TableId<ParkingId> {
    using TableId::TableId;
    static constexpr const char* kTypeName = "ParkingId";
    bool isValid() const;
};
struct ServiceId : TableId<ServiceId> {
    using TableId::TableId;
    static constexpr const char* kTypeName = "ServiceId";
    bool isValid() const;
};
struct ObstacleId : TableId<ObstacleId> {
    using TableId::TableId;
    static constexpr const char* kTypeName = "ObstacleId";
    bool isValid() const;
};

// The engine's object index as the simulation receives it from the game (a
// town's number, a world object's id): not a table position.
struct QvIndex {
    int32_t value = -1;
    constexpr QvIndex() = default;
    constexpr explicit QvIndex(int32_t v) : value(v) {}
    constexpr bool operator==(const QvIndex&) const = default;
};

struct AI_Player;

struct PlayerId {
    static constexpr const char* kTypeName = "PlayerId";
    int32_t slot = -1;
    uint32_t generation = 0;
    bool operator==(const PlayerId&) const = default;
    // The record; a stale handle or the list end is reported "Invalid id"
    // (the program ends). Defined with the player list.
    AI_Player* operator->() const;
};

struct PresentId {
    static constexpr const char* kTypeName = "PresentId";
    int32_t slot = -1;
    uint32_t generation = 0;
    bool operator==(const PresentId&) const = default;
};

// The list end: no player.
constexpr PlayerId noPlayer() {
    return PlayerId{};
}
constexpr PresentId noPresent() {
    return PresentId{};
}
