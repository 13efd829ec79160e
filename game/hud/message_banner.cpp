// The message banner.
#include "game/hud/message_banner.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "game/app/checked_message.h"
#include "game/front_end/game_screen.h"
#include "game/hud/dashboard_board.h"
#include "game/hud/hud_link.h"
#include "game/hud/pager.h"
#include "render/font.h"
#include "render/mask.h"
#include "render/texture.h"

namespace {

// Shows one message or picture at a time, with 0 as the type for an idle banner. Callers go
// through the free functions, which reach the latest banner by this pointer and do nothing without
// one. show() decides whether a new message may replace the current one, step() ends the timed
// types by the world clock, and draw() picks the layout by type. Drawing also changes state, since
// a zone message is dropped once it has been drawn.
MessageBanner* theBanner = nullptr;

constexpr double kPictureShownMs = 3000.0;
constexpr double kTextShownMs = 4000.0;
constexpr int kBannerNoClip = 4096;
constexpr int kBannerTextColour = 0;
// The result picture stands this much below the screen's middle; the event
// pictures this far down.
constexpr int kResultDrop = 20;
constexpr int kEventTop = 50;
// Text lines: the first this far below the background's top, then this
// apart.
constexpr int kFirstLine = 20;
constexpr int kLineStep = 10;
constexpr int kPlayerWonFlag = 0x1000;

// With centred set, x is the middle of the number: a text 30 wide at x 100 starts at 85.
void number(ViewSurface& s, const Font* font, int x, int y, int value, bool centred = false) {
    if (!font) return;
    char t[16];
    std::snprintf(t, sizeof t, "%d", value);
    if (centred) x -= font->textWidth(t) / 2;
    s.drawTextClipped(*font, x, y, kBannerNoClip, kBannerTextColour, t);
}

void line(ViewSurface& s, const Font* font, int x, int y, int width, const char* t) {
    if (font && t && *t) s.drawTextClipped(*font, x, y, width, kBannerTextColour, t);
}

// The centre line of an event picture's number by the picture.
int eventNumberY(int picture) {
    // The order of the tests matters: 16 must be caught before the range up to 19. Pictures 12 to
    // 15 and 17 to 19 thus get 431, and those above 20 get -1, which draws no number.
    if (picture < 9 || picture == 20) return 148;
    if (picture <= 11) return 157;
    if (picture == 16) return 261;
    if (picture <= 19) return 431;
    return -1;
}

}  // namespace

MessageBanner::MessageBanner() : Task(kBannerPriority, "mess") {
    theBanner = this;
}

MessageBanner::~MessageBanner() {
    // An older banner destroyed after a newer one was made must not clear the newer one's pointer.
    if (theBanner == this) theBanner = nullptr;
}

void MessageBanner::start(TaskManager& manager) {
    manager.add(this);
    activate(1);
}

void MessageBanner::loadResources() {
    background_ = findTexture((std::string(pictureFolder()) + "\\MessTop.txr").c_str());
}

// Only the pointers are kept, so the resources must outlive their use here. A null font falls back
// to the pager's or the menu's when drawing.
void MessageBanner::setResources(const Texture* background, const Font* textFont, const Font* numberFont) {
    background_ = background;
    textFont_ = textFont;
    numberFont_ = numberFont;
}

// Returns 1 when the message is taken. A result gives way to nothing until its time is up. Below
// kBannerZone a lower number wins: with 6 showing, 3 replaces it, but an equal or higher type is
// refused. Types from kBannerZone up replace anything except a result. A null text leaves the
// stored one as it was.
int MessageBanner::show(int type, const char* text) {
    if (type_ == kBannerResult) return 0;
    if (type_ != 0 && type >= type_ && type < kBannerZone) return 0;
    if (text) text_ = text;
    type_ = type;
    shownAt_ = hudLink().worldClock() * 1000.0;
    return 1;
}

void MessageBanner::run() {
    step(hudLink().worldClock(), runCount());
    activate(1);
}

void MessageBanner::step(double clock, int runs) {
    const double now = clock * 1000.0;
    // Until the second run the start time is moved along with the clock, so a message set before
    // the task got going still has its full time.
    if (runs < 2) shownAt_ = now;
    switch (type_) {
        case kBannerResult:
        case kBannerEvent:
            if (now - shownAt_ > kPictureShownMs) type_ = 0;
            break;
        case 3:
        case 4:
        case 6:
        case 7:
        case kBannerZone:
        case kBannerSimulation:
            if (now - shownAt_ > kTextShownMs) type_ = 0;
            break;
        // Types not listed, such as 1 and 2, have no time limit and stay until another message
        // replaces them.
        default:
            break;
    }
}

void MessageBanner::draw(ViewSurface& s) {
    if (type_ == 0) return;
    if (type_ == kBannerResult) return drawResult(s);
    if (type_ == kBannerEvent) return drawEvent(s);
    drawLines(s);
}

void MessageBanner::drawResult(ViewSurface& s) {
    // Value 0 picks mess4; value 1 picks mess1 unless the player's won flag is set; everything
    // else gets mess2.
    const char* name = value1_ == 0                                                   ? "mess4.msk"
                       : value1_ == 1 && !(hudLink().player().flags & kPlayerWonFlag) ? "mess1.msk"
                                                                                      : "mess2.msk";
    Mask* picture = findMask(hudPicturePath(name).c_str());
    if (!picture) return;
    // The applause sounds only on the banner task's third frame.
    if (runCount() == 2) hudLink().playSound("ovationSound", 1.0f, 1.0f, false);
    const int x = s.width() - picture->width();
    const int y = (s.height() - picture->height()) / 2 + kResultDrop;
    s.drawMaskAt(x, y, *picture);
    const Font* font = numberFont_ ? numberFont_ : pagerFont();
    if (value1_ < 1) {
        number(s, font, x + 209, y + 173, value2_);
        number(s, font, x + 172, y + 236, amounts_[0]);
        number(s, font, x + 172, y + 215, amounts_[1]);
        // The last row is the difference of the two above: amounts of 500 and 200 show 300.
        number(s, font, x + 172, y + 299, amounts_[0] - amounts_[1]);
    } else {
        // One value feeds two figures: 12345 shows 45 here and 2 in the row below the driver's
        // name.
        number(s, font, x + 165, y + 269, value2_ % 100);
        line(s, font, x + 129, y + 294, kBannerNoClip, hudLink().driverName());
        number(s, font, x + 165, y + 319, value2_ / 6000);
    }
}

void MessageBanner::drawEvent(ViewSurface& s) {
    char name[32];
    std::snprintf(name, sizeof name, "mess%d.msk", value1_);
    Mask* picture = findMask(hudPicturePath(name).c_str());
    if (!picture) return;
    const int x = s.width() - picture->width();
    s.drawMaskAt(x, kEventTop, *picture);
    const Font* font = numberFont_ ? numberFont_ : pagerFont();
    // The number is centred on the picture, and a negative height means that this picture has
    // none.
    if (const int y = eventNumberY(value1_); y >= 0)
        number(s, font, x + picture->width() / 2, y, value2_, true);
    int limit = 0, speed = 0;
    switch (value1_) {
        case 14:
            if (font)
                line(s, font, x + (picture->width() - font->textWidth(text_.c_str())) / 2, 160, kBannerNoClip,
                     text_.c_str());
            break;
        case 10:
            // Fills both figures, which start at 0, before they are drawn.
            hudLink().speedCameraFigures(limit, speed);
            number(s, font, x + 82, 272, limit);
            number(s, font, x + 82, 318, speed);
            break;
        case 16:
            hudLink().speedCameraFigures(limit, speed);
            number(s, font, x + 137, 142, limit);
            number(s, font, x + 137, 158, speed);
            break;
        case 15:
            line(s, font, x + 45, 227, 190, text_.c_str());
            break;
        default:
            break;
    }
}

void MessageBanner::drawLines(ViewSurface& s) {
    std::string lines[2];
    int count = 1;
    switch (type_) {
        case 1:
            lines[0] = messageText(7) ? messageText(7) : "";
            break;
        case 2:
            lines[0] = messageText(8) ? messageText(8) : "";
            hudLink().announceStation();
            break;
        case 3:
            lines[0] = formatGameMessage(3, {value1_, value2_});
            break;
        case 4:
            // Type 4 shows the background without any text.
            count = 0;
            break;
        case 6:
            lines[0] = messageText(4) ? messageText(4) : "";
            lines[1] = messageText(5) ? messageText(5) : "";
            count = 2;
            break;
        case 7:
            lines[0] = formatGameMessage(6, {value1_});
            break;
        default:
            lines[0] = text_;
            break;
    }
    const Area area = textArea(s.width(), s.height());
    const int top = area.top;
    if (background_) s.drawTextureAt(area.left, top, *background_);
    const Font* font = textFont_ ? textFont_ : menuFonts().menu.get();
    for (int i = 0; i < count && font; ++i) {
        const int w = font->textWidth(lines[i].c_str());
        // Lines are centred on the screen, each by its own width, at 20 and 30 below the
        // background's top.
        line(s, font, (s.width() - w) / 2, top + kFirstLine + i * kLineStep, kBannerNoClip, lines[i].c_str());
    }
    // A zone message lasts for one draw, so it has to be shown again every frame to stay up.
    if (type_ == kBannerZone) type_ = 0;
}

// Centred across and flush with the bottom: a 400 by 60 background on 800 by 600 gives left 200,
// top 540. Without a background the area has no size.
MessageBanner::Area MessageBanner::textArea(int screenWidth, int screenHeight) const {
    const int bw = background_ ? background_->width() : 0;
    const int bh = background_ ? background_->height() : 0;
    const int left = (screenWidth - bw) / 2, top = screenHeight - bh;
    return {left, top, left + bw, top + bh};
}

MessageBanner* currentBanner() {
    return theBanner;
}

void showScreenMessage(int type, const char* text, int value1, int value2) {
    // The values are set only when the message was taken, so a refused one cannot change the
    // numbers of the message on screen.
    if (theBanner && theBanner->show(type, text)) theBanner->setValues(value1, value2);
}

void showEventBanner(int value1, double value2, const char* text) {
    // The fraction is cut before the clamp, so 12.9 is passed on as 12.
    showScreenMessage(kBannerEvent, text, value1, clampReadout(std::trunc(value2)));
}

int bannerType() {
    // 0 stands for both no banner and an idle one.
    return theBanner ? theBanner->type() : 0;
}
