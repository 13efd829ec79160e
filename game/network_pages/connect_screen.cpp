// The connection screen.
#include "game/network_pages/connect_screen.h"

#include <string>

#include "engine/button.h"
#include "engine/control_container.h"
#include "engine/control_measures.h"
#include "engine/sys_appl.h"
#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "game/app/force_slots.h"
#include "game/app/station_names.h"
#include "game/app/still_picture.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/screen_factories.h"
#include "game/in_game/result_screen.h"
#include "game/session/game_session.h"
#include "game/world/game_world.h"
#include "vehicles/traffic/start_light.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

// Shows which stations of a network game have joined, with one button to start and one to leave
// for the main menu. The constructor builds the buttons on a textured group, execute draws the
// station rows, and onScreenCommand acts on the buttons. What a button does to the rest of the
// game goes through ConnectLink, whose virtual calls can be replaced by installing another link.
// Positions are offsets from the session's panel origin.
constexpr int kStartX = 56, kStartY = 689;
constexpr int kMainMenuX = 56, kMainMenuY = 729;
constexpr int kFirstRowBelowOrigin = 538;
constexpr int kConnectRowPitch = 13;
constexpr int kConnectNameX = 60, kConnectNameWidth = 67;
constexpr int kStateX = 131;
constexpr int kConnectTextColour = 4;

ConnectLink defaultConnectLink;
ConnectLink* installedConnectLink = nullptr;

// Takes the button over and hands it back, so that it can be made, placed and added in one
// expression.
std::unique_ptr<Button> connectPlaced(std::unique_ptr<Button> b, int x, int y) {
    placeControl(*b, x, y);
    return b;
}

}  // namespace

void ConnectLink::resumeWorld() {
    // Without a world there is nothing to resume, and the call does nothing.
    if (GameWorld* world = gameWorld()) world->activate();
}

void ConnectLink::restartStartLight() {
    if (_Traffic_Light* light = vehicleGameLink().viewerStartLight()) light->restart();
}

void ConnectLink::placeCursor(int x, int y) {
    // restoreCursorPos takes no position, so the wanted one is stored as the saved position first.
    // This overwrites whatever was saved before.
    stillPictureState().savedCursorX = x;
    stillPictureState().savedCursorY = y;
    restoreCursorPos();
}

// The leading :: picks the free function; without it the member would call itself without end.
// showResult below needs it for the same reason.
void ConnectLink::notifyMenuOverGame(int resume) {
    ::notifyMenuOverGame(resume);
}

void ConnectLink::sendToAll(int id, const std::vector<uint8_t>& body) {
    resultLink().sendToAll(id, body);
}

void ConnectLink::showResult(int type) {
    ::showResult(type);
}

void installConnectLink(ConnectLink* link) {
    // The link is borrowed, not owned. Null brings back the default link.
    installedConnectLink = link;
}

ConnectLink& connectLink() {
    return installedConnectLink ? *installedConnectLink : defaultConnectLink;
}

ConnectScreen::ConnectScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelNoPicture, menuFonts().menu.get()) {
    setCursor(newMenuCursor());
    const std::string background = std::string(pictureFolder()) + "\\BackConnect.txr";
    auto group = makeGroup(kControlTexture, background.c_str());
    const PanelPlacements& origin = session().panels;
    group->addChild(
        connectPlaced(makeTextureButton("start", kConnectStart), origin.a + kStartX, origin.shared + kStartY));
    group->addChild(connectPlaced(makeTextureButton("mmenu", kConnectMainMenu), origin.a + kMainMenuX,
                           origin.shared + kMainMenuY));
    placeControl(*group, origin.a, origin.shared);
    // Fitting comes after both buttons are added, since the size is taken from the content.
    group->fitToContent();
    // The panel owns the group from here on, so group must not be used after the move.
    panel.addChild(std::move(group));
}

void ConnectScreen::execute() {
    // The base class runs first, and the rows are drawn after it.
    GameScreen::execute();
    drawStations();
}

void ConnectScreen::drawStations() {
    ViewSurface* s = surface();
    Font* font = menuFonts().menu.get();
    if (!s || !font) return;
    const PanelPlacements& origin = session().panels;
    for (int i = 0; i < stationCount(); ++i) {
        // Rows go down 13 pixels per station: with an origin of 0, station 2 is drawn at 538 + 26
        // = 564.
        const int y = origin.shared + kFirstRowBelowOrigin + kConnectRowPitch * i;
        s->drawTextClipped(*font, origin.a + kConnectNameX, y, kConnectNameWidth, kConnectTextColour, stationName(i));
        const char* state = messageText(stationJoined(i) ? kJoinedMessage : kWaitingMessage);
        // A missing text leaves out the state only; the name is already drawn. The state may use
        // the width left up to the screen's right edge.
        if (state)
            s->drawTextClipped(*font, origin.a + kStateX, y, width() - origin.a - kStateX, kConnectTextColour,
                               state);
    }
}

void ConnectScreen::onScreenCommand(int id) {
    ConnectLink& link = connectLink();
    if (id == kConnectStart) {
        close();
        link.resumeWorld();
        link.restartStartLight();
        link.placeCursor(width() / 2, height() / 2);
        link.notifyMenuOverGame(1);
    } else if (id == kConnectMainMenu) {
        close();
        // The other stations are sent the end of the game before this one shows its own result.
        link.sendToAll(kMessageGameEnd, gameEndRecord(kGameEndToMainMenu));
        link.showResult(kResultNetworkMainMenu);
    }
}

GameScreen* makeConnectScreen(qvView* parent, const SurfaceRect& rect, int kind) {
    (void)kind;
    // The screen is returned as a raw pointer from new, and nothing here keeps hold of it.
    return new ConnectScreen(parent, rect);
}

void registerConnectScreen() {
    registerInGameScreen(kScreenConnect, makeConnectScreen);
}
