// The multiplayer page.
#include "game/network_pages/multiplayer_screen.h"

#include <cstdio>
#include <cstring>

#include "engine/list_box.h"
#include "engine/warning_log.h"
#include "game/app/game_options.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/page_widgets.h"
#include "game/front_end/popup_screen.h"
#include "game/front_end/screen_factories.h"
#include "game/network_pages/front_end_network.h"
#include "game/network_pages/host_screen.h"
#include "net/net_station.h"
#include "net/network_gate.h"
#include "physics/car_tech.h"

namespace {

// Runs the page where a player picks a truck make, its colour and the network provider, and
// answers the session's questions about that choice. The make number used throughout is the row in
// this table. Commands step the page's make and colour and copy them to two file-level values,
// from which the truck functions answer even after the page is gone. The provider is known by its
// row in the list, which Join and Host pass to the station. The last function hooks this page and
// the host page into the front end.
constexpr TruckMake kMakes[kTruckMakes] = {
    {"Peter", "PETERBILT_TRACTOR", "Peterbilt"},
    {"Mers", "MERCEDES_TRACTOR", "Mercedes"},
    {"Frei", "FREIGHTLINER_TRACTOR", "Freightliner"},
    {"Volvo", "VOLVO_TRACTOR", "Volvo"},
    {"Scania", "SCANIA_TRACTOR", "Scania"},
    {"Zil", "ZIL_TRACTOR", "Zil"},
    {"Daf", "DAF_TRACTOR", "Daf"},
    {"Kamaz", "KAMAZ_TRACTOR", "Kamaz"},
    {"Reno", "RENAULT_TRACTOR", "Renault"},
    {"Kenw", "KENWORTH_TRACTOR", "Kenworth"},
    {"Mack", "MACK_TRACTOR", "Mack"},
};
constexpr int kPictureX = 360, kPictureY = 134;
constexpr int kMultiplayerListHeight = 70;
// The providers' list spans the connection panel.
constexpr int kProvidersWidth = 200;

MultiplayerScreen* theMultiplayerPage = nullptr;
// The choice when no page exists (the session's questions still answer).
int chosenMake = 0, chosenColour = 0;

std::vector<ProviderEntry> gateProviders() {
    std::vector<ProviderEntry> list;
    NetStation* station = networkApplication();
    if (!station) return list;
    // The session is brought up only to list its providers: nothing goes
    // out, so it is taken down without the station's wait for the sends,
    // and a session that was already up stays up.
    NetGate& gate = station->gate();
    // Remembered before init, which would change the answer; it decides below whether the session
    // is ours to shut down.
    const bool wasOn = station->networkOn();
    if (!wasOn) gate.init(kFrontEndSessionKind);
    // When the gate cannot be brought up the list stays empty, and the page is built without
    // providers.
    if (gate.initialised()) {
        gate.enumConnections();
        GateConnection connection;
        for (int r = gate.firstConnection(&connection); r == 0 && list.size() < kMaxProviders;
             r = gate.nextConnection(&connection))
            list.push_back({connection.provider, providerName(connection)});
    }
    if (!wasOn) gate.shutdown();
    return list;
}

ProviderSource providerSource = gateProviders;

}  // namespace

const TruckMake& truckMake(int make) {
    // A make outside the table gives the first one, so callers may pass any number.
    return kMakes[make >= 0 && make < kTruckMakes ? make : 0];
}

// Only the page's constructor asks the source, so a new one must be installed before the page is
// built. Null brings back the gate's own list.
void installProviderSource(ProviderSource source) {
    providerSource = source ? source : gateProviders;
}

MultiplayerScreen::MultiplayerScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelTexture, menuFonts().menu.get()) {
    setBackgroundPicture(findTexture("n\\backMult.txr"), nullptr);
    setCursor(makeCursor(kCursorName));
    for (int m = 0; m < kTruckMakes; ++m)
        for (int c = 0; c < kTruckColours; ++c) {
            char name[32];
            // The digit is the colour counted from 0, while multiplayerTruckModel counts from 1:
            // the first colour is 0 here and 1 there.
            std::snprintf(name, sizeof name, "n\\%s%d.msk", kMakes[m].picture, c);
            pictures_[m][c] = findMask(name);
        }

    panel.addChild(makePlacedButton("n\\cancel", kCommandCancel, 323, 488));
    auto group = makeGroup(kControlTexture, "n\\backMultConn.txr");
    group->addChild(makePlacedButton("n\\join", kMultiplayerJoin, 451, 428));
    group->addChild(makePlacedButton("n\\host", kMultiplayerHost, 348, 428));
    group->addChild(makeMaskButton("aright", kMultiplayerNextMake, 528, 200));
    group->addChild(makeMaskButton("aleft", kMultiplayerPreviousMake, 323, 200));
    group->addChild(makePlacedButton("n\\color", kMultiplayerNextColour, 390, 303));
    list_ = group->addChild(
        makeNameList(kMultiplayerProviders, 364, 350, kMultiplayerListHeight, kMultiplayerListHeight, kProvidersWidth));
    placeControl(*group, 310, 102);
    group->fitToContent();
    panel.addChild(std::move(group));

    // The list's rows are added in the order of providers_, and selectedProvider relies on a row
    // number being an index into that vector.
    providers_ = providerSource();
    for (const ProviderEntry& p : providers_) list_->addString(p.name.c_str());
    // Selected only when the list is long enough to have that row.
    if (list_->count() > kDefaultProviderIndex) list_->select(kDefaultProviderIndex);
    // The choice the session sees starts over with each new page.
    chosenMake = chosenColour = 0;
    theMultiplayerPage = this;
}

MultiplayerScreen::~MultiplayerScreen() {
    // Cleared only by the page that is still the current one, so an older page destroyed late
    // leaves its successor in place.
    if (theMultiplayerPage == this) theMultiplayerPage = nullptr;
}

GameScreen* makeMultiplayerScreen(qvView* parent, const SurfaceRect& rect) {
    return new MultiplayerScreen(parent, rect);
}

MultiplayerScreen* multiplayerScreen() {
    return theMultiplayerPage;
}

const ProviderEntry* MultiplayerScreen::selectedProvider() const {
    if (providers_.empty() || list_->count() == 0) return nullptr;
    // A negative index, as for no selection, turns into a huge number in the cast and fails the
    // range test below, which gives null.
    const size_t index = static_cast<size_t>(list_->selectedIndex());
    return index < providers_.size() ? &providers_[index] : nullptr;
}

Mask* MultiplayerScreen::picture() const {
    return pictures_[make_][colour_];
}

void MultiplayerScreen::execute() {
    // The page is drawn first so that the truck's picture lies on top; a picture that was not
    // found is left out.
    GameScreen::execute();
    if (Mask* mask = picture(); mask && surface()) surface()->drawMaskAt(kPictureX, kPictureY, *mask);
}

int MultiplayerScreen::filterEvent(const InputEvent& event) {
    return frontEndFilterEvent(*this, event);
}

void MultiplayerScreen::onScreenCommand(int id) {
    MainMenuScreen* menu = mainMenu();
    NetStation* station = networkApplication();
    switch (id) {
        case kCommandCancel:
            leavePage(*this);
            break;
        case kMultiplayerJoin: {
            if (station) station->connectionIndex = list_->selectedIndex();
            leavePage(*this, false);
            gameOptions().networkRole = kRoleGuest;
            PopupScreen* address = menu ? menu->popup(kPopupAddress) : nullptr;
            // IPX needs no typed address, so the address popup is emptied and skipped and
            // connecting starts at once. Every other provider asks for the address first.
            if (multiplayerProvider() == kProviderIpx) {
                if (address) address->setAddress("");
                showPopup(menu ? menu->popup(kPopupConnecting) : nullptr, 0);
            } else {
                showPopup(address, 0);
            }
            break;
        }
        case kMultiplayerHost:
            if (menu) menu->currentPage = menu->page(kPageHost);
            close();
            if (menu && menu->page(kPageHost)) menu->page(kPageHost)->open();
            if (station) station->connectionIndex = list_->selectedIndex();
            break;
        case kMultiplayerNextMake:
            make_ = make_ == kTruckMakes - 1 ? 0 : make_ + 1;
            break;
        case kMultiplayerPreviousMake:
            // Zero is handled apart because the remainder of -1 is -1 in C++, which would index
            // before the table.
            make_ = make_ == 0 ? kTruckMakes - 1 : make_ - 1;
            break;
        case kMultiplayerNextColour:
            colour_ = (colour_ + 1) % kTruckColours;
            break;
        default:
            break;
    }
    // Runs after every command, Cancel included, so leaving the page does not undo the chosen
    // truck.
    chosenMake = make_;
    chosenColour = colour_;
}

const char* multiplayerTruckModel() {
    // The buffer is shared by all calls: the text is valid only until the next one, and a caller
    // that keeps it must copy it.
    static char model[64];
    std::snprintf(model, sizeof model, "%s%d", truckMake(chosenMake).model, chosenColour + 1);
    return model;
}

int multiplayerTruckTechIndex() {
    const char* prefix = truckMake(chosenMake).prefix;
    // Bounded by the table's size as well as the vehicle count. The compare covers at most the
    // record's prefix field, so a prefix that fills it needs no closing zero.
    for (int i = 0; i < vehicleCount && i < kMaxVehicleTech; ++i)
        if (std::strncmp(vehicleTech[i].prefix, prefix, sizeof vehicleTech[i].prefix) == 0) return i;
    // This call must not return, since there is no index to give after it.
    fatalError("Incorrect prefix", prefix);
}

int multiplayerTruckColour() {
    return chosenColour;
}

int multiplayerProvider() {
    const MultiplayerScreen* page = multiplayerScreen();
    const ProviderEntry* p = page ? page->selectedProvider() : nullptr;
    // With no page or no selected row the answer is TCP/IP.
    if (!p) return kProviderTcpIp;
    if (p->id == platform::kNetProviderIpx) return kProviderIpx;
    if (p->id == platform::kNetProviderTcpIp) return kProviderTcpIp;
    // An unknown provider gets a value different from IPX, so Join asks for an address.
    return kProviderIpx + 1;
}

void registerNetworkPages() {
    registerFrontEndPage(kPageMultiplayer, makeMultiplayerScreen);
    registerFrontEndPage(kPageHost, makeHostScreen);
    FrontEndHooks& hooks = frontEndHooks();
    // A hook that is already set is kept, whereas the two pages above are registered without such
    // a test.
    if (!hooks.hostChoices) hooks.hostChoices = hostChoices;
    if (!hooks.takeHostChoices) hooks.takeHostChoices = takeHostChoices;
    if (!hooks.provider) hooks.provider = multiplayerProvider;
}
