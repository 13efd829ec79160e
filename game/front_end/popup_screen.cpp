// The message popups and the network connection flow.
#include "game/front_end/popup_screen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/control_measures.h"
#include "engine/edit_box.h"
#include "engine/game_clock.h"
#include "engine/warning_log.h"
#include "game/app/session_setup.h"
#include "game/app/station_names.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/join_address.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/screen_factories.h"

namespace {

// Runs the six kinds of popup from one class: the constructor builds the box from a layout table,
// `show()` opens it, `execute()` advances and draws it, and `onScreenCommand()` answers its
// buttons. A guest goes from the address popup to the connecting one, where `guestStep()` polls
// until the host's setup starts the game or a loss, refusal or time-out leads to another popup. A
// host stays in the hosting popup, where `hostStep()` answers joins until the start button sends
// the setup out. The network is reached through `frontEndHooks()`, whose entries may be unset and
// are tested before use. Popups find each other through the main menu.
constexpr int kGroupX = 153, kGroupY = 249;
constexpr int kPopupTextColour = 4;
constexpr int kRetryCommand = 156;
constexpr int kCancelCommand = 155;
constexpr int kLargeYes = 158;
constexpr int kLargeNo = 159;
constexpr int kSizeGroupBits = 0xF0;
constexpr int kPopupListX = 260, kPopupListY = 307, kListWidth = 300, kRowHeight = 15;
// The guest's waiting lines.
constexpr int kWaitingForStations = 74, kWaitingForStart = 75, kWaitingLineY = 292;
// The popup's own words when the message table lacks the unreadable
// address's lines.
constexpr const char* kAddressUnreadableWords[2] = {"This host address cannot be read.",
                                                    "Type a host, or host:port with a port 1-65535."};
// Below them, the way back the box has no button for.
constexpr const char* kAddressWayBack = "Or press Esc to go back to the main menu.";

struct PopupButton {
    const char* picture;
    int id;
    int x, y;
};
struct PopupLayout {
    const char* picture;
    PopupButton buttons[2];
};
// Indexed by `kind_`, so the rows must stay in the order of the popup kinds. An empty second
// button has a null picture, which the constructor skips. The last row reuses the pictures of the
// hosting row but gives its own command ids.
constexpr PopupLayout kLayouts[kPopupKinds] = {
    {"p\\MenuPopupA2.msk", {{"p\\2ok", kCommandAccept, 197, 96}, {}}},
    {"p\\MenuPopupA3.msk", {{"p\\3wait", kRetryCommand, 124, 96}, {"p\\3canc", kCancelCommand, 240, 96}}},
    {"p\\MenuPopupA0.msk", {{"p\\0canc", kCancelCommand, 182, 96}, {}}},
    {"p\\MenuPopupA1.msk", {{"p\\1ok", kHostStartCommand, 138, 96}, {"p\\1canc", kCancelCommand, 226, 96}}},
    {"p\\MenuPopupB.msk", {{"p\\4ok", kCommandAccept, 197, 108}, {}}},
    {"p\\MenuPopupA1.msk", {{"p\\1ok", kLargeYes, 138, 96}, {"p\\1canc", kLargeNo, 226, 96}}},
};

double now() {
    // The start of the wait and the later comparison both read this clock, so the time-out holds
    // whichever source is in use.
    const FrontEndHooks& h = frontEndHooks();
    return h.now ? h.now() : gameTime();
}

bool gateOpen() {
    const FrontEndHooks& h = frontEndHooks();
    // A missing hook counts as a closed gate, so without a network `show()` returns to the main
    // menu instead of opening a popup that would wait for nothing.
    return h.gateOpen && h.gateOpen();
}

std::vector<std::string>& failureLines() {
    // Built on first use and kept until the program ends; the host's failure reasons are set from
    // outside and read when the no-group message is drawn.
    static std::vector<std::string> lines;
    return lines;
}

PopupScreen* popupOf(int kind) {
    MainMenuScreen* menu = mainMenu();
    return menu ? menu->popup(kind) : nullptr;
}

void popupOpenMainMenu() {
    if (MainMenuScreen* menu = mainMenu()) menu->open();
}

}  // namespace

// The kind is clamped before it is used, so the lookup in the layout table stays in range for a
// wrong number too.
PopupScreen::PopupScreen(qvView* parent, const SurfaceRect& rect, int kind)
    : GameScreen(parent, rect, kPanelNoPicture, menuFonts().menu.get()),
      kind_(std::clamp(kind, 0, kPopupKinds - 1)) {
    const PopupLayout& layout = kLayouts[kind_];
    auto group = makeGroup(kControlMask, layout.picture);
    if (Mask* picture = group->states[0].mask) {
        int w = 0, h = 0;
        maskSizeOf(picture, w, h);
        // Kept as the width in which `drawCentred()` and `drawCentredLine()` centre their text.
        pictureWidth_ = w;
    }
    for (const PopupButton& b : layout.buttons)
        if (b.picture) group->addChild(makeMaskButton(b.picture, b.id, b.x, b.y));
    if (kind_ == kPopupAddress) {
        auto box = std::make_unique<EditBox>("", 0, address_, kAddressSize);
        applyButtonTemplates(*box);
        box->left = 118;
        box->top = 86;
        box->right = 401;
        box->bottom = 100;
        // The same id as the OK button, so Enter in the field and a click on OK both end in
        // `acceptAddress()`.
        box->id = kCommandAccept;
        addressBox_ = group->addChild(std::move(box));
        // Taken before the group is moved into the panel. The move passes on ownership but leaves
        // the object where it is, so this pointer and the one to the box stay good.
        addressGroup_ = group.get();
    }
    group->fitToContent();
    placeControl(*group, kGroupX, kGroupY);
    panel.addChild(std::move(group));
    setCursor(makeCursor(kCursorName));
}

void PopupScreen::setAddress(const char* text) {
    // A null text empties the field, and one that is too long is cut to the buffer.
    std::snprintf(address_, sizeof address_, "%s", text ? text : "");
    if (addressBox_) addressBox_->setCursor(static_cast<int>(std::strlen(address_)));
}

void PopupScreen::show(int message) {
    message_ = message;
    const FrontEndHooks& h = frontEndHooks();
    if (kind_ == kPopupConnecting) {
        PopupScreen* addressPopup = popupOf(kPopupAddress);
        // The session is opened before the popup, with the text still held by the address popup.
        // The box only appears if the gate is then open; otherwise the main menu comes back.
        if (h.openSession) h.openSession(addressPopup ? addressPopup->address() : "");
        if (!gateOpen()) {
            popupOpenMainMenu();
            return;
        }
        // The start of the time-out in `guestStep()`; each new showing gives the guest the full
        // time again.
        openedAt_ = now();
        open();
        return;
    }
    if (kind_ == kPopupAddress) {
        addressUnreadable_ = false;
        readyAddressBox();
        open();
        return;
    }
    if (kind_ == kPopupHosting) {
        // Makes the first `hostStep()` of this showing clear the station list and enter the host's
        // own name again.
        hostListed_ = 0;
        // A host passes null where a guest passes an address text, even an empty one.
        if (h.openSession) h.openSession(nullptr);
        if (!gateOpen()) {
            popupOpenMainMenu();
            return;
        }
        open();
        return;
    }
    open();
}

// The field takes the keys again (a click on OK had moved the focus away
// from it), and, as the driver's name field does, the first typed character
// replaces the address kept from last time; Backspace edits it instead.
void PopupScreen::readyAddressBox() {
    if (!addressBox_) return;
    if (addressGroup_) addressGroup_->setFocus(addressBox_);
    addressBox_->kind |= kControlReplaceText;
    addressBox_->setCursor(static_cast<int>(std::strlen(address_)));
}

// An address the network cannot read keeps the popup open with the reason,
// so that the player can mend it; a readable one goes on to connecting.
void PopupScreen::acceptAddress() {
    JoinAddress parsed;
    // Over TCP/IP a host is only found where it is named: an empty address
    // would connect to nothing.
    const FrontEndHooks& h = frontEndHooks();
    // A missing provider hook is treated as TCP/IP, here and in the texts of the address popup.
    // With another provider an empty host is no reason to refuse the address.
    const bool overTcpIp = !h.provider || h.provider() == kProviderTcpIp;
    if (!parseJoinAddress(address_, parsed) || (overTcpIp && parsed.host.empty())) {
        addressUnreadable_ = true;
        readyAddressBox();
        return;
    }
    addressUnreadable_ = false;
    // Closed first, because showing the connecting popup may lead straight to the main menu when
    // the gate is shut.
    close();
    showPopup(popupOf(kPopupConnecting), 0);
}

namespace {
// The number of the message waiting for the main menu; 0 means none.
int mainMenuMessage = 0;
}  // namespace

void tellOnMainMenu(int message) {
    mainMenuMessage = message;
}

int takeMainMenuMessage() {
    // Reading also clears it, so a message is handed out once. A second `tellOnMainMenu()` before
    // that replaces the first message.
    return std::exchange(mainMenuMessage, 0);
}

void setHostFailureLines(std::vector<std::string> lines) {
    failureLines() = std::move(lines);
}

const std::vector<std::string>& hostFailureLines() {
    return failureLines();
}

void showPopup(PopupScreen* popup, int message) {
    // Null is accepted so that the result of `popupOf()` can be passed on untested; without a main
    // menu nothing is shown.
    if (popup) popup->show(message);
}

void PopupScreen::closeNetwork() {
    if (frontEndHooks().closeSession) frontEndHooks().closeSession();
}

void PopupScreen::execute() {
    if (!isOpen()) return;
    // Cleared each time, so a waiting line lasts only as long as the step keeps choosing it.
    waitingMessage_ = 0;
    if (kind_ == kPopupConnecting) guestStep();
    if (kind_ == kPopupHosting) hostStep();
    // Asked again because a step may have closed this popup and opened another or started the
    // game; drawing on would paint a closed box.
    if (!isOpen()) return;
    GameScreen::execute();
    drawTexts();
    // The guest's step chose its line; it is drawn over the popup's
    // picture, not under it.
    if (waitingMessage_) drawCentred(waitingMessage_, kWaitingLineY);
}

void PopupScreen::guestStep() {
    const FrontEndHooks& h = frontEndHooks();
    // Works in two phases. Until the station has joined, the lower part asks to join and watches
    // the time and the gate; once it has joined, this block waits for the host's setup and the
    // time-out no longer applies.
    if (h.joinedAsGuest && h.joinedAsGuest()) {
        uint8_t data[kSessionSetupSize] = {};
        int id = 0, length = 0, sender = 0;
        const int got = h.pollSessionSetup ? h.pollSessionSetup(&id, data, &length, sizeof data, &sender) : 0;
        // A result of 2 is handled as the loss of the session and 1 as a message received; with
        // anything else the popup goes on waiting.
        if (got == 2) {
            close();
            showPopup(popupOf(kPopupMessage), kMessageSessionLost);
            return;
        }
        if (got == 1 && id == kSessionSetupId) {
            SessionSetup setup;
            std::string reason;
            // The setup counts only from the host and only when it reads whole.
            if (!h.hostStation || sender != h.hostStation()) {
                warning("session setup from a station that is not the host", sender);
            } else if (!decodeSessionSetup(data, static_cast<size_t>(std::max(length, 0)), setup, &reason)) {
                // The decoder was given the length with negative values raised to 0, since -1
                // turned into a `size_t` would be a huge size. The warning shows the length as it
                // came.
                warning(reason.c_str(), length);
            } else {
                // Choices, station count and names are all in place before `startGame` is called.
                // The old names are cleared first, so the list holds just what the host sent, in
                // the host's order.
                if (h.takeHostChoices) h.takeHostChoices(setup);
                if (h.setStationCount) h.setStationCount(setup.stations);
                clearStationNames();
                for (const std::string& name : setup.names) addStationName(name.c_str());
                close();
                if (h.startGame) h.startGame(nullptr, 1);
                return;
            }
        }
        // Reached with no message and also after one that was turned down, so a bad setup does not
        // end the wait.
        waitingMessage_ = kWaitingForStart;
        return;
    }
    // Measured from the showing of the popup, however often the join was requested since. The
    // session stays open here; both buttons of the retry popup close it.
    if (now() - openedAt_ > kJoinGiveUpMs) {
        close();
        showPopup(popupOf(kPopupRetry), 0);
        return;
    }
    // Requested on every step until the station has joined. The gate is looked at afterwards, so a
    // gate that this request closes is noticed in the same step.
    if (h.requestJoinAsGuest) h.requestJoinAsGuest(h.driverName ? h.driverName() : "");
    if (gateOpen()) {
        waitingMessage_ = kWaitingForStations;
        return;
    }
    close();
    // A refusal says why, so that the player knows to pick another driver's
    // name (two fresh installs used to share one) or another session.
    const bool refused = h.joinRefused && h.joinRefused();
    showPopup(popupOf(kPopupMessage), refused ? kMessageJoinRefused : kMessageGateClosed);
}

void PopupScreen::hostStep() {
    const FrontEndHooks& h = frontEndHooks();
    // The group is only asked for while the station is not hosting yet. If that fails too, the
    // popup gives way to the no-group message.
    if (!(h.hosting && h.hosting()) && !(h.joinNetGroup && h.joinNetGroup())) {
        close();
        showPopup(popupOf(kPopupMessage), kMessageNoGroup);
        return;
    }
    // The group was joined but hosting has not begun: nothing to do until a later step.
    if (!(h.hosting && h.hosting())) return;
    // Done once per showing; clearing the list on each step would drop the guests that have joined
    // meanwhile. It comes before the join requests are answered, so the host's name is entered
    // first.
    if (!hostListed_) {
        clearStationNames();
        markStationJoined(addStationName(h.driverName ? h.driverName() : ""));
        hostListed_ = 1;
    }
    if (h.answerJoinRequests) h.answerJoinRequests();
}

void PopupScreen::drawCentred(int message, int y, int base) {
    const char* text = messageText(message);
    Font* font = menuFonts().large.get();
    if (!text || !font) return;
    // `base` shifts the centred text to the right: a picture 400 wide, a text 100 wide and a base
    // of 157 give (400 - 100) / 2 + 157 = 307. The text is clipped at the right edge of the
    // screen.
    const int x = (pictureWidth_ - textWidthOf(font, text)) / 2 + base;
    surface()->drawTextClipped(*font, x, y + fontHeightOf(font), width() - x, kPopupTextColour, text);
}

void PopupScreen::drawAt(int message, int x, int y) {
    const char* text = messageText(message);
    Font* font = menuFonts().large.get();
    if (!text || !font) return;
    surface()->drawTextClipped(*font, x, y + fontHeightOf(font), width() - x, kPopupTextColour, text);
}

void PopupScreen::drawCentredLine(const char* text, int y, int base) {
    Font* font = menuFonts().large.get();
    if (!text || !font) return;
    const int x = (pictureWidth_ - textWidthOf(font, text)) / 2 + base;
    surface()->drawTextClipped(*font, x, y + fontHeightOf(font), width() - x, kPopupTextColour, text);
}

void PopupScreen::drawLineAt(const char* text, int x, int y) {
    Font* font = menuFonts().large.get();
    if (!text || !font) return;
    surface()->drawTextClipped(*font, x, y + fontHeightOf(font), width() - x, kPopupTextColour, text);
}

void PopupScreen::drawTexts() {
    const FrontEndHooks& h = frontEndHooks();
    switch (kind_) {
        case kPopupMessage:
            switch (message_) {
                case 2:
                    drawCentred(43, 285, 157);
                    drawCentred(44, 300, 157);
                    drawCentred(45, 315, 157);
                    break;
                case 4:
                    drawCentred(46, 282, 157);
                    drawCentred(47, 297, 157);
                    break;
                case kMessageGateClosed:
                    drawCentred(96, 292);
                    break;
                case kMessageNoGroup: {
                    // With its reason the message moves up a line.
                    const std::vector<std::string>& why = failureLines();
                    // The step of 15 is added before each line is drawn: with two reasons the
                    // message stands at 277 and they follow at 292 and 307. Without a reason it
                    // stands alone at 292.
                    int y = why.empty() ? 292 : 277;
                    drawCentred(68, y);
                    for (const std::string& line : why) drawCentredLine(line.c_str(), y += 15);
                    break;
                }
                case kMessageSessionLost:
                    drawCentred(309, 292);
                    break;
                case kMessageHostEnded:
                    drawCentred(kHostEndedText, 292);
                    break;
                case kMessageJoinRefused:
                    drawCentred(kJoinRefusedText, 285);
                    drawCentred(kJoinRefusedText + 1, 300);
                    break;
                default:
                    break;
            }
            break;
        case kPopupRetry:
            drawAt(67, 260, 292);
            break;
        case kPopupHosting: {
            if (!(h.hosting && h.hosting())) break;
            drawAt(76, 260, 292);
            Font* font = menuFonts().large.get();
            const int n = stationCount();
            // No names yet: nothing to lay out (and no column width).
            if (!font || n <= 0) break;
            // Two names per column, rounded up: 5 names need 3 columns, each 100 wide. The name
            // with index 4 then lands in the third column, at x = 260 + 200 = 460, in the upper
            // row at y = 307. Names are clipped 10 pixels short of the column so that neighbours
            // do not touch.
            const int column = kListWidth / ((n + 1) / 2);
            for (int i = 0; i < n; ++i) {
                const int x = kPopupListX + column * (i / 2);
                const int y = kPopupListY + kRowHeight * (i % 2);
                surface()->drawTextClipped(*font, x, y + fontHeightOf(font), column - 10, kPopupTextColour,
                                           stationName(i));
            }
            break;
        }
        case kPopupAddress:
            if (addressUnreadable_) {
                for (int i = 0; i < 2; ++i) {
                    // The fallback is chosen line by line, so a table with only one of the two
                    // messages still gives both lines.
                    const char* text = messageText(kAddressUnreadableText + i);
                    drawLineAt(text ? text : kAddressUnreadableWords[i], 260, 292 + 15 * i);
                }
                drawLineAt(kAddressWayBack, 260, 322);
            } else if (!h.provider || h.provider() == kProviderTcpIp) {
                drawAt(77, 260, 292);
                drawAt(78, 260, 307);
                drawAt(79, 260, 322);
            } else {
                drawAt(80, 260, 292);
            }
            break;
        case kPopupLargeMode:
            drawCentred(120, 292);
            drawCentred(121, 307);
            drawCentred(122, 322);
            break;
        default:
            break;
    }
}

// Each kind answers only its own commands and ignores the rest. Where a successor is shown, this
// popup is closed first, except that the large-mode refusal switches the page beforehand.
void PopupScreen::onScreenCommand(int id) {
    const FrontEndHooks& h = frontEndHooks();
    MainMenuScreen* menu = mainMenu();
    switch (kind_) {
        case kPopupMessage:
            if (id != kCommandAccept) return;
            close();
            if (message_ == 2 || message_ == 4) {
                DisplayChoice& choice = displayChoice();
                // Replaces the size group in bits 4 to 7 with 1 and keeps the other bits: 0x35
                // becomes 0x15. The graphics page then opens on the changed choice.
                choice.videoCode = (choice.videoCode & ~kSizeGroupBits) | 0x10;
                if (menu && menu->page(kPageGraphics)) menu->page(kPageGraphics)->open();
            } else if (message_ == kMessageNoGroup || message_ == kMessageSessionLost) {
                if (menu) menu->switchScreen(menu->page(kPageMultiplayer));
                // `guestStep()` and `hostStep()` leave the session open when they show these two
                // messages, so it is closed here, once the player has read them.
                closeNetwork();
            } else if (menu) {
                // A null target opens the menu itself.
                menu->switchScreen(nullptr);
            }
            return;
        case kPopupRetry:
            if (id == kCancelCommand) {
                close();
                popupOpenMainMenu();
                closeNetwork();
            } else if (id == kRetryCommand) {
                close();
                // The old session must go before the next attempt, because the connecting popup
                // opens a new one.
                closeNetwork();
                if (h.provider && h.provider() == kProviderIpx) {
                    // IPX skips the address popup and connects at once, with the address emptied
                    // because `show()` would otherwise pass on the old text. Other providers
                    // return to the address popup, which still holds the last address to be
                    // mended.
                    if (PopupScreen* a = popupOf(kPopupAddress)) a->setAddress("");
                    showPopup(popupOf(kPopupConnecting), 0);
                } else {
                    showPopup(popupOf(kPopupAddress), 0);
                }
            }
            return;
        case kPopupConnecting:
        case kPopupHosting:
            if (id == kCancelCommand) {
                close();
                popupOpenMainMenu();
                closeNetwork();
            } else if (kind_ == kPopupHosting && id == kHostStartCommand && h.hosting && h.hosting()) {
                SessionSetup setup;
                if (h.hostChoices) h.hostChoices(setup);
                // Without the hook the number of listed names serves as the station count.
                setup.stations = h.stationCount ? h.stationCount() : stationCount();
                // Whatever names the hook may have filled in are dropped, so the record carries
                // exactly the station list, in its order.
                setup.names.clear();
                for (int i = 0; i < stationCount(); ++i) setup.names.emplace_back(stationName(i));
                const auto record = encodeSessionSetup(setup);
                // Sent before the host's own game starts, since the guests wait in `guestStep()`
                // for this record and start from it.
                if (h.sendToAll) h.sendToAll(kSessionSetupId, record.data(), static_cast<int>(record.size()));
                close();
                if (h.startGame) h.startGame(nullptr, 1);
            }
            return;
        case kPopupAddress:
            if (id == kCommandAccept) {
                acceptAddress();
            } else if (id == kCommandEscape) {
                // The box has no button of its own to give up with, and an
                // address that does not read keeps it open: Esc goes back
                // to the main menu, as the connecting popup's Cancel does.
                close();
                popupOpenMainMenu();
                closeNetwork();
            }
            return;
        case kPopupLargeMode:
            if (id == kLargeYes) {
                close();
                // Starts with 0 as the second argument, where both network starts pass 1.
                if (h.startGame) h.startGame(nullptr, 0);
            } else if (id == kLargeNo) {
                if (menu) menu->switchScreen(menu->page(kPageSingleGame));
                close();
                if (menu && menu->page(kPageSingleGame)) menu->page(kPageSingleGame)->open();
            }
            return;
        default:
            return;
    }
}
