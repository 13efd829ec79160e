// Loading the session's world: one world module with the resource file its
// texture state asks for, a resource set of pictures for the display's
// pixel mode, the common modules of every world, the simulation's world of
// the session's kind, the detail switches and the recording file.
//
// The world is the room's system view; the steps that reach the screens,
// the display device and the registry go through `WorldLoadSteps` (null
// entries are skipped), so tests run the load on a plain system view.
#pragma once

#include <string>

class GameLink;
class NetHistory;
class qvModule;
class qvSystem;

// Loads "<name>.b3d" from the folder under the world's home folder with the
// resource file "<name>" + the suffix of the texture state (one size
// smaller for "trucks").
qvModule* loadWorldModule(qvSystem& world, const char* folder, const char* name, int textureState);

// A module `name` of the pictures "<name>15.res" (pixel mode 2) or
// "<name>16.res" from the folder under the world's home folder, whose
// textures and masks get their surfaces. The set is chained to the
// application, not to the world's modules: a set has a colour table, and
// the first module with one is the world's base module, whose camera the
// world takes (that is the common module's). A missing file ends the
// program ("<name> not found").
qvModule* loadResourceSet(qvSystem& world, const char* folder, const char* name, int pixelMode);
// Deletes the chained resource sets, the latest first (the world calls it
// before its own modules go).
void releaseResourceSets();

struct WorldLoadSteps {
    // Opens the replay panel (a replayed session loads no simulation).
    void (*openReplayPanel)() = nullptr;
    // Gives the base surface the start-up resources' palette.
    void (*applyStartupPalette)() = nullptr;
    // The camera record's range, the geometry and texture detail switches
    // and the registry's budget are set on the world itself; what the
    // render device keeps (its capability flag, the flag 0x2000000 of the
    // engine) goes here.
    void (*setRenderDetail)(bool simpleFog, bool noCapability) = nullptr;
};
void installWorldLoadSteps(const WorldLoadSteps& steps);
// The installed entries (the wiring check reads them).
const WorldLoadSteps& installedWorldLoadSteps();

// The session's world load (after the common resource set, before the
// world is entered): common modules, names resolved ("<name>" ends the
// program when one stays unresolved), the simulation's world with the
// game's link, the detail settings of the graphics page (geometry g, the
// second detail d) and the texture state.
void loadWorld(qvSystem& world, GameLink* link, int geometryDetail, int secondDetail);

// The child of "GeometryKey" for the geometry detail: 2 - g / 35.
int geometryKeyChild(int geometryDetail);
// The child of "TextureSizeKey" for a texture state: 2, 1, 1, 0, 0.
int textureSizeChild(int textureState);

// Opens the session's recording file into the history by the recording
// mode: nothing for 0; a new recording of the typed name (mode 1) with its
// header; a replay of the selected recording (mode 2) or of the demo from
// its start. The file's name, or empty when none was opened.
std::string findTrackFile(NetHistory& history, int recordingMode, const char* typedName,
                          const char* selectedName);
