// What the sample world's ambushes lay across their roads. Each ambush of
// the road descriptions names a switch of the land module (sim_world.h);
// the simulation selects its child 1 while the ambush is on, 0 while it is
// off. Here those switches hold:
//   "police_post_2": a spike strip across the loop road west of the police
//   post between Town CC and Town BB, drawn and felt (an event node whose
//   record names the post's world object, so that the tyres of a vehicle
//   crossing it are torn), in front of a driver coming east towards it;
//   "mafia_post_1": the racketeers' booth and barrier beside the road north
//   to Town CC. Their mines are world objects of their own
//   (sampleRacketeerMines): they lie on that road, drawn and met once the
//   racketeers' car has left its post (laid), and blow up under a wheel.
// The police post on the main road east of Town AA lays nothing: its
// police car alone waits there, so that the first delivery's road stays
// clear.
#pragma once

#include <string>
#include <vector>

#include "testkit/b3d_writer.h"

namespace testkit {

// The room of the land module the lorries drive in. The land has no
// passage between its two rooms: a truck stays in the room it starts in,
// Town AA's, wherever it drives, so what a truck meets on the roads (the
// event nodes, the ambushes' posts, strips and mines) lies there, whatever
// room the road file gives the road beside it.
const char* sampleDrivenRoom();

// The spike strip of the police ambush "POLICE_2": across the road from
// (x, y0) to (x, y1), lying `width` wide along the road; its event node is
// a sphere round its middle that holds the vehicle's centre while its
// wheels cross the strip.
struct SampleSpikeStrip {
    static constexpr const char* kSwitch = "police_post_2";
    static constexpr int kObjectId = 2002;  // the post's world object
    static constexpr float x = 1570, y0 = 1496.5f, y1 = 1503.5f, width = 0.6f;
    static constexpr float kEventRadius = 9;
};

// The racketeers' mines of the ambush "MAFIA_1", in a row across the road
// north of their post: their "anmobj" nodes refer to the mine object
// "AnmObj0001" (its number the ambush's object number).
struct SampleMine {
    std::string node;  // "anmobj0001<number>"
    int number;
    float x, y;
};
std::vector<SampleMine> sampleRacketeerMines();
constexpr const char* kSampleRacketeerSwitch = "mafia_post_1";

// The ambushes' switch nodes of the land module's room `room` (case nodes
// of two children, off selected), with what they lay drawn in the land's
// materials: all in the driven room.
std::vector<B3dNode> sampleAmbushSwitchNodes(const std::string& room);

}  // namespace testkit
