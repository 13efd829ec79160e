// The road map laid over the running game: built once per game start from
// the simulation's road network as short straight pieces (about 400 over
// the map's larger extent), drawn either whole, fitted to the screen (mode
// 0), or zoomed in a frame on the left third that follows the truck (mode
// 1). Roads the world marks hidden stay off the map until the simulation
// reveals them (`markMapMarkers`); the map cheat shows them all.
//
// The markers on top of the roads (towns, destinations, presents, blocked
// roads, the race start, stores and parkings, other players, the own truck)
// are gathered from the world into a `RoadMapScene` each time the map is
// drawn, so the drawing itself can be tested with a scene made in code.
#pragma once

#include <string>
#include <vector>

#include "engine/matrix.h"

class ViewSurface;

// The screen whose selected driver blinks among the company's trucks on the
// map (the status screen, found among the in-game screens).
class MapDriverSelection {
public:
    // The selected driver's name ("" when none).
    virtual const std::string& selectedName() const = 0;

protected:
    ~MapDriverSelection() = default;
};

// Lane flag of a road kept off the map until revealed.
constexpr int kHiddenRoadLane = 0x20;
// Bound of the steps walked along one road (a road longer than this many
// pieces is cut short rather than hanging the start).
constexpr int kMaxMapStepsPerRoad = 200000;

struct MapPiece {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // y already turned north-up
    int road = -1;
    bool shown = false;
};

struct RoadMap {
    std::vector<MapPiece> pieces;
    // First piece and count of each road, by road index.
    std::vector<std::pair<int, int>> roadPieces;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    double pieceLength = 0;
};

RoadMap& roadMap();

// What one road offers the build: its walk. The game's source walks the
// simulation's network; tests give straight roads.
class RoadMapSource {
public:
    virtual ~RoadMapSource() = default;
    // Road indexes in order; -1 ends.
    virtual int firstRoad() = 0;
    virtual int nextRoad(int road) = 0;
    virtual bool hidden(int road) = 0;
    // Starts a walk at the road's start and gives that point (world x, y).
    virtual void startWalk(int road, double& x, double& y) = 0;
    // Moves the walk on by `distance`; gives the new point and what was
    // left of the distance (the road's end reached).
    virtual double advance(double distance, double& x, double& y) = 0;
};

// The simulation's road network.
RoadMapSource& worldRoadSource();

void buildRoadMap();
void buildRoadMap(RoadMapSource& source);
// Sets `shown` on every piece of the road (the player is not used).
void markMapMarkers(int road);

// One marker of the map: its world place, the picture's name (without the
// folder) and a label drawn beside it.
struct MapMarker {
    double x = 0, y = 0;  // world coordinates
    std::string icon;
    std::string label;
    int labelDx = 0, labelDy = 0;
    // A player without a picture gets a small box in HUD colour 4.
    bool boxWhenMissing = false;
};

struct RoadMapScene {
    qvMatrix truck;  // the own truck's world matrix
    bool truckShown = false;
    std::string truckLabel;   // network game: the player's name
    double frameTime = 0.02;  // s, for the truck's animation
    int frameCount = 0;
    std::vector<MapMarker> markers;
};

// The scene of the running game for the mode.
RoadMapScene collectRoadMapScene(int mode);

// Draws the map in mode 0 (whole) or 1 (zoomed); nothing without pieces.
void drawRoadMap(ViewSurface& surface, int mode);
void drawRoadMap(ViewSurface& surface, int mode, const RoadMapScene& scene);

// The own truck's heading sector (0 to 23) from its world matrix.
int truckHeadingSector(const qvMatrix& truck);
// The animation phase (0 to 5) for the frame time and count, and its
// folded form 0, 1, 2, 3, 2, 1.
int mapAnimationPhase(double frameTime, int frameCount);
int foldedPhase(int phase);
