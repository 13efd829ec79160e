// GameState: what an end-to-end run checks, read through the game's own
// interfaces after a frame: the active screen, the player's cash, truck and
// loads, the pager's and the banner's lines, the recording mode, the
// network role and the hosted session's port.
#pragma once

#include <string>
#include <vector>

class GameApp;

namespace e2e {

struct GameState {
    long frame = 0;
    double frameStep = 0;  // seconds of game time the last frame advanced
    // "starting", "intro" (any movie but the demo), "demo", "main menu",
    // "main menu/<page>", "loading", "world", "esc menu", "save", "load",
    // "exit save", "replay panel", or the active view's kind otherwise.
    std::string screen;
    bool inWorld = false;         // the world room shown with a session running
    bool hasPlayer = false;       // the simulation knows the live player
    double cash = 0.0;            // the live player's money
    int loads = 0;                // the loads the live player's vehicle carries
    double firstLoadPayment = 0;  // what the first load pays on delivery now
    int firstLoadTown = -1;       // and the town it goes to (its engine index)
    bool hasTruck = false;        // the player's truck is in the world (in a
                                  // replay: the vehicle the viewer follows)
    float x = 0, y = 0, z = 0;    // its place
    std::string room;             // the room it is in
    float speed = 0;              // its speed readout
    // Its physical model: engine state (0 off, 1 starting, 2 running, 3
    // stopping), gear index (1 neutral), engine speed (rev/s), mass (kg),
    // step mode and the engine's peak torque now.
    int engineState = 0, gear = 0, stepMode = 0;
    float tach = 0, mass = 0, engineTorque = 0;
    float realism = 0;  // the model's contact model: 1 (full) in a simulation game, 0 in arcade
    float forwardX = 0, forwardY = 1;  // the way it faces (ground plane)
    float upZ = 1;                     // its up axis's height: 1 upright, below 0 upside down
    double fuelMissing = 0;            // what a full tank lacks, in the tank's units
    // The texts of the info panel drawn last (the order of the loading
    // place the truck stands at), in their order.
    std::vector<std::string> infoPanelLines;
    int popupMessage = 0;     // of the main menu's message popup while it is open
    bool statePanel = false;  // the state panel is shown
    bool scorePanel = false;  // the score panel is shown
    // The ball game: every station's score counter, and the result table
    // as it was last built (name, points or time), in its order.
    std::vector<double> scoreCounters;
    struct ResultRow {
        std::string name;
        double value = 0;
    };
    std::vector<ResultRow> resultTable;
    int resultOutcome = -1;  // 0 lost, 1 won, 2 no result
    // The ball game's balls on this station (hosted here or copies).
    struct BallPlace {
        float x = 0, y = 0, z = 0;
        bool copy = false;
    };
    std::vector<BallPlace> balls;
    double loadMass = 0, maxLoadMass = 0;  // of the truck's cargo
    bool buyRequested = false;             // the buy key's request stands
    std::string pagerLine;                 // the line the pager shows now
    int bannerType = 0;                    // 0: no banner
    std::string bannerText;
    int recordingMode = 0;
    int networkRole = 0;
    int hostPort = 0;    // of the hosted session, 0 when not hosting
    double hour = 0;     // the weather clock's hour of day
    int truckNetId = 0;  // the truck's net id, which its copies on other stations carry
    // The copies of other stations' vehicles in the world, and the first
    // one's place.
    int replicas = 0;
    float replicaX = 0, replicaY = 0;
    struct ReplicaPlace {
        int netId = 0;
        float x = 0, y = 0;
        float forwardX = 0, forwardY = 1;  // the way it faces (ground plane)
        float upZ = 1;                     // as the truck's
    };
    std::vector<ReplicaPlace> replicaPlaces;  // every copy, by net id
    // Every vehicle of this station that others (or a recording) are told
    // of: its net id, its registry id and its place.
    struct OwnVehicle {
        int netId = 0, anmIndex = 0;
        int kind = -1;  // its simulation player's kind, -1 without one
        bool helicopter = false;
        float x = 0, y = 0;
        float upZ = 1;  // its up axis's height, as the truck's
    };
    std::vector<OwnVehicle> announcedVehicles;
    int resultType = -1;  // of the result screen while it is shown
    // The room's recording: the frames written while recording, the frame
    // last read while replaying.
    bool recording = false, replaying = false;
    int historyFrame = 0;
    int roomFrames = 0;  // the frames the world room counted since its (re)start
    double replaySpeed = 0;
    int displayWidth = 0, displayHeight = 0;  // the display mode's size

    // One line: every field with its name.
    std::string describe() const;
};

GameState readGameState(GameApp& app, long frame);

// The tasks of the current effect room with this name (fires, blasts).
int tasksNamed(const char* name);

}  // namespace e2e
