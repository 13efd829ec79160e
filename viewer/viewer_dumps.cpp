// The violation overlay and the state dumps into the warning log.
#include "viewer/viewer_dumps.h"

#include <cstdarg>
#include <cstdio>

#include "moving/moving_item.h"
#include "moving/moving_item_list.h"
#include "physics/fatal_report.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/viewer.h"
#include "viewer/viewer_link.h"
#include "viewer/viewer_settings.h"

namespace {

// Draws short diagnostic notices over the world view and writes vehicles and moving bodies as text
// to the warning log. The full dumps first check that a viewer and a room exist, then open the
// log, walk the linked list of bodies and close the log again. Small helpers format matrices,
// vectors and names so that the dumps share one layout. dumpWorldState is handed to the fatal
// reporter as a callback, and it ends by running the moving-item dump as well.
constexpr int kTextX = 120;
constexpr int kViolationY = 120, kVehiclesY = 140, kRoadY = 160;
constexpr int kViolationColour = 4, kNoticeColour = 5;

// The attribute makes the compiler check the arguments against the format. It sits on a separate
// declaration because GCC rejects it after the parameter list of a definition.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Adds no line break, so the formats carry their own leading "\n". One call writes at most 511
// characters.
void print(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    warnPrint(text);
}

// The caller's format must take three floating-point values; it labels and prints row 0. Rows 1 to
// 3 follow on their own lines, the last being the position.
void rows(const char* first, const qvMatrix& M) {
    print(first, M.row[0].x, M.row[0].y, M.row[0].z);
    for (int r = 1; r < 4; ++r) print("\n     %10f %10f %10f ", M.row[r].x, M.row[r].y, M.row[r].z);
}

void vector(const char* format, const qvVector& v) {
    print(format, v.x, v.y, v.z);
}

// Returns an empty string for a null node or a null name, since passing null to %s is undefined.
const char* dumpNameOf(const qvNode* n) {
    return n && n->getName() ? n->getName() : "";
}

const char* itemName(_MovingItem* item) {
    const char* n = item->name();
    return n ? n : "";
}

// The dumps read theViewer->cam_M and the room's clock, so they need both.
bool worldReady() {
    return theViewer && viewerLink().hasRoom();
}

void bodyLines(_MovingItem* item) {
    print("\n   iVy=%f", rotate(item->V, item->getInvM()).y);
    vector("\n   V=%10f %10f %10f ", item->V);
    vector("\n   iW=%10f %10f %10f ", item->iW);
}

}  // namespace

// The range is tested before the table is indexed; kind 2 gives "WrongCrossing :", kinds 0 and 7
// give "".
const char* violationLabel(int kind) {
    static const char* const labels[] = {"",
                                         "WrongSideDriving :",
                                         "WrongCrossing :",
                                         "WrongMovingBack :",
                                         "WrongParking :",
                                         "WrongCrossingCentralLine :",
                                         "RoadHog :"};
    return kind >= 1 && kind <= 6 ? labels[kind] : "";
}

// The table order must follow the mode values 0 to 5. Each text starts with its own line break.
const char* motionModeLine(int mode) {
    static const char* const lines[] = {"\n   VEH_IN_MODE_NOTHING      ", "\n   VEH_IN_MODE_CARV         ",
                                        "\n   VEH_IN_MODE_GEOMCENTER   ", "\n   VEH_IN_MODE_OTHER        ",
                                        "\n   VEH_IN_MODE_CARV_LNK_EXPL", "\n   VEH_IN_MODE_COPTER       "};
    return mode >= 0 && mode <= 5 ? lines[mode] : "\n   VEH_IN_MODE UNNOUN";
}

void dumpViolations() {
    ViewerLink& link = viewerLink();
    if (viewerSettings.showGuilty && theViewer) {
        int kind = 0;
        float value = 0;
        // The order of the tests matters: the vehicle is checked before the link is asked, and
        // kind is read after the link has had the chance to fill it.
        if (_Vehicle* v = theViewer->liveVehicle(); v && link.vehicleViolation(v, kind, value) && kind != 0) {
            char text[96];
            // Kind 4 with a value of 2.5 is drawn as "WrongParking : 2.500000".
            std::snprintf(text, sizeof text, "%s %f", violationLabel(kind), value);
            link.drawText(kTextX, kViolationY, kViolationColour, text);
        }
    }
    // Nothing here lowers traceVeh, so the full dump repeats on each call while it stays above 1.
    if (viewerSettings.traceVeh > 1) {
        dumpVehicles();
        link.drawText(kTextX, kVehiclesY, kNoticeColour, "dumping all vehicles");
    }
    if (viewerSettings.roadTraceLevel > 1)
        link.drawText(kTextX, kRoadY, kNoticeColour, "dumping trace road collsisions");
}

// Writes the present state of the vehicles, unlike dumpWorldState, which writes their stored
// history.
void dumpVehicles() {
    if (!worldReady()) return;
    ViewerLink& w = viewerLink();
    openWarnLog();
    print("\n\n=======================================================");
    print("\nGlobalTIME=%f frame=%d dt=%f", w.gameTime(), w.frameNumber(), w.frameLength());
    rows("\n   Viewer_OM=\n     %10f %10f %10f ", theViewer->cam_M);
    for (_Vehicle* v = firstVehicle(); v; v = nextVehicle(v)) {
        print("\n\nVEHICLE=%s  frame=%d ", itemName(v), v->runCount());
        if (v->isVip()) print("  (VIP)");
        print("\n   room=%s", dumpNameOf(v->getRoom()));
        rows("\n   M=%10f %10f %10f ", v->getM());
        bodyLines(v);
        print("%s", motionModeLine(v->vehinMode));
    }
    closeWarnLog();
}

// Opens and closes the log itself, so a caller must have closed its own session first. The walk
// goes on through each body's listItem.
void dumpMovingItems() {
    if (!worldReady()) return;
    openWarnLog();
    for (_MovingItem* item = firstMovingItem(); item; item = nextMovingItem(item->listItem)) {
        print("\n\nMItem=%s frame=%d ", itemName(item), item->runCount());
        print("\n   room=%s", dumpNameOf(item->getRoom()));
        rows("\n   M=%10f %10f %10f ", item->getM());
        rows("\n   Ml=%10f %10f %10f ", item->prevM);
        bodyLines(item);
    }
    closeWarnLog();
}

void dumpWorldState() {
    if (!worldReady()) return;
    ViewerLink& w = viewerLink();
    openWarnLog();
    print("\n\nGlobalTIME=%f frame=%d", w.gameTime(), w.frameNumber());
    rows("\n   Viewer_OM=\n     %10f %10f %10f ", theViewer->cam_M);
    for (_Vehicle* v = firstVehicle(); v; v = nextVehicle(v)) {
        print("\n\nVEHICLE=%s ", itemName(v));
        if (v->isVip()) print("  (VIP)");
        // Samples are printed in index order, with the index padded to three digits: 7 appears as
        // 007.
        for (int i = 0; i < kVehicleHistorySize; ++i) {
            VehicleHistorySample s;
            v->historySample(i, s);
            print("\n%03d frame=%d time=%f", i, s.frame, s.time);
            print("\n   room=%s", s.roomName);
            rows("\n   M=%10f %10f %10f ", s.matrix);
            rows("\n   in.main=\n     %10f %10f %10f ", s.modelMatrix);
            vector("\n   V=%10f %10f %10f ", s.velocity);
            vector("\n   iW=%10f %10f %10f ", s.angularVelocity);
            vector("\n   N4=%10f %10f %10f ", s.groundNormal);
            print("\n   iVy=%f", s.forwardSpeed);
            print("%s", motionModeLine(s.motionMode));
        }
    }
    // Closed before the next call because dumpMovingItems opens the log again.
    closeWarnLog();
    dumpMovingItems();
}

void installWorldStateDump() {
    setWorldStateDump(&dumpWorldState);
}
