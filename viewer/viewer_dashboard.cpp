// The viewer's instruments and its dynamics trace.
#include "viewer/viewer_dashboard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "physics/fatal_report.h"
#include "physics/node_helpers.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_motion.h"
#include "viewer/viewer.h"
#include "viewer/viewer_link.h"
#include "viewer/viewer_settings.h"

namespace {

// Turns the state of the attached vehicle into instrument readings, moves the cockpit needles with
// them, and writes a per-frame text trace to the warning log. The readings are first gathered into
// one DashboardValues, from the physical model if the vehicle has one and otherwise from its
// recorded readouts. They then go either to the needle nodes of the cockpit or through the viewer
// link to the cab panel. The trace takes a separate path: it reads the vehicle and the link
// directly, and the switches in viewerSettings choose its groups of lines.
constexpr float kLowFuel = 0.1f;
// Degrees per radian, for the trace's angle line: 0.5 prints as 28.6479.
constexpr double kDegrees = 57.295780490442965;
constexpr int kReplaceAbsolute = 0;

// The turn is rebuilt from the rest matrix on each call, so errors do not add up from frame to
// frame. A fraction of 0.5 with a sweep of 2 turns the needle by 1 from rest. A null space is
// skipped.
void needle(qvNode* space, float fraction, float sweep, const qvMatrix& rest) {
    if (space) ReplaceSpace(space, kReplaceAbsolute, multiplyMatrix(rotationY(fraction * sweep), rest));
}

// The format must hold exactly one floating-point conversion. Text beyond 95 characters is cut
// off.
void line(const char* format, double a) {
    char text[96];
    std::snprintf(text, sizeof text, format, a);
    warnPrintLine(text);
}

// Separate from line() because an int passed for a floating-point conversion, or the reverse, is
// undefined behaviour in printf-style calls.
void count(const char* format, int n) {
    char text[96];
    std::snprintf(text, sizeof text, format, n);
    warnPrintLine(text);
}

}  // namespace

DashboardValues dashboardValues(_Vehicle* vehicle) {
    DashboardValues d;
    if (!vehicle) return d;
    // One factor serves both distance and speed: with kmph off, a speed of 100 is shown as 60.68.
    const float unit = viewerSettings.kmph ? 1.0f : kMilesPerKilometre;
    _Car_V* model = vehicle->physicalModel();
    if (model) {
        // The cast drops the fraction: an odometer of 1234567 gives 1234 with kmph on.
        d.odometer = static_cast<int>(model->odometer * 0.001f * unit);
        d.gear = model->shownGear;
        d.revolutions = model->shownTach;
        d.automatic = model->T.autoGear;
        d.engineOn = model->engineState == 2 ? 1 : 0;
        d.fuel = model->tech[TS_FUEL].state();
        // The comparison is strict, so 0.09 sets the flag and a level equal to the limit does not.
        d.lowFuel = d.fuel < kLowFuel ? 1 : 0;
        // Hanging from its helicopter the vehicle shows the helicopter's
        // speed; exploded, its body's.
        if (vehicle->helicopter)
            d.speed = length(vehicle->helicopter->velocity());
        else if (model->blockedFlag)
            d.speed = length(vehicle->V);
        else
            d.speed = std::fabs(model->shownVel);
    } else {
        // A copy driven by its record (a replay's truck, another station's)
        // shows the record's readouts.
        d.speed = vehicle->speed;
        // This branch leaves odometer, digits and automatic at their defaults, so such a vehicle
        // shows a mileage of 0 and an automatic gearbox.
        d.gear = vehicle->readouts.gear;
        d.revolutions = vehicle->readouts.engineSpeed;
        d.engineOn = vehicle->readouts.engineState == 2 ? 1 : 0;
        d.fuel = vehicle->readouts.fuel;
        d.lowFuel = d.fuel < kLowFuel ? 1 : 0;
    }
    // Scaled here once for all the speed sources above; the odometer already had its factor
    // applied.
    d.speed *= unit;
    // Dropping the last digit first makes the lowest drum show tens: 1234 leaves 123, and the
    // digits become 0 0 1 2 3.
    int rest = d.odometer / 10;
    for (int i = kOdometerDigits - 1; i >= 0; --i) {
        d.digits[i] = rest % 10;
        rest /= 10;
    }
    return d;
}

void updateGauges(_Viewer& w, const DashboardValues& d) {
    if (w.outside_mode == 0) {
        // A full-scale value of 0 rests the needle instead of dividing by zero, and readings past
        // the scale stop at its end: 250 on a 200 scale gives 1. The absolute value lets reversing
        // raise the needle too.
        const float speed = w.speed_max > 0 ? std::min(1.0f, std::fabs(d.speed) / w.speed_max) : 0.0f;
        const float revs = w.tach_max > 0 ? std::min(1.0f, d.revolutions / w.tach_max) : 0.0f;
        needle(w.tach_space, revs, w.tach_arc, w.tach_M);
        needle(w.speed_space, speed, w.speed_arc, w.speed_M);
        needle(w.fuel_space, d.fuel, w.fuel_arc, w.fuel_M);
    } else if (viewerLink().cabPanelNode()) {
        viewerLink().showCabGauges(d);
    }
}

// Both parameters are ignored. Without a live vehicle the defaults apply, which means speed 0 and
// fuel 1.
void _Viewer::updateDashboard(int /*x*/, int /*y*/) {
    updateGauges(*this, dashboardValues(liveVehicle()));
}

// The vehicle must not be null, while its physical model may be; the model's lines are then left
// out or print zeros.
void writeDynamicsTrace(_Viewer& /*w*/, _Vehicle* v) {
    const ViewerSettings& s = viewerSettings;
    ViewerLink& link = viewerLink();
    const double T = link.gameTime();
    const double dt = link.frameLength();
    const int frame = link.frameNumber();
    const bool even = frame % 2 == 0;
    char text[256];
    if (s.prnDynamics || s.prnJoy) {
        line("\ntime %6.3f", T);
        // Frame parity decides which column gets the frame length, the other printing 0. Frame 7
        // with 0.02 s prints dt0 0.000 and dt1 0.020.
        line("  dt0 %6.3f", even ? dt : 0.0);
        line("  dt1 %6.3f", even ? 0.0 : dt);
    }
    // The link is asked for statistics just when they will be printed; otherwise the object keeps
    // its zeros.
    const FrameStatistics stats = s.prnTimeStatistics ? link.frameStatistics() : FrameStatistics();
    if (s.prnTimeStatistics) {
        line("\ntime %6.3f", T);
        line("  dt %6.3f", stats.frameTime);
        line("  dt0 %6.3f", even ? dt * 1000 : 0.0);
        line("  dt1 %6.3f", even ? 0.0 : dt * 1000);
    }
    _Car_V* m = v->physicalModel();
    // World velocity turned into the vehicle's own axes, where y is the forward speed.
    const qvVector iV = rotate(v->V, v->getInvM());
    if (s.prnDynamics) {
        warnPrintLine(v->collisionFlags ? "  Col 1 ------------------------" : "  Col 0");
        // The physical model keeps no shock record, so the line always
        // reports none.
        warnPrintLine("  Shock 0");
        line("  steering %5.3f", m ? m->cmd.steer : 0.0f);
    }
    if (s.prnDynamics || s.prnJoy) {
        line("  iVy  %8.4f", iV.y);
        int off[4] = {};
        // The test of m inside the loop condition leaves all four flags at 0 when there is no
        // model.
        for (int i = 0; m && i < 4; ++i) off[i] = m->shownWheelOff[i];
        std::snprintf(text, sizeof text, "  air %d %d %d %d   ", off[0], off[1], off[2], off[3]);
        warnPrintLine(text);
    }
    if (s.prnDynamics && m) {
        std::snprintf(text, sizeof text, "  gear %d", m->shownGear);
        warnPrintLine(text);
        line("  throttle %5.3f", m->cmd.throttle);
        line("  braking %5.3f", m->cmd.brake);
        line("  tach %5.2f ", m->shownTach);
        std::snprintf(text, sizeof text, "  h %6.4f %6.4f %6.4f %6.4f ", m->shownSuspExt[0],
                      m->shownSuspExt[1], m->shownSuspExt[2], m->shownSuspExt[3]);
        warnPrintLine(text);
        std::snprintf(text, sizeof text, "  uze %d %d %d %d ", m->shownWheelSliding[0],
                      m->shownWheelSliding[1], m->shownWheelSliding[2], m->shownWheelSliding[3]);
        warnPrintLine(text);
        const qvVector& a = m->shownAcceleration;
        std::snprintf(text, sizeof text, "  carv_iA  %8.4f %8.4f %8.4f", a.x, a.y, a.z);
        warnPrintLine(text);
        std::snprintf(text, sizeof text, "  iV  %8.4f %8.4f %8.4f", iV.x, iV.y, iV.z);
        warnPrintLine(text);
        std::snprintf(text, sizeof text, "  iW  %8.4f %8.4f %8.4f", v->iW.x, v->iW.y, v->iW.z);
        warnPrintLine(text);
        // No part of the vehicle keeps these six values; the line keeps its
        // place in the trace with zeros.
        std::snprintf(text, sizeof text, "  toDarimA %8.4f %8.4f %8.4f %8.4f %8.4f %8.4f", 0.0, 0.0, 0.0, 0.0,
                      0.0, 0.0);
        warnPrintLine(text);
        warnPrintLine(m->blockedFlag ? "  CarExpl  1 --------------------" : "  CarExpl  0");
        const qvMatrix& M = v->getM();
        std::snprintf(text, sizeof text, "  M.v[3] %8.4f %8.4f %8.4f", M.row[3].x, M.row[3].y, M.row[3].z);
        warnPrintLine(text);
        double x, y, z, a0, b0, c0;
        matrixToPosAngles(M, x, y, z, a0, b0, c0);
        std::snprintf(text, sizeof text, "  M.angles %8.4f %8.4f %8.4f", a0 * kDegrees, b0 * kDegrees,
                      c0 * kDegrees);
        warnPrintLine(text);
    }
    if (s.prnTimeStatistics) {
        count("  mi_show_num %d", stats.movingShown);
        line("  mi_show_time  %6.3f", stats.movingShowTime);
        count("  veh_runnum %d", stats.vehicleRuns);
        line("  veh_runtime  %6.3f", stats.vehicleRunTime);
        line("  total_col_time %6.3f ", stats.collisionTime);
        line("  veh_carv_run_time  %6.3f", stats.carRunTime);
        count("  total_veh_carv_run_num %d", stats.carRuns);
        line("  veh_copter_run_time  %6.3f", stats.copterRunTime);
        count("  total_veh_copter_run_num %d", stats.copterRuns);
        line("  CarV_get_ground_time %6.3f", stats.groundTime);
        count("  CarV_get_ground_num %d", stats.groundQueries);
    }
}
