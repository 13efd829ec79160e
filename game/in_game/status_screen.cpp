// The status screen.
#include "game/in_game/status_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ai/rules/order_info.h"
#include "ai/rules/player_accessors.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_company.h"
#include "ai/world/player_list.h"
#include "ai/world/world_walkers.h"
#include "engine/button.h"
#include "engine/list_box.h"
#include "engine/sys_appl.h"
#include "engine/view_surface.h"
#include "game/app/screen_utilities.h"
#include "game/app/still_picture.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/page_widgets.h"
#include "game/front_end/screen_factories.h"
#include "game/hud/dashboard_board.h"
#include "game/hud/hud_colours.h"
#include "game/hud/hud_panels.h"
#include "game/hud/pager.h"
#include "game/hud/picture_set.h"
#include "game/in_game/over_game_screen.h"
#include "game/in_game/talk_screen.h"
#include "game/in_game/vehicle_takeover.h"
#include "game/session/game_session.h"
#include "game/world/game_world.h"
#include "physics/car_tech.h"
#include "platform/window_messages.h"
#include "render/font.h"
#include "render/mask.h"
#include "render/texture.h"

namespace {

// Controls, relative to the screen's group at the in-game origin.
constexpr int kChangeX = 186, kChangeY = 774;
constexpr int kFireX = 85, kFireY = 774;
constexpr int kStatusListX = 20, kStatusListY = 537, kStatusListHeight = 201;
// Figures: x absolute, y below the in-game origin's y. The texts' colours
// are palette colours of the screen; the bars take theirs from the HUD's
// colour table, as the state panel's do, so that the cash stands out on
// its bar in the text colour of the same number.
constexpr int kCapitalX = 208, kOrdersX = 292, kFiguresY = 496;
// The cash bar grows rightwards from kBarLeft and the rest bar leftwards from kBarRight, within a
// span of 172 pixels.
constexpr int kBarLeft = 32, kBarRight = 204, kBarTop = 479, kBarBottom = 498;
constexpr int kCashTextX = 35, kRestTextGap = 5;
constexpr int kFirstRowY = 545, kRowBarLeft = 89, kRowBarHeight = 18;
constexpr int kEarningsX = 163, kStatusNameX = 228;
constexpr int kStatusLogoX = 31, kStatusLogoY = 420;
constexpr int kStatusPhotoX = 33, kStatusPhotoY = 761;
constexpr int kStatusTextColour = 4;
constexpr int kStatusCashColour = 5;
constexpr int kRestColour = 6;
// Passed as the clip width where a text is to be drawn whole; it is far wider than these short
// figures and names.
constexpr int kStatusNoClip = 4096;
// The selected employee's photo: mirrored left to right and halved.
constexpr int kEmployeePhotoFlags = kCopyMirrorHorizontal | kCopyHalve;

StatusLink defaultStatusLink;
// Not owned. While it is null, statusLink() answers with the default link.
StatusLink* installedStatusLink = nullptr;

const Font* statusScreenFont() {
    return menuFonts().menu.get();
}

// A missing font or a null or empty text draws nothing, so callers need not test for either.
void statusText(ViewSurface& s, const Font* font, int x, int y, int colour, const char* t) {
    if (font && t && *t) s.drawTextClipped(*font, x, y, kStatusNoClip, colour, t);
}

void fill(ViewSurface& s, int x0, int y0, int x1, int y1, int colour) {
    // Bounds in reverse order are skipped, while equal ones still go to the surface: a speed bar
    // of length 0 is passed on as x0 equal to x1.
    if (x1 >= x0) s.fillRectOpaque({x0, y0, x1, y1}, hudColour(colour));
}

// The money figures' colour where they stand on their white and orange
// bars, on which the screens' grey is lost: the world colour tables keep
// entry 223 black.
constexpr int kStatusFigureOnBarColour = 223;

// A figure at x over a bar covering [barLeft, barRight]: the part over the
// bar dark, the rest in `colour`. Each colour is drawn whole and the other
// over it clipped on the right, so a figure across the bar's end changes
// colour there.
void figureOverBar(ViewSurface& s, const Font& font, int x, int y, int colour, const char* t, int barLeft,
                   int barRight) {
    // The text covers x up to, but not including, x + width, while the bar includes both its ends.
    // An empty bar is passed as barRight less than barLeft and lands in the first case, the plain
    // one.
    const int width = font.textWidth(t);
    if (barRight < barLeft || barRight < x || barLeft >= x + width) {
        s.drawTextClipped(font, x, y, kStatusNoClip, colour, t);
    } else if (barLeft <= x) {
        s.drawTextClipped(font, x, y, kStatusNoClip, colour, t);
        // The +1 counts the bar's last pixel. With a bar from 32 to 82 and the text at 35, the
        // first 48 pixels turn dark and the rest keeps `colour`.
        s.drawTextClipped(font, x, y, barRight + 1 - x, kStatusFigureOnBarColour, t);
    } else {
        s.drawTextClipped(font, x, y, kStatusNoClip, kStatusFigureOnBarColour, t);
        // The text starts left of the bar here, so the part before it is repainted in `colour`.
        // With the text at 149 and the bar starting at 164, that is the first 15 pixels.
        s.drawTextClipped(font, x, y, barLeft - x, colour, t);
    }
}

std::string dollars(double value) {
    char t[32];
    // A dollar sign, the longest int and the terminator fit easily in 32 characters. A negative
    // amount has its sign after the dollar: $-5.
    std::snprintf(t, sizeof t, "$%d", clampReadout(value));
    return t;
}

StatusScreen* openStatus() {
    // Null when no status screen is built or the registered screen is of another type; the callers
    // test for it.
    return dynamic_cast<StatusScreen*>(inGameScreen(kScreenStatus));
}

}  // namespace

// Refuses the models from the start of the tractors up to, but not including, the start of the
// semi-trailers. If those starts were 40 and 60, 39 and 60 would pass and 40 to 59 would not.
bool statusModelMayChange(int techIndex) {
    return techIndex < vehicleClassStart[1 + kClassTractors] ||
           techIndex >= vehicleClassStart[1 + kClassSemiTrailers];
}

// The change is an exchange between two vehicles, so both models must qualify and neither driver
// may be racing.
bool statusChangeAllowed(const GetPlayerData& player, const GetPlayerData& driver) {
    return statusModelMayChange(player.truckModel.techIndex) &&
           statusModelMayChange(driver.truckModel.techIndex) && !(player.flags & kStatusRacingFlag) &&
           !(driver.flags & kStatusRacingFlag);
}

// ---- the default link

PlayerId StatusLink::currentPlayer() {
    GameLink* link = gameLink();
    const PlayerId p = link ? link->currentPlayerId() : noPlayer();
    // An id without a record becomes noPlayer, so the screen has a single value to test for "no
    // player".
    return findPlayerRecord(p) ? p : noPlayer();
}

void StatusLink::employees(PlayerId company, std::vector<PlayerId>& out) {
    if (!findPlayerRecord(company)) return;
    // Appends to `out` without clearing it, so callers pass an empty vector. The order is that of
    // the company's employee chain, which ends at noPlayer.
    for (PlayerId e = firstEmployee(company); !(e == noPlayer()); e = nextEmployee(company)) out.push_back(e);
}

// The driver's shown name, as the list shows it and the commands find it.
std::string StatusLink::playerName(PlayerId player) {
    const AI_Player* record = findPlayerRecord(player);
    return record ? record->driverName : std::string();
}

bool StatusLink::playerData(PlayerId player, GetPlayerData& out) {
    // On false `out` is left untouched, so callers must check the result before reading it.
    if (!findPlayerRecord(player)) return false;
    getPlayerData(player, out);
    return true;
}

double StatusLink::playerMoney(PlayerId player) {
    return findPlayerRecord(player) ? getPlayerMoney(player) : 0.0;
}

int StatusLink::orderCount(PlayerId player) {
    if (!findPlayerRecord(player)) return 0;
    int n = 0;
    // Counts by asking for order 0, 1, 2 and so on until a call fails or returns an order not
    // marked valid. With valid orders at 0 and 1 and none at 2, the answer is 2.
    for (OrderInfo order; getOrderInfo(player, n, order) == 0 && order.valid;) ++n;
    return n;
}

int StatusLink::releaseEmployee(PlayerId company, PlayerId employee) {
    // The leading :: selects the free function; without it the name would find this method, which
    // takes two arguments.
    return ::releaseEmployee(company, employee, 0);
}

bool StatusLink::takeOver(PlayerId player, PlayerId driver) {
    return takeOverDriverVehicle(player, driver);
}

Mask* StatusLink::logoIcon(int logo) {
    return ::logoIcon(logo);
}

void installStatusLink(StatusLink* link) {
    installedStatusLink = link;
}

StatusLink& statusLink() {
    // Looked up at each call, so a link installed while the screen exists is used from the next
    // draw or command on.
    return installedStatusLink ? *installedStatusLink : defaultStatusLink;
}

// ---- the screen

StatusScreen::StatusScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelNoPicture, menuFonts().menu.get()) {
    setCursor(newMenuCursor());
    // The portraits of this screen and of the talk screens.
    findPictureSet();
    const std::string background = std::string(pictureFolder()) + "\\BackMy.txr";
    auto group = makeGroup(kPanelTexture, background.c_str());
    auto change = makeTextureButton("chan", kStatusTakeOver);
    placeControl(*change, kChangeX, kChangeY);
    // The group takes ownership and is itself handed to the panel below. change_, fire_ and list_
    // are plain pointers that stay valid as long as the panel keeps the group.
    change_ = group->addChild(std::move(change));
    auto fire = makeTextureButton("fire", kStatusFire);
    placeControl(*fire, kFireX, kFireY);
    fire_ = group->addChild(std::move(fire));
    list_ = group->addChild(makeNameList(kStatusList, kStatusListX, kStatusListY, kStatusListHeight, 0));
    if (ScrollBar* bar = list_->scrollBar()) setSliderPictures(*bar, "mup", "mdown");
    // Sized after the last child is in, so that the group covers both buttons and the list.
    group->fitToContent();
    const PanelPlacements& origin = session().panels;
    placeControl(*group, origin.a, origin.shared);
    panel.addChild(std::move(group));
}

// Rebuilds the list from the present staff at each opening. The texts are driver names, and these
// are also the key by which the rows and commands find the employee again.
void StatusScreen::activate() {
    openOverGame(*this);
    StatusLink& link = statusLink();
    list_->clear();
    std::vector<PlayerId> staff;
    link.employees(link.currentPlayer(), staff);
    for (PlayerId e : staff) list_->addString(link.playerName(e).c_str());
    // The index is remembered, not the driver: if the staff changed meanwhile, the same row may
    // hold another name.
    list_->select(rememberedIndex_);
    // No portrait counts as copied now, so the next draw of a selected driver fills the photo slot
    // again.
    shownImage_ = -1;
}

void StatusScreen::execute() {
    // The order is the layering: the still picture at the back, then the panel with its controls,
    // then the figures over both.
    drawStillPicture();
    GameScreen::execute();
    if (ViewSurface* s = surface()) drawFigures(*s);
}

void StatusScreen::drawFigures(ViewSurface& s) {
    // Noted at each draw, so the selection survives however the screen is closed.
    rememberedIndex_ = list_->selectedIndex();
    selectedName_ = hasSelection(*list_) ? list_->selectedText() : "";
    StatusLink& link = statusLink();
    const PlayerId player = link.currentPlayer();
    GetPlayerData d;
    if (player == noPlayer() || !link.playerData(player, d)) {
        // Without a player nothing can be exchanged. This return comes before updateChangeButton,
        // so the button has to be disabled here.
        change_->disabled = 1;
        return;
    }
    const int y = session().panels.shared;
    char t[32];
    statusText(s, statusScreenFont(), kCapitalX, y + kFiguresY, kStatusTextColour, dollars(d.capital).c_str());
    std::snprintf(t, sizeof t, "%d", link.orderCount(player));
    statusText(s, statusScreenFont(), kOrdersX, y + kFiguresY, kStatusTextColour, t);
    drawMoney(s, y, d, link.playerMoney(player));
    drawRows(s, y);
    // The logo is drawn only with the flag set and an icon found for its number; otherwise the
    // place stays as the background has it.
    if (d.flags & kStatusLogoFlag)
        if (Mask* logo = link.logoIcon(d.logo)) s.drawMaskAt(kStatusLogoX, y + kStatusLogoY, *logo);
    updateChangeButton(player, d);
    drawSelectedPhoto(s, y);
}

void StatusScreen::drawMoney(ViewSurface& s, int y, const GetPlayerData& d, double cash) {
    // Both bars share the virtual capital's scale; without one there are no
    // bars, only the figures.
    const int cashBar = panelBarLength(cash, d.virtualCapital, kStatusMoneyBar);
    const int restBar = panelBarLength(d.capital - cash, d.virtualCapital, kStatusMoneyBar);
    if (cashBar > 0) fill(s, kBarLeft, y + kBarTop, kBarLeft + cashBar, y + kBarBottom, kStatusCashColour);
    if (restBar > 0) fill(s, kBarRight - restBar, y + kBarTop, kBarRight, y + kBarBottom, kRestColour);
    const Font* font = pagerFont();
    if (!font) return;
    const std::string money = dollars(cash);
    // Without a bar this is kBarLeft - 1, which figureOverBar takes as no bar, and the whole
    // figure keeps its colour. The rest uses kBarRight + 1 as its left end for the same purpose.
    const int cashRight = cashBar > 0 ? kBarLeft + cashBar : kBarLeft - 1;
    figureOverBar(s, *font, kCashTextX, y + kFiguresY, kStatusCashColour, money.c_str(), kBarLeft, cashRight);
    const std::string rest = dollars(d.capital - cash);
    const int restLeft = restBar > 0 ? kBarRight - restBar : kBarRight + 1;
    // Right-aligned: the text ends 5 pixels before the bar's right end, so its start moves left as
    // the amount gets longer. A text 50 pixels wide starts at 204 - 5 - 50 = 149.
    figureOverBar(s, *font, kBarRight - kRestTextGap - font->textWidth(rest.c_str()), y + kFiguresY,
                  kStatusCashColour, rest.c_str(), restLeft, kBarRight);
}

void StatusScreen::drawRows(ViewSurface& s, int y) {
    StatusLink& link = statusLink();
    std::vector<PlayerId> staff;
    link.employees(link.currentPlayer(), staff);
    const int top = list_->firstVisibleIndex();
    // Draws the visible rows alone, starting at the list's scroll position. The second condition
    // ends the loop early when fewer names than rows are left.
    for (int row = 0; row < kStatusRows && top + row < list_->count(); ++row) {
        const std::string& name = list_->itemText(top + row);
        const int rowY = y + kFirstRowY + kStatusRowPitch * row;
        // The figures follow the simulation: a driver no longer employed
        // keeps only the name.
        GetPlayerData e;
        bool known = false;
        // List rows carry just a name, so the employee is looked up by it among the present staff.
        // Of two with the same name, the first in the company's order supplies the figures.
        for (PlayerId id : staff)
            if (link.playerName(id) == name) {
                known = link.playerData(id, e);
                break;
            }
        if (known) {
            // NaN is tested apart because std::clamp passes it through, and converting it to int
            // below would be undefined. Other values outside 0 to 1 are held at the ends, so the
            // bar stays between 0 and kStatusSpeedBar.
            const double ratio = std::isnan(e.speed) ? 0.0 : std::clamp(e.speed, 0.0, 1.0);
            const int bar = static_cast<int>(kStatusSpeedBar * ratio);
            fill(s, kRowBarLeft, rowY, kRowBarLeft + bar, rowY + kRowBarHeight, kStatusCashColour);
            statusText(s, statusScreenFont(), kEarningsX, rowY + kRowBarHeight, kStatusTextColour,
                 dollars(e.employerAccount).c_str());
        }
        statusText(s, statusScreenFont(), kStatusNameX, rowY + kRowBarHeight, kStatusTextColour, name.c_str());
    }
}

void StatusScreen::updateChangeButton(PlayerId player, const GetPlayerData& d) {
    (void)player;
    // Disabled first, so each early return below leaves it so. The state is worked out anew at
    // every draw and follows a race or a change of vehicle without any event.
    change_->disabled = 1;
    const PlayerId driver = selectedEmployee();
    GetPlayerData e;
    if (driver == noPlayer() || !statusLink().playerData(driver, e)) return;
    if (statusChangeAllowed(d, e)) change_->disabled = 0;
}

void StatusScreen::drawSelectedPhoto(ViewSurface& s, int y) {
    const PlayerId driver = selectedEmployee();
    GetPlayerData e;
    if (driver == noPlayer() || !statusLink().playerData(driver, e)) return;
    // The slot is copied again only when another face is to show.
    if (e.image != shownImage_) {
        copyPhotoToSlot(driverPhoto(e.image), kEmployeePhotoSlot, kEmployeePhotoFlags);
        shownImage_ = e.image;
    }
    // A null here means the slot holds no picture; the frame is then drawn without a photo and
    // nothing else changes.
    if (Texture* photo = filledPhotoSlot(kEmployeePhotoSlot)) s.drawTextureAt(kStatusPhotoX, y + kStatusPhotoY, *photo);
}

// Turns the selected name back into an id by asking the simulation again each time. A driver who
// has left since the list was filled gives noPlayer, and the photo, the change button and both
// commands then do nothing for that row.
PlayerId StatusScreen::selectedEmployee() {
    if (!hasSelection(*list_)) return noPlayer();
    StatusLink& link = statusLink();
    std::vector<PlayerId> staff;
    link.employees(link.currentPlayer(), staff);
    const std::string name = list_->selectedText();
    for (PlayerId e : staff)
        if (link.playerName(e) == name) return e;
    return noPlayer();
}

int StatusScreen::filterEvent(const InputEvent& event) {
    // Consumes the key with 1, so neither the base screen nor its controls see it; other events go
    // to the base class.
    if (event.message == platform::kWmKeyDown &&
        (event.key == platform::kVkF4 || event.key == platform::kVkEscape)) {
        leaveScreenToWorld(*this);
        return 1;
    }
    return GameScreen::filterEvent(event);
}

void StatusScreen::onScreenCommand(int id) {
    if (id != kStatusTakeOver && id != kStatusFire) return;
    const PlayerId driver = selectedEmployee();
    if (driver == noPlayer()) return;
    StatusLink& link = statusLink();
    const PlayerId player = link.currentPlayer();
    if (id == kStatusFire) {
        // Copied before the release, because the name is still needed afterwards to find the row
        // to remove.
        const std::string name = list_->selectedText();
        link.releaseEmployee(player, driver);
        list_->removeString(name.c_str());
        // The selection may now fall on another driver or none, so the portrait is fetched again
        // at the next draw.
        shownImage_ = -1;
        return;
    }
    // A refused take-over leaves the screen open with its selection; only a successful one goes
    // back to the world.
    if (link.takeOver(player, driver)) leaveScreenToWorld(*this);
}

GameScreen* makeStatusScreen(qvView* parent, const SurfaceRect& rect, int kind) {
    (void)kind;
    return new StatusScreen(parent, rect);
}

void registerStatusScreen() {
    registerInGameScreen(kScreenStatus, makeStatusScreen);
}

// One call both opens and closes. A shown service screen blocks the opening, but an open status
// screen can still be closed.
void toggleStatusScreen(bool serviceScreenShown) {
    StatusScreen* status = openStatus();
    if (!status) return;
    if (status->isOpen()) {
        leaveScreenToWorld(*status);
    } else if (!serviceScreenShown) {
        status->activate();
    }
}

// Closes the screen directly and makes the world room the active view, if there is one; when the
// screen is not open, the active view is left alone.
void closeStatusScreenForPanel() {
    StatusScreen* status = openStatus();
    if (!status || !status->isOpen()) return;
    status->close();
    qvSysAppl* app = application();
    if (GameWorld* room = gameWorld(); app && room) app->setActiveView(room);
}
