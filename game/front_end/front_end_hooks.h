// What the front end's screens reach in parts that live elsewhere or come
// later: the network session the popups drive, the session that starts a
// game, the host page's choices, the current driver and the result screen.
// An entry left null does nothing or answers "no", so the screens run with
// whatever is installed; tests install recording fakes.
#pragma once

#include <cstdint>

struct SessionSetup;

// The network providers the multiplayer page offers.
constexpr int kProviderTcpIp = 0;
constexpr int kProviderIpx = 1;

struct FrontEndHooks {
    // ---- the network session "truck"
    // Opens it at the address (null: hosting, no address).
    void (*openSession)(const char* address) = nullptr;
    void (*closeSession)() = nullptr;
    bool (*gateOpen)() = nullptr;
    // A guest: whether the host accepted it; the join request with the
    // driver's name; one message of the host: 0 nothing, 1 data (the
    // record's id, bytes and sender), 2 the session is lost.
    bool (*joinedAsGuest)() = nullptr;
    // A guest: whether the host refused its request (the name is listed
    // already or the session is full), until the next session opens.
    bool (*joinRefused)() = nullptr;
    void (*requestJoinAsGuest)(const char* driverName) = nullptr;
    int (*pollSessionSetup)(int* id, uint8_t* data, int* length, int capacity, int* sender) = nullptr;
    // The station the accepted guest knows as the host.
    int (*hostStation)() = nullptr;
    // The host: whether it hosts, making the session's player group (false
    // when that fails), answering join requests, and sending a record to
    // every station.
    bool (*hosting)() = nullptr;
    bool (*joinNetGroup)() = nullptr;
    void (*answerJoinRequests)() = nullptr;
    void (*sendToAll)(int id, const uint8_t* data, int length) = nullptr;
    int (*stationCount)() = nullptr;
    void (*setStationCount)(int count) = nullptr;
    // The multiplayer page's provider (kProviderTcpIp, kProviderIpx, ...).
    int (*provider)() = nullptr;

    // ---- the host page's choices and the session
    // The setup the host sends (world kind, traffic, weather, time of day);
    // the guest puts a received one into the host page.
    void (*hostChoices)(SessionSetup& setup) = nullptr;
    void (*takeHostChoices)(const SessionSetup& setup) = nullptr;
    // Starts a game: a saved game's name or null, and the front-end flag.
    void (*startGame)(const char* savedGame, int frontEnd) = nullptr;
    // The current driver's name.
    const char* (*driverName)() = nullptr;
    // The result screen shows a result (after the in-game clips).
    void (*showResult)(int result) = nullptr;
    // ---- the driver, the session's display and the start-up resources
    // Whether the current driver's profile file opens; loading its bindings
    // of the current device; the driver page forgets that the multiplayer
    // page opened it.
    bool (*driverProfileReadable)() = nullptr;
    void (*loadDeviceControls)() = nullptr;
    void (*saveDeviceControls)() = nullptr;
    void (*clearDriverFromMultiplayer)() = nullptr;
    // The session's display marker (-1 while a game or a movie shows).
    void (*setDisplayMarker)(int marker) = nullptr;
    // Gives the base view the palette of "load.res".
    void (*applyLoadPalette)() = nullptr;
    // The steps of the in-game clips: close the game's screens and views,
    // stop the sounds and the music; and, when a clip ends, resume the game.
    void (*closeGameForClip)() = nullptr;
    void (*resumeGameAfterClip)() = nullptr;
    // Loads the new game after its movie.
    void (*beginNewGame)(int flag) = nullptr;
    // The game's part of the way to a fatal exit (position report, the
    // simulation's shutdown).
    void (*beforeFatalExit)() = nullptr;
    // The clock of the popups' waits, in milliseconds (null: the game clock).
    double (*now)() = nullptr;
};

FrontEndHooks& frontEndHooks();
void installFrontEndHooks(const FrontEndHooks& hooks);
