// Small world modules for the module views and the background loader, in
// the files the loader reads ("<name>.b3d" and "<name>.res"): each module
// holds one room "room_<name>" with a floor and portals
// into the rooms of its neighbour modules. A module may carry a colour
// table (the first one that does is the view's base module) and a
// streaming trigger, a shape whose tag (code 4095) names the module to
// load next. The sample world's modules "aa" and "ab" are made with it.
#pragma once

#include <string>
#include <vector>

#include "testkit/b3d_writer.h"

namespace testkit {

// The tag code of a streaming trigger.
constexpr int kStreamingTriggerCode = 4095;

// A streaming trigger: a sphere (solid, so bodies pass it like any event
// node) whose tag names `module`, the module a camera inside asks for.
B3dNode streamingTrigger(const std::string& name, const std::string& module, Vec3 centre, float radius,
                         bool inside = false);

struct StreamingModule {
    std::string name;  // two characters
    bool palette = true;
    // Modules whose rooms this module's room leads into. Portals stand in
    // the plane x = 10 (the first), x = -10 (the second) and so on.
    std::vector<std::string> neighbours;
    // The module the trigger asks for, or "" for none.
    std::string trigger;
    // Rooms beyond the first ("<room>2", ...), for larger fixtures.
    int extraRooms = 0;
};

// The name of a module's room.
std::string streamingRoom(const std::string& module);
// Writes the two files into `folder`; false when one cannot be written.
bool writeStreamingModule(const std::string& folder, const StreamingModule& module);
// "aa" (with the trigger for "ab") and "ab", joined by a portal.
bool writeStreamingPair(const std::string& folder);

}  // namespace testkit
