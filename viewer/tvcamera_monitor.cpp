// The action monitor's frame, in its order: replay end, the sea's sound
// source, the view width, headlights, selling and buying, screens and
// panels, the mirror, quick save and load, photos, uncoupling, the pager,
// engine hints, the other players' service, the wreck, the service
// station, the state panel's time-out, the sea, the weather record, the
// world view, the sea's sound, the height band and the room switch.
#include "viewer/tvcamera_monitor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/ini.h"
#include "physics/car_v.h"
#include "physics/fatal_report.h"
#include "platform/fs.h"
#include "render/picture_writer.h"
#include "render/surface.h"
#include "vehicles/coupling/tractor.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/game_action.h"
#include "viewer/input_config.h"
#include "viewer/rear_mirror.h"
#include "viewer/viewer.h"
#include "viewer/viewer_link.h"

const void* lastCameraModule = nullptr;
int roomSwitchFrame = -1;

namespace {

constexpr double kPyramidRate = 0.2;  // per second while a width key is held
constexpr double kNarrowest = 1.2;
constexpr double kWidest = 2.0;
constexpr const char* kMonitorSettingsFile = ".\\truck.ini";
constexpr const char* kPhotoFolder = ".\\screenshots";
constexpr const char* kPhotoName = "%s\\ddphoto%04d.bmp";
constexpr const char* kWreckMovie = "\\trirr.bne";
constexpr int kNoFuelMessage = 117;
constexpr int kEngineOffMessage = 118;
constexpr int kHintBanner = 8;
constexpr int kEngineStarting = 1;
constexpr int kMonitorEngineRunning = 2;
constexpr double kStatePanelMs = 10000;
constexpr int kServicePeriod = 60;  // seconds of game time
constexpr float kWreckDamage = 0.9f;
constexpr double kLoaderTimeout = 30;
constexpr float kSeaFade = 0.97f;
constexpr float kHeightLow = 470, kHeightBand = 5;
constexpr float kInv2Pi = 0.15915494580678602f;

// Single play, nothing shown: the answers of a monitor outside a game. The
// clock is the viewer link's, so a monitor run by a viewer test keeps time.
class UnlinkedMonitor final : public MonitorLink {
public:
    void frameStarts() override {}
    void frameEnds() override {}
    int recordingMode() override { return 0; }
    int networkRole() override { return 0; }
    int networkWorldKind() override { return 0; }
    double replaySpeed() override { return 0; }
    void setReplaySpeed(double) override {}
    int replayFrame() override { return 0; }
    int replayFrames() override { return 0; }
    void requestRestart() override {}
    double gameTime() override { return viewerLink().gameTime(); }
    double frameLength() override { return viewerLink().frameLength(); }
    int frameNumber() override { return viewerLink().frameNumber(); }
    double gameClockMs() override { return 0; }
    bool ownerIsWorldRoom() override { return false; }
    void sellCargo() override {}
    void setBuyRequested(int) override {}
    void setTrailerRequested(int) override {}
    void toggleStatusScreen() override {}
    void quickSave() override {}
    void quickLoad() override {}
    void openRadioScreen() override {}
    void pagerNext() override {}
    void playMovie(const char*, int) override {}
    void playSound(const char*, float, float) override {}
    void openingPanel() override {}
    void closingPanel() override {}
    void buildRaceResults() override {}
    void showStatePanel() override { statePanelOn = 1; }
    bool serviceScreenShown() override { return false; }
    void closeServiceScreen() override {}
    void showScreenMessage(int, int) override {}
    int bannerType() override { return 0; }
    void serviceOtherPlayers(_Vehicle*) override {}
    bool hasSeaTask() override { return false; }
    const void* cameraModule() override { return nullptr; }
    std::string moduleName(const void*) override { return ""; }
    void seaDisable(int) override {}
    void seaEnable(int) override {}
    void seaMaterials(const void*) override {}
    bool hasSeaSound() override { return false; }
    void playSeaSound(float) override {}
    float weatherHour() override { return 0; }
    float weatherDayPhase() override { return 0; }
    int weatherPreset() override { return 0; }
    float lightLevel() override { return 1; }
    void sendGameRecord(int, const uint8_t*, int) override {}
    void setHeightFactor(float) override {}
    void refreshWorldView() override {}
    bool loaderBusy() override { return false; }
    bool finishLoad(double) override { return true; }
    void setWeatherState(int, float) override {}
    void setMountains(int) override {}
};

MonitorLink& defaultLink() {
    static UnlinkedMonitor link;
    return link;
}

MonitorLink* installed = nullptr;

bool seaModule(const std::string& name) {
    return name == "bd" || name == "be" || name == "bf" || name == "bg";
}

bool held(int action) {
    return getActionState(currentInputConfig, action) != 0;
}

void putFloat(uint8_t* at, float v) {
    uint32_t bits;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

void putInt(uint8_t* at, int32_t v) {
    const auto bits = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

// Photos continue after the highest number found at the first photo of the
// run, so that earlier runs' photos stay.
void takePhoto(RearMirror& mirror) {
    MonitorLink& link = monitorLink();
    link.playSound("photoSound", 1.0f, 1.0f);
    platform::makeDirectory(kPhotoFolder);
    if (!mirror.photoNumbered) {
        mirror.photoCount = std::max(mirror.photoCount, nextPhotoNumber(kPhotoFolder));
        mirror.photoNumbered = 1;
    }
    char name[64];
    std::snprintf(name, sizeof name, kPhotoName, kPhotoFolder, mirror.photoCount);
    if (std::FILE* file = platform::openFile(name, "wb")) {
        if (qvView* base = viewerLink().baseView())
            if (auto* screen = dynamic_cast<Surface*>(base->surface())) writeScreenBmp(*screen, file);
        std::fclose(file);
        platform::noteFileSystemChange();
    }
    ++mirror.photoCount;
}

int nextHeadlightMode(int h, bool beams, bool ctrl) {
    if (beams && ctrl) h = h == 2 ? 1 : 2;
    if (beams && !ctrl) h = h == 0 ? 1 : 0;
    return h;
}

MonitorLink& monitorLink() {
    return installed ? *installed : defaultLink();
}

bool monitorLinkInstalled() {
    return installed != nullptr;
}

void setMonitorLink(MonitorLink* link) {
    installed = link;
}

void packWeatherRecord(float hour, float dayPhase, int preset, uint8_t out[kWeatherRecordSize]) {
    putFloat(out, hour);
    putFloat(out + 4, dayPhase * kInv2Pi);
    putInt(out + 8, preset);
}

float heightFactor(float z) {
    if (z < kHeightLow) return 1.0f;
    if (z < kHeightLow + kHeightBand) return 1.0f - (z - kHeightLow) / kHeightBand;
    return 0.0f;
}

int nextPhotoNumber(const std::string& folder) {
    int next = 0;
    for (const platform::FoundFile& f : platform::findFiles(folder + "\\ddphoto????.bmp")) {
        int n = 0;
        bool digits = f.name.size() == 15;
        for (int i = 7; digits && i < 11; ++i) {
            const char c = f.name[static_cast<size_t>(i)];
            digits = c >= '0' && c <= '9';
            n = n * 10 + (c - '0');
        }
        if (digits) next = std::max(next, n + 1);
    }
    return next;
}

int seaTransition(const std::string& from, bool hadModule, const std::string& to) {
    if (!seaModule(to)) return 1;
    return !hadModule || !seaModule(from) ? 3 : 2;
}

bool replayEnds(double s, int f, int c, bool* restart) {
    *restart = false;
    if (s > 0 && c < f + s + 4) {
        *restart = true;
        return true;
    }
    return s < 0 && (4 - f > s || f <= 4);
}

tvcameramonitor::tvcameramonitor(RearMirror* mirror) : Task(kPriority, "tvcameramonitor"), mirror_(mirror) {}

tvcameramonitor::~tvcameramonitor() {
    if (mirror_ && mirror_->monitor == this) mirror_->monitor = nullptr;
}

void tvcameramonitor::run() {
    MonitorLink& L = monitorLink();
    L.frameStarts();
    RearMirror& mirror = rearMirror();
    _Viewer* viewer = theViewer;
    _Vehicle* vehicle = viewer ? viewer->liveVehicle() : nullptr;
    const bool playing = L.recordingMode() < 2;
    const bool single = L.networkRole() == 0;

    // 1. The end of a replay.
    if (L.recordingMode() > 1) {
        bool restart;
        if (replayEnds(L.replaySpeed(), L.replayFrame(), L.replayFrames(), &restart)) {
            L.setReplaySpeed(0.0);
            if (restart) L.requestRestart();
        }
    }

    // 3. The cockpit view's width. It changes every frame a key is held:
    // the settings file gets it when the settings are flushed (the end of
    // the session, the program's end).
    if (viewer && viewer->outside_mode == 0) {
        double& x = storedXPyramid();
        if (x < 0) x = readIniDouble("EFFECTS", "xpyramid", 1.6, kMonitorSettingsFile);
        const double step = kPyramidRate * L.frameLength();
        if (held(VVK_CAM_NEAR)) {
            x = std::max(x - step, kNarrowest);
            writeIniDoubleLater("EFFECTS", "xpyramid", x, kMonitorSettingsFile);
        }
        if (held(VVK_CAM_FAR)) {
            x = std::min(x + step, kWidest);
            writeIniDoubleLater("EFFECTS", "xpyramid", x, kMonitorSettingsFile);
        }
    }

    // 4. Headlights: with Ctrl the high beams, alone on and off.
    if (vehicle) {
        vehicle->headlampMode =
            nextHeadlightMode(vehicle->headlampMode, held(VVK_BEAMS), held(VVK_CARV_ACCEL2));
    }

    // 5 and 6. Selling and buying.
    if (held(VVK_SELL) && playing) L.sellCargo();
    L.setBuyRequested(held(VVK_BUY) ? 1 : 0);

    // 7. The status screen.
    if (held(VVK_MCOMP) && single && playing) {
        L.scorePanelOn = L.statePanelOn = L.helpPanelOn = 0;
        L.toggleStatusScreen();
    }

    // 8. The road map, not on a network game's "MTB" world.
    if (held(VVK_MAP) && playing && (single || L.networkWorldKind() != 2)) {
        L.mapMode = L.mapMode == 2 ? 0 : L.mapMode == 1 ? 2 : 1;
        L.scorePanelOn = L.statePanelOn = L.helpPanelOn = 0;
    }

    // 10 to 12. Score, state and help panels.
    if (held(VVK_SCORE) && (single || L.networkWorldKind() == 2) && playing) {
        if (L.scorePanelOn) {
            L.scorePanelOn = 0;
            L.closingPanel();
        } else {
            L.openingPanel();
            if (!single) L.buildRaceResults();
            L.scorePanelOn = 1;
            L.statePanelOn = L.helpPanelOn = 0;
        }
    }
    if (held(VVK_STATE) && single && playing) {
        if (L.statePanelOn) {
            L.statePanelOn = 0;
            L.closingPanel();
        } else {
            L.openingPanel();
            L.showStatePanel();
        }
    }
    if (held(VVK_HELP) && playing) {
        if (L.helpPanelOn) {
            L.helpPanelOn = 0;
            L.closingPanel();
        } else {
            L.openingPanel();
            L.scorePanelOn = L.statePanelOn = 0;
            L.helpPanelOn = 1;
        }
    }

    // 13. The interior mirror.
    if (held(VVK_TV) && mirror.liveVehicle()) mirror.interiorMirror = !mirror.interiorMirror;

    // 14. Quick save and load.
    if (playing && single) {
        if (held(VVK_QSAVE)) L.quickSave();
        if (held(VVK_QLOAD)) L.quickLoad();
    }

    // 15. A photo in every frame the action is held.
    if (held(VVK_TV_NEXT_CAR) && mirror.liveVehicle()) takePhoto(mirror);

    // 16. The radio screen.
    if (held(VVK_TV_BACK) && single && playing) L.openRadioScreen();

    // 17. Uncoupling.
    int trailer = 0;
    if (held(VVK_ATTACH_SEMITRAILER) && vehicle && vehicle->kind() == 1) {
        auto* tractor = static_cast<_VEH_Tractor*>(vehicle);
        if (tractor->coupledSemiTrailer())
            tractor->couplingState = 1;
        else
            trailer = 1;
    }
    L.setTrailerRequested(trailer);

    // 18. The pager.
    if (held(VVK_PAGER_NEXT)) L.pagerNext();

    // 19. Engine hints on the banner.
    if (_Car_V* model = vehicle ? vehicle->physicalModel() : nullptr) {
        if (held(VVK_START_ENGINE) && model->tech[TS_FUEL].value() <= 0)
            L.showScreenMessage(kNoFuelMessage, kHintBanner);
        // Space both starts and stops the engine, so a person may stop it
        // unawares; one who then presses the accelerator and goes nowhere
        // is told why, whatever other hint the line shows (a loading
        // point's offer among them). A stopping engine drives nothing
        // either; an empty tank has its own hint.
        const bool driving = model->engineState == kMonitorEngineRunning || model->engineState == kEngineStarting;
        const bool goingNowhere = !driving && held(VVK_CARV_ACCEL) && model->tech[TS_FUEL].value() > 0;
        if (goingNowhere || (L.bannerType() != kHintBanner && model->engineState == 0))
            L.showScreenMessage(kEngineOffMessage, kHintBanner);
    }

    // 20. The other players' vehicles, through the whole minute's second.
    if (L.ownerIsWorldRoom() && static_cast<long>(L.gameTime()) % kServicePeriod == 0)
        L.serviceOtherPlayers(vehicle);

    // 21. The wreck.
    if (vehicle && vehicle->damageLevel() > kWreckDamage) L.playMovie(kWreckMovie, 2);

    // 22. The service station.
    if (L.atServiceMark) {
        L.atServiceMark = 0;
    } else if (L.serviceScreenShown()) {
        L.closeServiceScreen();
        L.statePanelOn = 0;
    }

    // 23. The state panel's time-out.
    if (L.statePanelOn && L.gameClockMs() - L.statePanelTime > kStatePanelMs) L.statePanelOn = 0;

    // 24. The sea.
    const void* module = L.cameraModule();
    if (module != lastCameraModule && L.hasSeaTask()) {
        const std::string from = lastCameraModule ? L.moduleName(lastCameraModule) : "";
        const int first = lastCameraModule ? 0 : 1;
        switch (seaTransition(from, lastCameraModule != nullptr, L.moduleName(module))) {
            case 1:
                L.seaDisable(first);
                break;
            case 3:
                L.seaMaterials(module);
                L.seaEnable(first);
                break;
            default:
                L.seaMaterials(module);
                break;
        }
        lastCameraModule = module;
    }

    // 25. The weather record for recordings and guests.
    if (L.recordingMode() == 1 || L.networkRole() == 1) {
        uint8_t record[kWeatherRecordSize];
        packWeatherRecord(L.weatherHour(), L.weatherDayPhase(), L.weatherPreset(), record);
        L.sendGameRecord(kWeatherRecordId, record, kWeatherRecordSize);
    }

    // 26. The world view.
    readXPyramid(viewerLink().worldView());
    L.refreshWorldView();

    // 27. The sea's sound.
    if (L.seaSoundLevel > 0.01f && L.hasSeaSound())
        L.playSeaSound(L.seaSoundLevel * (0.5f * L.lightLevel() + 0.4f));
    L.seaSoundLevel *= kSeaFade;

    // 28. The height band.
    if (vehicle) L.setHeightFactor(heightFactor(vehicle->getM().row[3].z));

    // 29. Two frames after a room switch.
    if (roomSwitchFrame >= 0 && roomSwitchFrame + 2 == L.frameNumber()) {
        if (L.loaderBusy() && !L.finishLoad(kLoaderTimeout))
            errlog("\ntvcameramonitor: the module loader did not finish in 30 s");
        roomSwitchFrame = -1;
        L.setWeatherState(0, 1.0f);
        const std::string m = L.moduleName(module);
        if (m == "aa" || m == "db") {
            L.setMountains(1);
            L.setWeatherState(m == "db" ? 5 : 6, 0.0f);
        } else {
            if (m == "da" || m == "ab") L.setWeatherState(7, 0.0f);
            L.setMountains(0);
        }
    }

    // 30.
    L.frameEnds();
    activate(1);
}
