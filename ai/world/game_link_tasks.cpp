// Module switches, screen message and banners through the game link.
#include "ai/world/game_link_tasks.h"

#include "ai/world/ai_cycle.h"
#include "ai/world/game_link.h"
#include "ai/world/message_format.h"
#include "ai/world/message_tables.h"
#include "ai/world/trace_buffer.h"

namespace {

// Passes the simulation's requests to the installed game link and does nothing visible without
// one. Two values persist between calls: the last screen message, and the penalty total that
// builds up until a banner shows it. The conditional switches combine the link's time and light
// with a draw from the world generator.
std::string screenMessage;
double penalty = 0.0;

constexpr double kDayStartHour = 8.0;
constexpr double kDayEndHour = 21.0;
constexpr double kLowLight = 0.2;
constexpr uint32_t kDrawRange = 1000000;

// The probability is scaled to the draw's range, so 0.25 gives a threshold of 250000 out of
// 1000000. Each call advances the world generator, so adding or removing one shifts the draws that
// follow.
bool draw(double probability) {
    return worldRandom()(kDrawRange) < probability * kDrawRange;
}

}  // namespace

void aiLoadProgressTick() {
    GameLink* link = gameLink();
    if (!link) return;
    for (int i = 0; i < 3; ++i) link->advanceLoadingScreen();
}

void updateSwitch(char const* moduleName, char const* switchName, int v) {
    TraceScope trace("updateSwitch(char const * moduleName, char const * switchName, int v)");
    if (!moduleName || !*moduleName || !switchName || !*switchName) return;
    if (GameLink* link = gameLink()) link->setModuleSwitch(moduleName, switchName, v);
}

void displayScreenMessage(char const* message) {
    TraceScope trace("displayScreenMessage(char const * message)");
    // Stored before the link is looked up, so screenMessageText returns the new text even without
    // a link; null is kept as an empty text.
    screenMessage = message ? message : "";
    if (GameLink* link = gameLink()) link->showScreenMessage(kScreenMessageType, screenMessage.c_str(), 0, 0);
}

void pagerMessage(const char* key) {
    if (GameLink* link = gameLink()) link->pagerPrint(findMessage(key));
}

void pagerMessageWith(const char* key, double value) {
    // The formatted text is a temporary that lives only until pagerPrint returns.
    if (GameLink* link = gameLink()) link->pagerPrint(formatMessage(findMessage(key), value).c_str());
}

const std::string& screenMessageText() {
    return screenMessage;
}

void addToPenaltyTotal(double amount) {
    penalty += amount;
}
double penaltyTotal() {
    return penalty;
}

void eventBanner(int xEventId, char* message) {
    TraceScope trace("eventBanner(int xEventId, char * message)");
    if (GameLink* link = gameLink()) link->showEventBanner(xEventId, penalty, message);
    // Cleared even when no link showed the banner, so an amount is not carried over to the next
    // event.
    penalty = 0.0;
}

bool worldIsDay() {
    GameLink* link = gameLink();
    if (!link) return false;
    const double hour = link->timeOfDay();
    // Both bounds are exclusive, so 8.0 and 21.0 are not day; the negative hour that stands for no
    // time object is not day either.
    return hour > kDayStartHour && hour < kDayEndHour;
}

bool worldLightIsLow() {
    GameLink* link = gameLink();
    return link && link->lightLevel() < kLowLight;
}

// In each case the draw comes last, so a condition that fails takes no number from the generator.
// Unknown kinds are off.
bool conditionalSwitchOn(int conditionKind, double probability) {
    GameLink* link = gameLink();
    if (!link || !link->usesFullTextures()) return false;
    switch (conditionKind) {
        case kUnconditional:
            return draw(probability);
        case kDayOnly:
            return worldIsDay() && draw(probability);
        case kGoodWeather:
            return worldLightIsLow() && draw(probability);
        case kDayGoodWeather:
            return worldIsDay() && worldLightIsLow() && draw(probability);
        default:
            return false;
    }
}
