// Wiper blade, fixed and running drops, drying.
#include "effects/wipers.h"

#include <algorithm>
#include <cmath>

#include "platform/crt.h"
#include "render/mask.h"
#include "render/node.h"
#include "render/surface.h"
#include "render/texture.h"

namespace {

// A drop drawn without refraction: grey, half transparent.
constexpr uint16_t kGreyDrop = 0x8888;
// Above this speed no fixed drops gather and two running drops start a frame.
constexpr double kFastSpeed = 20.0;
// The blade's line runs between these angles behind the blade's angle at its
// inner and outer radius.
constexpr double kInnerLag = 0.24434609111111114;
constexpr double kOuterLag = 0.078539815;
constexpr int kDryingFrames = 5;
// However long a frame was, no more drops than this start in it.
constexpr double kMostDropsAFrame = 1000;

// Shared by all wipers and drops: a drop reads the speed from whichever wipers task published
// last.
double vehicleSpeedNow = 0;
int glassDrawMode = 0;

// An empty range gives 0, which also avoids a modulo by zero.
int randomBelow(int n) {
    return n > 0 ? platform::crtRand() % n : 0;
}

// The whole drops due once more than one is: taken out of the accumulator.
int takeDue(double& due) {
    if (!(due > 1)) return 0;
    // The cap is applied before the cast, since a double too large for int has no defined
    // conversion. A due of 2.7 starts 2 drops and leaves 0.7; anything above the cap waits for
    // later frames.
    const int n = static_cast<int>(std::min(due, kMostDropsAFrame));
    due -= n;
    return n;
}

}  // namespace

double publishedVehicleSpeed() {
    return vehicleSpeedNow;
}

void setGlassDrawMode(int mode) {
    glassDrawMode = mode;
}

bool glassDrawDirect() {
    return glassDrawMode == 1;
}

wipers::wipers(NetSystemBase* world_, int priority, qvNode* wiper_, qvNode* wiperSpace_, qvNode* wiper1_,
               qvNode* wiper1Space_, qvNode* wiper2_, qvNode* wiper2Space_)
    : Task(priority, "wipers"),
      world(world_),
      wiper(wiper_),
      wiperSpace(wiperSpace_),
      wiper1(wiper1_),
      wiper1Space(wiper1Space_),
      wiper2(wiper2_),
      wiper2Space(wiper2Space_) {
    if (world) world->taskManager().add(this);
}

wipers::~wipers() {
    // The drops' chain outlives this head word: they must neither reach the
    // layer nor mend the head word when they go.
    for (ListItem* item = runningDrops; item; item = item->next) {
        RunningDrop* drop = listed<RunningDrop>(item);
        drop->owner = nullptr;
        drop->begin = nullptr;
    }
}

// swept is 0 during the upward stroke, so a key press then is ignored. From the top of the stroke
// on it is 1 again and a press is taken, without changing the blade's direction.
void wipers::start() {
    if (!swept) return;
    swept = 0;
    glassFlags |= kGlassWiping;
}

void wipers::startDrying() {
    // Repeated calls while drying or dry must not restart the count, or the fade would never
    // finish.
    if (glassFlags & (kGlassDrying | kGlassDry)) return;
    dryingCount = kDryingRuns;
    glassFlags |= kGlassDrying;
}

void wipers::makeDrop(int x, int y, const Mask* mask) {
    Surface* layer = dropLayer.get();
    if (!layer || !mask || !mask->loaded()) return;
    if (x < 0 || y < 0 || x >= layer->width() || y >= layer->height()) return;
    if (glassDrawDirect()) {
        layer->setPixelAlpha(x, y, *mask);
    } else if (layer->bytesPerPixel() == 2 && layer->hasPixels()) {
        *reinterpret_cast<uint16_t*>(layer->at(x, y)) = kGreyDrop;
    }
}

// Hands back the angle before the move, so that run can erase exactly the arc covered in this
// frame. With a rest angle of 0, one stroke takes 1.5708 / 2.35619, about 0.67 seconds.
void wipers::moveBlade(double dt, double& previous) {
    previous = wiperAngle;
    // Without the wiping flag the blade halts where it is, and swept lets the next start through.
    if (!(glassFlags & kGlassWiping)) {
        swept = 1;
        return;
    }
    if (wiperReturning) {
        wiperAngle -= dt * kBladeSpeed;
        if (wiperAngle < restAngle) {
            wiperAngle = restAngle;
            wiperReturning = 0;
        }
    } else {
        wiperAngle += dt * kBladeSpeed;
        if (wiperAngle > kRestTop) {
            wiperAngle = kRestTop;
            swept = 1;
            wiperReturning = 1;
        }
    }
}

void wipers::eraseSweep(double from, double to) {
    Surface& layer = *dropLayer;
    const double step = to >= from ? kSweepStep : -kSweepStep;
    double a = from;
    // At most one line per step of the sweep, so a huge frame step cannot
    // spin here.
    const int steps = static_cast<int>(std::ceil(std::fabs(to - from) / kSweepStep));
    // A frame of 0.03 s turns the blade by 0.0707 radians and draws 23 lines; the last may pass
    // the end angle by less than one step.
    for (int i = 0; i < steps; ++i) {
        a += step;
        // Angle 0 points straight up from the pivot and y grows downwards, hence the minus before
        // the cosine.
        const int x0 = static_cast<int>(pivotX + innerRadius * std::sin(a - kInnerLag));
        const int y0 = static_cast<int>(pivotY - innerRadius * std::cos(a - kInnerLag));
        const int x1 = static_cast<int>(pivotX + outerRadius * std::sin(a - kOuterLag));
        const int y1 = static_cast<int>(pivotY - outerRadius * std::cos(a - kOuterLag));
        // Pixel 0 is a fully transparent texel: the blade wipes the drops off.
        layer.drawLine(x0, y0, x1, y1, 0, true);
    }
}

void wipers::dry() {
    if (dryingCount > 0) {
        glassFlags &= ~kGlassDry;
        Surface& layer = *dropLayer;
        const int frame = world ? world->taskManager().frameCounter() : 0;
        // Only every fifth frame fades, so 100 runs in successive frames give 20 steps, more than
        // the 15 that the largest top nibble needs. Without a world the frame stays 0 and each run
        // fades.
        if (layer.bytesPerPixel() == 2 && layer.hasPixels() && frame % kDryingFrames == 0) {
            for (int y = 0; y < layer.height(); ++y) {
                auto* row = reinterpret_cast<uint16_t*>(layer.at(0, y));
                for (int x = 0; x < layer.width(); ++x) {
                    // Lowers the top four bits, the opacity, by one and leaves the colour: 0x8888
                    // becomes 0x7888. The test keeps a zero opacity from wrapping round to full.
                    if (row[x] & 0xf000) row[x] = static_cast<uint16_t>(row[x] - 0x1000);
                }
            }
        }
        --dryingCount;
    }
    // Tested again after the decrement, so the run that uses up the count also marks the glass
    // dry.
    if (dryingCount <= 0) {
        glassFlags &= ~(kGlassDrying | kGlassWet);
        glassFlags |= kGlassDry;
    }
}

void wipers::run() {
    const double dt = world ? world->frameStep : 0;
    double previous = wiperAngle;
    moveBlade(dt, previous);
    // dry and eraseSweep use dropLayer unchecked and rely on this return. The blade has already
    // moved by then, so it works without any drop layer.
    if (!fixedMask || !runningMask || !dropLayer || !dropTexture) return;
    vehicleSpeedNow = vehicleSpeed;
    const bool raining = (glassFlags & kGlassRaining) && (glassFlags & kGlassWet);
    const int width = dropLayer->width(), height = dropLayer->height();
    if (raining) {
        // Fixed drops thin out with speed and running drops increase: at speed 10 the factors are
        // 0.5 and 1.5, and at 20 they are 0 and 2. Above 20 the running drops no longer depend on
        // dt or dropRate.
        fixedDue += vehicleSpeed > kFastSpeed ? 0 : dt * dropRate * (1 - vehicleSpeed * 0.05);
        for (int i = takeDue(fixedDue); i > 0; --i) {
            const int x = randomBelow(width);
            const int y = randomBelow(height);
            makeDrop(x, y, fixedMask);
        }
        runningDue += vehicleSpeed > kFastSpeed ? 2 : dt * dropRate * (1 + vehicleSpeed * 0.05);
        for (int i = takeDue(runningDue); i > 0; --i) {
            const int x = randomBelow(width);
            const int y = randomBelow(height);
            (new RunningDrop(this, x, y))->activateDirect(1);
        }
    }
    if (glassFlags & kGlassDrying) dry();
    // The sweep comes last so that it also wipes off drops placed earlier in this run.
    if ((glassFlags & kGlassWiping) && wiper) eraseSweep(previous, wiperAngle);
}

// The owner must not be null here, as its list head is used at once; it can become null later,
// when the wipers are destroyed.
RunningDrop::RunningDrop(wipers* owner_, int x_, int y_)
    : Task(kPriority, "drop"), SelfListItem(&owner_->runningDrops), owner(owner_), x(x_), y(y_) {
    if (owner->world) owner->world->taskManager().add(this);
}

void RunningDrop::run() {
    if (!owner || !owner->dropLayer) {
        releaseLater(1);
        return;
    }
    const Surface& layer = *owner->dropLayer;
    const int width = layer.width(), height = layer.height();
    if (width <= 0 || height <= 0) {
        releaseLater(1);
        return;
    }
    const double dt = owner->world ? owner->world->frameStep : 0;
    const int dy = static_cast<int>(std::clamp(dt * 50, 0.0, static_cast<double>(height)));
    const int r = platform::crtRand() % 8 - 4;
    // Drops are pushed away from the middle column, harder towards the sides, with a jitter of -4
    // to 3. At three quarters of the width and speed 20 the push is 0.25 * 20 * 0.9 = 4.5 pixels.
    const double drift = (static_cast<double>(x) / width - 0.5) * publishedVehicleSpeed() * 0.9 + r;
    const int dx =
        static_cast<int>(std::clamp(drift, -static_cast<double>(width), static_cast<double>(width)));
    // Marks at one third, two thirds and the end of the step draw a trail; makeDrop skips those
    // outside the layer.
    owner->makeDrop(x + dx / 3, y + dy / 3, owner->runningMask);
    owner->makeDrop(x + 2 * dx / 3, y + 2 * dy / 3, owner->runningMask);
    owner->makeDrop(x + dx, y + dy, owner->runningMask);
    x += dx;
    y += dy;
    if (y < height && 0 < x && x < width) {
        activate(1);
    } else {
        releaseLater(1);
    }
}
