// The player's side of a started world as the session wires it: the
// player's truck loaded into the world, the viewer and the rear-view
// mirror on it, the semitrailer the simulation gives the player coupled,
// the cargo mass, the self-driving switch and the in-game pictures of the
// display's pixel mode. `installPlayerSessionWiring` fills the entries of
// `PlayerSessionSteps` nobody installed before.
//
// Steps that belong to other parts of the game stay for their owners to
// install: the head-up display's state object, pager and table of shown
// icons, the "Info" task of the world events and the host's connection
// screen.
#pragma once

#include <string>
#include <vector>

class _Vehicle;
class AnmRegistry;
class qvSystem;
struct qvMatrix;

// The local player's truck while it is a live world vehicle, else null.
_Vehicle* playerVehicle();

// Without a live player truck: the world object of the first vehicle in
// the vehicle list is unloaded (it makes room in the budget) and the
// truck's object `truckId` loaded. Whether the truck's object is loaded
// afterwards.
bool loadPlayerTruck(AnmRegistry& registry, int truckId);

// The road map's pictures of the pixel mode: the two flags, the 144 truck
// icons (24 headings, 6 phases), the player's and the opponents' marks,
// the town, fuel and service icons and the eight numbered icons.
std::vector<std::string> roadMapMaskNames(int pixelMode);
// The in-game panel backgrounds of the pixel mode.
std::vector<std::string> backgroundNames(int pixelMode);
// The pictures found among the loaded resource sets, each with its
// surface; one warning names how many are missing and the first of them.
// The number missing.
int findSessionPictures(const std::vector<std::string>& names, bool textures);

// The near plane of the world's view and the mirror's while driving: the
// cab's inside stands closer to the eye than the engine's default.
constexpr double kCockpitNearPlane = 0.2;

// The mirror on the player's vehicle in the session's world: the camera
// matrix of the world, its eye task and the action monitor started, on.
void setUpMirror(qvSystem& world, _Vehicle* vehicle);
// The mirror lets go of the room's tasks and the vehicle (leaving).
void forgetMirror();

// Where the simulation starts the player's view: the room of the module
// entered (the module loaded with its objects), the camera placed.
void placeSessionView(const qvMatrix* camera, const char* module, const char* room);

void installPlayerSessionWiring();
