// Building the road network from the road files of a world folder.
//
// Every "*.way" file is read (in the byte order of the lower-case paths)
// into rooms, modules, nodes and road curves. Curve ends closer than 0.1 m
// meet at one junction; a junction gets the named node found there, or a
// generated node "$$$_anode_<n>" when it is not the plain joint of exactly
// two curves. Roads are then walked from the junctions with nodes, depth
// first: a road runs from a node through plain joints to the next node, its
// curves turned to run along it, and the roads found deeper in a walk come
// before the road that led there. The files' chained CRC-32 is kept as the
// fingerprint a saved game must match.
//
// After `loadRoads` the world load numbers the tables, builds the name
// indexes, names the roads (`nameRoads`) and fills the rooms' road lists
// (`linkRoomRoads`).
#pragma once

#include <cstdint>
#include <string>

// Two points closer than this are one junction or node.
constexpr double kJunctionReach = 0.1;
// Polyline points closer than this are one point; farther apart than the
// second, the segment is broken.
constexpr double kRepeatedPointGap = 1e-10;
constexpr double kLongestPolylineStep = 10000.0;
// The parameter step at which the roads' bounding boxes sample their curves.
constexpr double kBoxSampleStep = 0.05001;

struct RoadFilesFingerprint {
    // 0xFFFFFFFF when no road file was read.
    uint32_t crc = 0xFFFFFFFFu;
    uint32_t bytes = 0;
};
// The fingerprint of the road files read by the last `loadRoads`.
const RoadFilesFingerprint& roadFilesFingerprint();
// The fingerprint the road files of the folder (as `loadRoads` takes it)
// give now, read without building anything.
RoadFilesFingerprint roadFolderFingerprint(const std::string& dataFolder);

// Reads the road files of the folder (a full path ending in a backslash)
// and builds the network into the road tables, which must be empty.
void loadRoads(const std::string& dataFolder);
// Gives every road the name "$$$_road_<index>".
void nameRoads();
// Fills every room's road list: the roads with a curve in the room and
// every road meeting one of those at its ends.
void linkRoomRoads();
