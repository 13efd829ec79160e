// What the simulation shows and switches in the game's world: module
// switches, the screen message, the event banners with the running total of
// fines and payments, and the world conditions the conditional switches
// depend on.
#pragma once

#include <string>

// Advances the game's loading screen three steps; called during long loads.
void aiLoadProgressTick();

// Selects child v of a switch node of a loaded module; empty or missing
// names, unloaded modules and unknown nodes are skipped.
void updateSwitch(char const* moduleName, char const* switchName, int v);

void displayScreenMessage(char const* message);
// Puts the text of the message table's entry `key` on the game's pager.
void pagerMessage(const char* key);
// The same text with its number filled in (`formatMessage`).
void pagerMessageWith(const char* key, double value);
// The last text shown as a screen message.
const std::string& screenMessageText();
constexpr int kScreenMessageType = 9;

void addToPenaltyTotal(double amount);
double penaltyTotal();
// Shows the banner with the penalty total and the message (may be null),
// then sets the total back to 0.
void eventBanner(int xEventId, char* message);

// Conditions of the conditional switches.
enum SwitchCondition { kUnconditional = 1, kDayOnly = 2, kGoodWeather = 3, kDayGoodWeather = 4 };
bool worldIsDay();
bool worldLightIsLow();
// Whether a conditional switch of that kind and probability is on now: off
// without full textures; otherwise drawn from the world generator when its
// condition holds.
bool conditionalSwitchOn(int conditionKind, double probability);
