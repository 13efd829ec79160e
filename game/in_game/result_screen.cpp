// The result screen.
#include "game/in_game/result_screen.h"

#include <deque>
#include <string>

#include "engine/button.h"
#include "engine/control_container.h"
#include "engine/control_measures.h"
#include "engine/game_clock.h"
#include "engine/sys_appl.h"
#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "game/app/force_slots.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/popup_screen.h"
#include "game/front_end/screen_factories.h"
#include "game/hud/cab_view.h"
#include "game/hud/hud_overlays.h"
#include "game/hud/hud_panels.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/sound_screen.h"
#include "game/session/game_session.h"
#include "game/world/event_state.h"
#include "game/world/game_world.h"
#include "net/event_packet.h"
#include "net/net_station.h"
#include "net/network_gate.h"
#include "platform/window_messages.h"
#include "render/node.h"
#include "sound/music_player.h"
#include "sound/sound_layer.h"
#include "sound/sound_source.h"
#include "viewer/rear_mirror.h"

namespace {

// The pictures by index.
enum Picture {
    kLoose2 = 0,  // the truck lost; also what the buttons are centred by
    kLoose1,
    kWin,
    kLoose5,
    kWin1,
    kLoose3,
    kWin2,
    kLoose4,
    kPictureCount
};
// The order must follow Picture, since the constructor loads name p into pictures_[p].
constexpr const char* kPictureNames[kPictureCount] = {
    "BackLoose2.txr", "BackLoose1.txr", "BackWin.txr",  "BackLoose5.txr",
    "BackWin1.txr",   "BackLoose3.txr", "BackWin2.txr", "BackLoose4.txr",
};

constexpr int kButtonsX = 589, kButtonsY = 687;
constexpr int kLoseSpacing = 290, kWinSpacing = 145;
constexpr int kScoreTableX = 622, kScoreTableY = 440;
constexpr int kRaceTableY = 470;
constexpr int kWaitTextAboveBottom = 30;
constexpr int kResultTextColour = 4;
constexpr int kResultMusicAudible = 5;
constexpr const char* kWinSound = "youwinSound";
constexpr const char* kLoseSound = "youlostSound";

ResultLink defaultResultLink;
ResultLink* installedResultLink = nullptr;

// These types choose a background and a button row in showResult. Any other type runs through
// networkStep and takes no input.
bool singleResult(int type) {
    return type == kResultLostTruck || type == kResultLostToRival || type == kResultWon ||
           type == kResultLostAfterClip;
}

// The player's own loss, settled without a race ranking: in a network game such a result skips
// buildRaceOutcome, and its restart command leads to the main menu.
bool lostLocally(int type) {
    return type == kResultLostTruck || type == kResultLostAfterClip;
}

int widthOf(const Control* c) {
    return c ? c->right - c->left : 0;
}

// A row group of the buttons in order; the gap is the spacing less the last
// button's width.
std::unique_ptr<ControlContainer> buttonRow(std::initializer_list<std::pair<const char*, int>> buttons,
                                            int spacing, Control** restart) {
    auto group = makeGroup(kPanelNoPicture, nullptr);
    Control* last = nullptr;
    for (const auto& [name, id] : buttons) {
        last = group->addChild(makeTextureButton(name, id), last);
        if (id == kResultCommandRestart) *restart = last;
    }
    // The gap is what remains of the spacing: with 290 and a button 100 wide it is 190.
    group->arrangeRow(spacing - widthOf(last));
    placeControl(*group, kButtonsX, kButtonsY);
    return group;
}

void setEnabled(ControlContainer* group, bool enabled) {
    if (group) group->disabled = enabled ? 0 : 1;
}

// ---- the default link's network side

// The game-state records of the gate's waiting messages, one at a time.
struct WaitingRecord {
    int id = 0;
    // Stays 0 for a record that is empty or too long for the buffer.
    uint8_t firstByte = 0;
    int sender = 0;
};
// One queue for the whole program, kept between calls: records of a message already taken from the
// gate wait here until pollMessage hands them out.
std::deque<WaitingRecord>& waitingRecords() {
    static std::deque<WaitingRecord> records;
    return records;
}

}  // namespace

// ---- the default link

bool ResultLink::networkGame() {
    return ::networkGame();
}

bool ResultLink::host() {
    return gameOptions().networkRole == kRoleHost;
}

int ResultLink::networkWorldKind() {
    return ::networkWorldKind();
}

double ResultLink::now() {
    return gameTime();
}

// Clears the view for the result. showResult has already activated the result screen by then, so
// kScreenResult must stay out of the list or the result would close itself.
void ResultLink::closeGameScreens() {
    if (EscMenu* menu = escMenu(); menu && menu->isOpen()) menu->close();
    // The radio and the talks it opens hold the paused game's picture as
    // the status screen does: a result shown over them closes them too.
    for (int screen : {kScreenSound, kScreenWheel, kScreenSave, kScreenStatus, kScreenService, kScreenConnect,
                       kScreenRadio, kScreenTalk0, kScreenTalk1, kScreenTalk2, kScreenTalk3})
        if (GameScreen* s = inGameScreen(screen); s && s->isOpen()) s->close();
    if (GameWorld* world = gameWorld()) {
        world->deactivate();
        // The world's board and banner are its overlays: they go with its
        // view, or they would stand over the result.
        world->gameFlags &= ~kWorldOverlays;
    }
    rearMirror().hide();
    if (CabView* cab = currentCabView()) cab->deactivate();
}

void ResultLink::stopSounds() {
    soundStopAll();
}

void ResultLink::notifyMenuOverGame(int resume) {
    ::notifyMenuOverGame(resume);
}

bool ResultLink::musicOn() {
    return gameOptions().musicOn != 0;
}

int ResultLink::musicVolume() {
    const SoundScreen* sound = soundScreen();
    return sound ? sound->volumes.music : kVolumeDefault;
}

void ResultLink::stopMusic() {
    stopMusicPlayer();
}

void ResultLink::startMusic() {
    startMusicThread();
}

void ResultLink::playSound(const char* name) {
    // The cast is unchecked, so the name must belong to a SoundSource; when nothing is found the
    // result stays silent.
    if (auto* sound = static_cast<SoundSource*>(findObject(name))) sound->play(1.0f, 1.0f);
}

// Fills the shared race results that drawRaceResults later reads, so it has to run before the
// first table is drawn.
int ResultLink::buildRaceOutcome() {
    buildRaceResults();
    return raceResults().outcome;
}

void ResultLink::drawScoreTable(ViewSurface& surface, int x, int y) {
    drawScoreRows(surface, x, y, 3);
}

void ResultLink::drawRaceResults(ViewSurface& surface, int x, int y) {
    ::drawRaceResults(surface, x, y, raceResults(), menuFonts().menu.get());
}

std::vector<uint8_t> gameEndRecord(uint8_t code) {
    std::vector<uint8_t> record(kGameEndSize, 0);
    record[0] = code;
    return record;
}

void ResultLink::sendToAll(int id, const std::vector<uint8_t>& body) {
    NetStation* station = networkApplication();
    if (!station || !station->networkOn()) return;
    EventPacket packet;
    if (packet.addData(id, body.data(), static_cast<int>(body.size())) < 0) return;
    station->gate().sendAll(packet.bytes(), packet.size());
}

// Turns messages that may hold several records into a stream of single ones. The gate is asked
// only when the queue is empty: a message with two records yields the first now and the second on
// the next call. Returns 0 when nothing is waiting or the network is off.
int ResultLink::pollMessage(int& id, uint8_t& firstByte, int& sender) {
    std::deque<WaitingRecord>& waiting = waitingRecords();
    if (waiting.empty()) {
        NetStation* station = networkApplication();
        if (!station || !station->networkOn()) return 0;
        // Stations coming and going are not the screen's news.
        ByteBuffer message;
        do {
            if (station->gate().receive(&message) != 0) return 0;
        } while (message.kind != ByteBuffer::kMessage);
        EventPacket packet;
        packet.assign(message.data.data(), message.length);
        WaitingRecord none;
        none.sender = message.player;
        for (packet.rewind(); packet.recordType() == EventPacket::kRecord; packet.next()) {
            WaitingRecord record;
            record.sender = message.player;
            uint8_t body[kNextRoundSize] = {};
            int n = 0;
            // Longer records are not the screen's; their ids still count.
            const int r = packet.readData(&record.id, body, &n, sizeof body);
            if (r != EventPacket::kRecord && r != EventPacket::kTooLong) continue;
            record.firstByte = r == EventPacket::kRecord && n > 0 ? body[0] : 0;
            waiting.push_back(record);
        }
        // A message counts even when it holds no data record.
        if (waiting.empty()) waiting.push_back(none);
    }
    // The queue is never empty here, because a message without records has added its placeholder.
    const WaitingRecord record = waiting.front();
    waiting.pop_front();
    id = record.id;
    firstByte = record.firstByte;
    sender = record.sender;
    return 1;
}

int ResultLink::hostStation() {
    NetStation* station = networkApplication();
    return station ? station->hostId : 0;
}

// An installed hook takes over completely; the world's request flag is the fallback.
void ResultLink::quitToMainMenu() {
    if (gameHooks().quitToMainMenu)
        gameHooks().quitToMainMenu();
    else if (GameWorld* world = gameWorld())
        world->quitToMainMenuRequest = 1;
}

void ResultLink::quitProgram() {
    if (qvSysAppl* app = application()) app->quitFlag = 1;
}

void ResultLink::restartGame() {
    GameWorld* world = gameWorld();
    if (!world) return;
    world->closeHistory();
    world->restartRequest = 1;
    world->activate();
    world->gameFlags |= kWorldOverlays;
}

void ResultLink::resumeWorld() {
    GameWorld* world = gameWorld();
    if (!world) return;
    world->activate();
    world->gameFlags |= kWorldOverlays;
}

void ResultLink::requestRestart() {
    if (GameWorld* world = gameWorld()) world->restartRequest = 1;
}

void ResultLink::clearTruckLost() {
    ::clearTruckLost();
}

void ResultLink::showCabView() {
    if (CabView* cab = currentCabView()) cab->activate();
    rearMirror().show();
}

// Keeps the bare pointer without taking ownership: the link must outlive its use, and null brings
// back the default.
void installResultLink(ResultLink* link) {
    installedResultLink = link;
}

ResultLink& resultLink() {
    return installedResultLink ? *installedResultLink : defaultResultLink;
}

// ---- the screen

ResultScreen::ResultScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelNoPicture, menuFonts().menu.get()) {
    setCursor(newMenuCursor());
    for (int p = 0; p < kPictureCount; ++p)
        pictures_[p] = findTexture((std::string(pictureFolder()) + "\\" + kPictureNames[p]).c_str());
    background_ = pictures_[kLoose2];

    auto outer = makeGroup(kPanelNoPicture, nullptr);
    int w = 0, h = 0;
    textureSizeOf(pictures_[kLoose2], w, h);
    // The group covers the centred kLoose2 picture, whichever background is shown later. A picture
    // 1280 wide on a screen 1024 wide gives left = -128, the same shift that drawBackground uses.
    outer->left = (width() - w) / 2;
    outer->top = (height() - h) / 2;
    outer->right = outer->left + w;
    outer->bottom = outer->top + h;
    lose_ = outer->addChild(buttonRow({{"o_main", kResultCommandMainMenu}, {"o_rest", kResultCommandRestart}},
                                      kLoseSpacing, &loseRestart_));
    win_ = outer->addChild(buttonRow({{"ow_main", kResultCommandMainMenu},
                                      {"ow_cont", kResultCommandContinue},
                                      {"ow_rest", kResultCommandRestart}},
                                     kWinSpacing, &winRestart_));
    // The panel now owns the group; lose_, win_ and the restart pointers last only as long as it
    // does.
    outer_ = panel.addChild(std::move(outer));
}

// Opens the screen, then settles the outcome. The type picks background and buttons, activate
// comes before the rest of the game is closed and silenced, and shownAt_ starts the timeouts that
// networkStep measures. An out-of-range type is only logged.
void ResultScreen::showResult(int type) {
    ResultLink& link = resultLink();
    if (type < 0 || type >= kResultTypes) {
        warning("result type out of range", type);
        return;
    }
    switch (type) {
        case kResultLostTruck:
            background_ = pictures_[kLoose2];
            break;
        case kResultLostToRival:
            background_ = pictures_[kLoose1];
            break;
        case kResultWon:
            background_ = pictures_[kWin];
            break;
        case kResultLostAfterClip:
            background_ = pictures_[kLoose5];
            break;
        // The remaining types have no picture of their own here; a decided race picks one further
        // down.
        default:
            break;
    }
    if (singleResult(type)) {
        const bool won = type == kResultWon;
        // Both rows sit at the same place, so exactly one may be enabled.
        setEnabled(lose_, !won);
        setEnabled(win_, won);
        outer_->setFocus(won ? win_ : lose_);
    }
    type_ = type;
    applyButtonTemplates(*outer_);
    lose_->setFocus(loseRestart_);
    win_->setFocus(winRestart_);
    activate();

    link.closeGameScreens();
    link.stopSounds();
    link.notifyMenuOverGame(0);
    if (link.musicOn()) link.stopMusic();
    shownAt_ = link.now();

    // For an outcome that stays open networkStep shows a black screen, unless the truck was lost.
    outcome_ = kOutcomeOpen;
    if (link.networkGame() && !lostLocally(type)) {
        outcome_ = link.buildRaceOutcome();
        const bool firstWorlds = link.networkWorldKind() < 2;
        if (outcome_ == kOutcomeWon) {
            link.playSound(kWinSound);
            background_ = pictures_[firstWorlds ? kWin1 : kWin2];
        } else if (outcome_ == kOutcomeLost) {
            link.playSound(kLoseSound);
            background_ = pictures_[firstWorlds ? kLoose3 : kLoose4];
        }
        return;
    }
    link.playSound(type == kResultWon ? kWinSound : kLoseSound);
}

void ResultScreen::drawBackground() {
    ViewSurface* s = surface();
    if (!s || !background_) return;
    int w = 0, h = 0;
    textureSizeOf(background_, w, h);
    // Handles larger and smaller pictures alike: on a screen 1024 wide, one of 1280 starts at -128
    // and one of 800 at 112.
    s->drawTextureAt(-(w - width()) / 2, -(h - height()) / 2, *background_);
}

void ResultScreen::drawWaitText() {
    ViewSurface* s = surface();
    const char* text = messageText(kResultWaitMessage);
    Font* font = menuFonts().menu.get();
    if (!s || !text || !font) return;
    const int x = (width() - textWidthOf(font, text)) / 2;
    s->drawTextClipped(*font, x, height() - kWaitTextAboveBottom, width() - x, kResultTextColour, text);
}

// Outside a network game the background goes first, then the base screen, and the score table
// last, so that nothing painted earlier covers it. In a network game networkStep takes the whole
// frame and the base execute is not called.
void ResultScreen::execute() {
    ResultLink& link = resultLink();
    if (!link.networkGame() && singleResult(type_)) {
        drawBackground();
        GameScreen::execute();
        if (type_ != kResultLostTruck && background_) {
            int w = 0, h = 0;
            textureSizeOf(background_, w, h);
            // The table moves along with the centred picture: 1280 by 1024 shown on 1024 by 768
            // makes both shifts 128, so it lands at 494, 312.
            const int dx = (w - width()) / 2, dy = (h - height()) / 2;
            if (ViewSurface* s = surface()) link.drawScoreTable(*s, kScoreTableX - dx, kScoreTableY - dy);
        }
        return;
    }
    networkStep();
}

// Runs one frame of a network result: a lost truck, a decided race or an outcome still open. A
// lost truck leaves by time on host and guest alike; otherwise time moves the host on, while a
// guest reads the host's records.
void ResultScreen::networkStep() {
    ResultLink& link = resultLink();
    const double shownFor = link.now() - shownAt_;
    ViewSurface* s = surface();
    if (type_ == kResultLostTruck) {
        background_ = pictures_[kLoose2];
        drawBackground();
        if (shownFor > kResultShowMs) {
            onScreenCommand(kResultCommandMainMenu);
            return;
        }
        drawWaitText();
        return;
    }
    // When time runs out, kResultNetworkGoal leads to the next round; the others go to the main
    // menu or, for kResultNetworkQuit, end the program.
    const int timeoutCommand = type_ == kResultNetworkGoal ? kResultCommandRestart : kResultCommandMainMenu;
    if (outcome_ == kOutcomeWon || outcome_ == kOutcomeLost) {
        drawBackground();
        if (s && background_) {
            int w = 0, h = 0;
            textureSizeOf(background_, w, h);
            link.drawRaceResults(*s, kScoreTableX - (w - width()) / 2, kRaceTableY - (h - height()) / 2);
        }
        drawWaitText();
        if (link.host()) {
            hostDropsMessages();
            if (shownFor > kResultShowMs) onScreenCommand(timeoutCommand);
        } else {
            guestMessages(true);
        }
        return;
    }
    // Without a decided race there is no picture or table, and kResultOpenMs bounds the host's
    // wait instead of kResultShowMs.
    if (s) s->clear(0);
    if (link.host()) {
        hostDropsMessages();
        if (shownFor > kResultOpenMs) onScreenCommand(timeoutCommand);
    } else {
        guestMessages(false);
    }
}

// The host moves on by its own clock, but incoming records are still taken out so that they do not
// pile up. The loop ends when pollMessage finds nothing waiting.
void ResultScreen::hostDropsMessages() {
    ResultLink& link = resultLink();
    int id = 0, sender = 0;
    uint8_t first = 0;
    while (link.pollMessage(id, first, sender)) {
    }
}

void ResultScreen::guestMessages(bool giveUp) {
    ResultLink& link = resultLink();
    int id = 0, sender = 0;
    uint8_t first = 0;
    while (isOpen() && link.pollMessage(id, first, sender)) {
        // Only the host may start a round or end the game; the same ids from another station are
        // just logged.
        const bool fromHost = sender == link.hostStation();
        if (fromHost && id == kMessageNextRound) {
            link.resumeWorld();
            close();
            link.requestRestart();
            return;
        }
        if (fromHost && id == kMessageGameEnd) {
            tellOnMainMenu(kMessageHostEnded);
            leaveForMainMenu();
            return;
        }
        if (id == kMessageNextRound || id == kMessageGameEnd)
            warning("game-end message from a station that is not the host", sender);
        if (giveUp && link.now() - shownAt_ > kResultGuestGiveUpMs) {
            tellOnMainMenu(kMessageSessionLost);
            leaveForMainMenu();
            return;
        }
    }
}

// The guest's way out: unlike the main-menu command it sends no game-end record and never ends the
// program.
void ResultScreen::leaveForMainMenu() {
    ResultLink& link = resultLink();
    close();
    link.clearTruckLost();
    link.quitToMainMenu();
}

// In a network game no event reaches the buttons, so time and the host's records alone move the
// screen on.
int ResultScreen::filterEvent(const InputEvent& event) {
    if (resultLink().networkGame() || !singleResult(type_)) return 0;
    return GameScreen::filterEvent(event);
}

// Serves button clicks and, in a network game, the timeouts from networkStep. Leaving and
// restarting both clear the lost-truck state first, so that it does not carry over into what
// follows.
void ResultScreen::onScreenCommand(int id) {
    ResultLink& link = resultLink();
    const bool network = link.networkGame();
    const bool host = network && link.host();
    switch (id) {
        case kResultCommandMainMenu:
            link.clearTruckLost();
            // Sent before the host leaves, so that guests learn of the end; their guestMessages
            // then takes them to the main menu.
            if (host) link.sendToAll(kMessageGameEnd, gameEndRecord(kGameEndLeaveProgram));
            close();
            if (type_ == kResultNetworkQuit)
                link.quitProgram();
            else
                link.quitToMainMenu();
            break;
        case kResultCommandRestart:
            link.clearTruckLost();
            if (!network) {
                link.restartGame();
                close();
            } else if (lostLocally(type_)) {
                // After the player's own loss in a network game restart does not wait for a next
                // round but leaves.
                close();
                link.quitToMainMenu();
            } else if (host) {
                close();
                link.resumeWorld();
                link.requestRestart();
                // Zeros are enough here: guestMessages looks at the id and the sender, not at the
                // body.
                link.sendToAll(kMessageNextRound, std::vector<uint8_t>(kNextRoundSize, 0));
            }
            break;
        case kResultCommandContinue:
            close();
            // Brings back what showResult took away: cab and mirror, then world and overlays, then
            // the menu notice with 1 in place of 0.
            link.showCabView();
            link.resumeWorld();
            link.notifyMenuOverGame(1);
            // At volume 5 or below the music stays stopped even though it is switched on.
            if (link.musicOn() && link.musicVolume() > kResultMusicAudible) link.startMusic();
            break;
        default:
            break;
    }
}

GameScreen* makeResultScreen(qvView* parent, const SurfaceRect& rect, int kind) {
    (void)kind;
    return new ResultScreen(parent, rect);
}

void showResult(int type) {
    // Does nothing when no ResultScreen stands under kScreenResult; the cast also covers a screen
    // of another class.
    if (auto* screen = dynamic_cast<ResultScreen*>(inGameScreen(kScreenResult))) screen->showResult(type);
}

void registerResultScreen() {
    // Ties the factory to the id that showResult looks up, so this has to happen before a result
    // can appear.
    registerInGameScreen(kScreenResult, makeResultScreen);
}
