// The front end's network steps over the process's network application:
// the popups that host a session and join one, and the host's connection
// screen once its world has started. `installFrontEndNetwork` fills the
// front end's network hooks, the session's connection-screen step and the
// world start's chosen truck (entries already installed are kept, so tests
// keep their fakes).
//
// What comes from outside is checked before it counts: a typed address
// must read as a host with an optional port (join_address.h), a join
// request must come from a station of the session whose name is not yet
// listed, and the host's messages are taken only within the caller's room.
#pragma once

#include <cstdint>
#include <string>

// The session kind the front end opens ("truck"); only stations started
// for the same kind meet.
constexpr const char* kFrontEndSessionKind = "truck";

void installFrontEndNetwork();

// A guest whose link to the host was lost while it played: the game goes
// on, and the banner and the pager say that the connection to the host was
// lost (the message popup's text for it). Nothing without a game (the
// popups that wait for the host report the loss themselves).
void tellLinkLost();
// The message table's line for a lost connection to the host.
constexpr int kLinkLostMessage = 309;

// The settings file's key ([ENV]) for the port a hosted session listens
// on; the default port when it is missing or outside 1-65535.
constexpr const char* kHostPortKey = "hostport";

// The port a hosted session listens on (0: any free port), chosen by the
// program over the settings file's; `forgetHostingPort` returns to the
// settings file's.
void setHostingPort(uint16_t port);
void forgetHostingPort();
// A host whose port could not be opened (0: any free port) says why: the
// port, the system's reason and where the port is set, in the warning log
// and under the message popup's "could not be created".
void tellHostingRefused(uint16_t port, const std::string& reason);

// The port a session hosted now would listen on.
uint16_t hostingPort();
// The port of the session this station hosts (0 when it hosts none).
uint16_t hostedPort();

// The host's answer to a join request (the requester's text, its name):
// the station table index of the newly listed name, or 255 when the
// sender is not a station of the session, the name is listed already or
// the table is full. A listed guest whose player leaves while the host
// waits is taken off the list.
int acceptJoinRequest(const void* request, int stationIndex);
// The host's step when a player leaves while it waits: a guest listed for
// that player is taken off the list (its name is free again).
void guestLeftSession(int player);

// The truck of the "MTB" world as the session registers it: the
// multiplayer page's colour as the model's variant over its make's tech
// record (no record of the make is fatal, "Incorrect prefix").
int chosenTruckModel();

// Opens the host's connection screen (the session's step once the host's
// world has started).
void openConnectionScreen();
