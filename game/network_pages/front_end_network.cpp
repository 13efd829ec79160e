// The front end's network steps.
#include "game/network_pages/front_end_network.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "engine/ini.h"
#include "engine/warning_log.h"
#include "game/app/fill_empty_hook.h"
#include "game/app/game_hooks.h"
#include "game/app/session_setup.h"
#include "game/app/station_names.h"
#include "game/app/truck_settings.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/game_screen.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/join_address.h"
#include "game/front_end/popup_screen.h"
#include "game/hud/message_banner.h"
#include "game/hud/pager.h"
#include "game/network_pages/multiplayer_screen.h"
#include "game/session/game_session.h"
#include "game/session/player_session.h"
#include "game/session/world_start.h"
#include "net/event_packet.h"
#include "net/net_station.h"
#include "net/network_gate.h"
#include "platform/netplay.h"
#include "vehicles/placement/anm_obj_record.h"

namespace {

// The port chosen for hosting by the program (the end-to-end driver, the
// tests); without one the settings file's is used.
std::optional<uint16_t> chosenHostingPort;
// The guests listed while the host waits, by their players, so that one
// that leaves is taken off the list again.
std::map<int, std::string> listedGuests;
// The number of stations the host's setup gave this guest.
int guestStations = 0;
// The host's text from its answer (its driver's name).
char hostText[NetStation::kHostTextSize] = {};

// Every step below fetches the network application anew through this call and checks it for null,
// so nothing here keeps a station pointer between calls. Without a station each step does nothing
// or gives its empty answer.
NetStation* station() {
    return networkApplication();
}

// [ENV] "hostport" of the settings file, read each time a session is
// hosted; outside 1-65535 the default port with a warning.
uint16_t hostingPortSetting() {
    // A missing key yields the default port through the fallback argument, so it passes the range
    // test below.
    const int port = readIniInt("ENV", kHostPortKey, platform::kNetDefaultPort, kTruckIni);
    // The range is tested before the cast: 70000 narrowed first would become port 4464 and look
    // valid. A 0 in the file is refused too; only setHostingPort can ask for any free port.
    if (port >= 1 && port <= 65535) return static_cast<uint16_t>(port);
    warning("unusable hostport in the settings, the default port used", port);
    return platform::kNetDefaultPort;
}

// Never returns null: a missing hook and a hook that returns null both give an empty name.
const char* driverName() {
    const FrontEndHooks& h = frontEndHooks();
    const char* name = h.driverName ? h.driverName() : nullptr;
    return name ? name : "";
}

// Whether `player` is another station's player of the session.
bool remotePlayer(NetGate& gate, int player) {
    // Player 0 is turned away before the gate's player list is walked.
    if (player == 0) return false;
    int id = 0;
    for (int r = gate.enumPlayers(&id); r == 0; r = gate.nextPlayer(&id))
        if (id == player) return true;
    return false;
}

// A null address opens the session as a host, any other as a guest. Both ways start by dropping
// what an earlier session left behind: the listed guests and the failure lines of the popup.
void openSession(const char* address) {
    NetStation* s = station();
    if (!s) return;
    // The map is keyed by the player numbers of one session. Entries left from an earlier one
    // would let guestLeftSession free a name for the wrong player.
    listedGuests.clear();
    setHostFailureLines({});
    if (!address) {
        s->openSession(kFrontEndSessionKind, nullptr);
        NetGate& gate = s->gate();
        // A guest's address typed earlier must not become the place the
        // host listens on.
        gate.setAddress("");
        gate.setPort(hostingPort());
        s->acceptCallback = acceptJoinRequest;
        s->leaveCallback = guestLeftSession;
        return;
    }
    // Parsed before the station's session is opened, so an address that cannot be read opens
    // nothing. The log gets only the length of the text.
    JoinAddress parsed;
    if (!parseJoinAddress(address, parsed)) {
        warning("Host address refused", static_cast<long>(std::strlen(address)));
        return;
    }
    s->openSession(kFrontEndSessionKind, nullptr);
    NetGate& gate = s->gate();
    gate.setAddress(parsed.host.c_str());
    // A port the host page set for hosting is not the guest's.
    gate.setPort(parsed.port ? parsed.port : platform::kNetDefaultPort);
    // A station that hosted before still has the host's callbacks set; as a guest it must neither
    // list names nor take them off.
    s->acceptCallback = nullptr;
    s->leaveCallback = nullptr;
}

void closeSession() {
    NetStation* s = station();
    if (!s) return;
    s->closeSession();
    s->acceptCallback = nullptr;
    s->leaveCallback = nullptr;
    listedGuests.clear();
    // From here sessionStationCount answers 0 for a guest until setStationCount brings the next
    // session's number.
    guestStations = 0;
}

bool networkGateOpen() {
    NetStation* s = station();
    return s && s->networkOn() && s->gate().initialised();
}

bool joinedAsGuest() {
    NetStation* s = station();
    return s && s->state == NetStation::kAccepted;
}

bool joinRefused() {
    NetStation* s = station();
    return s && s->refused;
}

// The host's answer has its text put into hostText; the buffer belongs to the file, not to this
// call, and its size goes along as the limit. A null name is sent as an empty one.
void requestJoinAsGuest(const char* name) {
    if (NetStation* s = station()) s->joinSession(name ? name : "", hostText, sizeof hostText);
}

// One message of the host: its session setup when it holds one, else its
// first data record that fits.
int pollSessionSetup(int* id, uint8_t* data, int* length, int capacity, int* sender) {
    // The result is 1 when a record was handed over, 0 when nothing has come yet and the link
    // still stands, and 2 when there is no network or the host is gone. The out values count only
    // with 1.
    NetStation* s = station();
    if (!s || !s->networkOn()) return 2;
    NetGate& gate = s->gate();
    ByteBuffer message;
    // Takes messages off the gate until one holds a usable record. Messages without one are used
    // up on the way, so a single call can empty the queue.
    while (gate.receive(&message) == 0) {
        if (message.kind == ByteBuffer::kPlayerDestroyed) {
            // Only the host's departure ends the wait; another guest leaving is passed over.
            if (message.player == s->hostId) return 2;
            continue;
        }
        if (message.kind != ByteBuffer::kMessage) continue;
        EventPacket packet;
        packet.assign(message.data.data(), message.length);
        bool found = false;
        for (packet.rewind(); packet.recordType() == EventPacket::kRecord; packet.next()) {
            int recordId = 0, n = 0;
            const int r = packet.readData(&recordId, data, &n, capacity);
            // Skipping one oversized record does not give up the message: the loop still steps to
            // the next record, which may fit.
            if (r == EventPacket::kTooLong) {
                warning("Host message too long for the popup, skipped", recordId);
                continue;
            }
            if (r != EventPacket::kRecord) continue;
            *id = recordId;
            *length = n;
            *sender = message.player;
            // Each record that fits is read over the one before, and only a session setup stops
            // the walk. A setup followed by other records is therefore kept, while of two other
            // records the later one is what the caller gets.
            found = true;
            if (recordId == kSessionSetupId) break;
        }
        if (found) return 1;
    }
    // Reached once the queue is empty, so messages that arrived before the link broke are still
    // delivered.
    return gate.connected() ? 0 : 2;
}

int hostStation() {
    NetStation* s = station();
    return s ? s->hostId : 0;
}

bool hosting() {
    NetStation* s = station();
    return s && s->state == NetStation::kHosting;
}

bool joinNetGroup() {
    NetStation* s = station();
    if (!s) return false;
    // A session number of 0 means that hosting failed; the gate's port and reason are then passed
    // on for the log and the popup.
    if (s->hostSession() != 0) return true;
    tellHostingRefused(s->gate().port(), s->gate().openFailure());
    return false;
}

void answerJoinRequests() {
    if (NetStation* s = station()) s->serveJoinRequests(driverName());
}

void sendToAll(int id, const uint8_t* data, int length) {
    NetStation* s = station();
    // Null data is refused even with length 0, so a message without a body still needs a valid
    // pointer.
    if (!s || !s->networkOn() || !data || length < 0) return;
    EventPacket packet;
    // A record the packet cannot take is dropped without a warning; only a failed send is logged.
    if (packet.addData(id, data, length) < 0) return;
    if (s->gate().sendAll(packet.bytes(), packet.size()) != 0) warning("Cannot send to the stations", id);
}

int sessionStationCount() {
    // The host counts its own name table, while a guest has only the number that came with the
    // setup.
    return hosting() ? stationCount() : guestStations;
}

void setStationCount(int count) {
    // The count is held within the station slots whatever number is handed in: -1 becomes 0.
    guestStations = std::clamp(count, 0, kStationSlots);
}

}  // namespace

int chosenTruckModel() {
    // The colour picks a block of kAnmModelVariantStep models and the tech index the place within
    // it: colour 2 with index 5 gives 2 * kAnmModelVariantStep + 5.
    return kAnmModelVariantStep * multiplayerTruckColour() + multiplayerTruckTechIndex();
}

void setHostingPort(uint16_t port) {
    chosenHostingPort = port;
}

void forgetHostingPort() {
    chosenHostingPort.reset();
}

uint16_t hostingPort() {
    // Whether a port was chosen decides, not its value: a chosen 0 is returned as 0 and the
    // settings file is not read.
    return chosenHostingPort ? *chosenHostingPort : hostingPortSetting();
}

uint16_t hostedPort() {
    NetStation* s = station();
    return s && s->networkOn() ? s->gate().hostPort() : 0;
}

int acceptJoinRequest(const void* request, int stationIndex) {
    NetStation* s = station();
    if (!s || !request) return kStationRefused;
    // The sender is taken from the station's record of the message, not from the request's text.
    // This comes first, so that an outsider cannot use up a place in the name table.
    if (!remotePlayer(s->gate(), s->lastSender)) {
        warning("Join request from a station outside the session refused", s->lastSender);
        return kStationRefused;
    }
    // The request is read as zero-terminated text. On success the name is remembered under its
    // sender as the table holds it, which is the spelling guestLeftSession later searches for.
    const int index = addStationName(static_cast<const char*>(request));
    if (index == kStationRefused)
        warning("Join request refused: the name is listed already or the session is full", stationIndex);
    else
        listedGuests[s->lastSender] = stationName(index);
    return index;
}

void guestLeftSession(int player) {
    const auto it = listedGuests.find(player);
    if (it == listedGuests.end()) return;
    // The table place is looked up by name at this moment instead of being remembered. The map
    // entry goes last because its string is still needed for the search.
    removeStationName(findStationName(it->second.c_str()));
    listedGuests.erase(it);
}

void tellHostingRefused(uint16_t port, const std::string& reason) {
    // With port 5000 and the reason "in use" the popup's line reads "Port 5000: in use"; an empty
    // reason gets a general wording.
    const std::string why = reason.empty() ? "the network refused it" : reason;
    const std::string where = port ? "port " + std::to_string(port) : "any free port";
    const std::string log = "The game could not be hosted on " + where + " (" + why +
                            "); the port is set by " + kHostPortKey + " in [ENV] of truck.ini";
    warning(log.c_str(), port);
    // These lines stay until the next openSession clears them.
    setHostFailureLines({"Port " + (port ? std::to_string(port) : std::string("0")) + ": " + why,
                         std::string("Set ") + kHostPortKey + " under ENV in truck.ini"});
}

void openConnectionScreen() {
    if (GameScreen* screen = inGameScreen(kScreenConnect)) screen->open();
}

void tellLinkLost() {
    if (!session().world) return;
    // Logged before the text is looked up, so the loss is on record even when the message table
    // has no line for it.
    warning("The link to the host was lost; the game goes on alone", 0);
    const char* text = messageText(kLinkLostMessage);
    if (!text || !*text) return;
    showScreenMessage(kBannerSimulation, text, 0, 0);
    pagerPrint(text);
}

// The functions of the unnamed namespace are reached from outside only through the hooks filled
// here. A fake must be installed before this call to be kept, and calling it twice changes
// nothing.
void installFrontEndNetwork() {
    fillEmptyHook(&GameHooks::tellLinkLost, gameHooks(), tellLinkLost);
    FrontEndHooks& h = frontEndHooks();
    fillEmptyHook(&FrontEndHooks::openSession, h, openSession);
    fillEmptyHook(&FrontEndHooks::closeSession, h, closeSession);
    fillEmptyHook(&FrontEndHooks::gateOpen, h, networkGateOpen);
    fillEmptyHook(&FrontEndHooks::joinedAsGuest, h, joinedAsGuest);
    fillEmptyHook(&FrontEndHooks::joinRefused, h, joinRefused);
    fillEmptyHook(&FrontEndHooks::requestJoinAsGuest, h, requestJoinAsGuest);
    fillEmptyHook(&FrontEndHooks::pollSessionSetup, h, pollSessionSetup);
    fillEmptyHook(&FrontEndHooks::hostStation, h, hostStation);
    fillEmptyHook(&FrontEndHooks::hosting, h, hosting);
    fillEmptyHook(&FrontEndHooks::joinNetGroup, h, joinNetGroup);
    fillEmptyHook(&FrontEndHooks::answerJoinRequests, h, answerJoinRequests);
    fillEmptyHook(&FrontEndHooks::sendToAll, h, sendToAll);
    // Filled with sessionStationCount and not the name table's stationCount, so that a guest gets
    // the number from its setup.
    fillEmptyHook(&FrontEndHooks::stationCount, h, sessionStationCount);
    fillEmptyHook(&FrontEndHooks::setStationCount, h, setStationCount);
    fillEmptyHook(&PlayerSessionSteps::openConnectionScreen, playerSessionSteps(), openConnectionScreen);
    fillEmptyHook(&WorldStartSteps::multiplayerTruckModel, worldStartSteps(), chosenTruckModel);
}
