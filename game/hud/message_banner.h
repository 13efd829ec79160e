// The message banner at the bottom centre of the screen: short game
// messages (types 1 to 9, message-table texts or a given one) and the
// picture banners of a race result (5) and of world events (10), each for a
// few seconds.
//
// Who may replace what: a race result is never replaced until it clears;
// types 8 to 10 replace any other banner; among 1 to 7 a lower number
// wins. Type 8 is cleared once it has been drawn, so a zone that re-sends it
// every frame keeps it up exactly while the truck stays inside.
#pragma once

#include <string>

#include "engine/task_manager.h"

class Font;
class Texture;
class ViewSurface;

constexpr int kBannerPriority = 11;
// A guest's announcement to the other stations (sent each time it is drawn).
constexpr int kBannerJoined = 2;
constexpr int kBannerResult = 5;
constexpr int kBannerZone = 8;
constexpr int kBannerSimulation = 9;
constexpr int kBannerEvent = 10;

class MessageBanner : public Task {
public:
    MessageBanner();
    ~MessageBanner() override;
    MessageBanner(const MessageBanner&) = delete;
    MessageBanner& operator=(const MessageBanner&) = delete;

    void start(TaskManager& manager);
    // "MessTop.txr" of the display's picture folder.
    void loadResources();
    void setResources(const Texture* background, const Font* textFont, const Font* numberFont);

    // 1 when the banner takes the type (and the text, when given).
    int show(int type, const char* text);
    void setValues(int value1, int value2) {
        value1_ = value1;
        value2_ = value2;
    }
    // The two amounts that came with the race result message.
    void setResultAmounts(int first, int second) {
        amounts_[0] = first;
        amounts_[1] = second;
    }

    void run() override;
    // One frame's clearing at the world clock (s); `runs` is the task's run
    // count (the first two runs stamp the showing time).
    void step(double clockSeconds, int runs);
    void draw(ViewSurface& surface);

    // Where the background of the text banners lies on a screen of that
    // size: left, top, right, bottom (exclusive); empty without a picture.
    struct Area {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    Area textArea(int screenWidth, int screenHeight) const;

    int type() const { return type_; }
    int value1() const { return value1_; }
    int value2() const { return value2_; }
    const std::string& text() const { return text_; }

private:
    void drawResult(ViewSurface& surface);
    void drawEvent(ViewSurface& surface);
    void drawLines(ViewSurface& surface);

    int type_ = 0;
    int value1_ = 0;
    int value2_ = 0;
    int amounts_[2] = {};
    std::string text_;
    double shownAt_ = 0.0;  // ms of the world clock
    const Texture* background_ = nullptr;
    const Font* textFont_ = nullptr;
    const Font* numberFont_ = nullptr;
};

MessageBanner* currentBanner();

// When a banner exists and takes the type, stores the values.
void showScreenMessage(int type, const char* text, int value1, int value2);
// Type 10 with the amount truncated.
void showEventBanner(int value1, double value2, const char* text);
// The shown type, 0 without a banner.
int bannerType();
