// Two stations over 127.0.0.1, each a process of the driver in its own
// copy of the sample world: the host hosts "MENV" from its menus on a free
// port, the guest joins "127.0.0.1:<port>" from its menus, both enter the
// world, each sees the other's truck as a copy (the guest sees the host's
// move), and both end on Alt+F4 with clean logs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/tests/e2e_run.h"
#include "platform/profile.h"

namespace {

constexpr int kWallSeconds = 120;
constexpr auto kPortPatience = std::chrono::seconds(60);

// The port line the host wrote; 0 until it is there.
int portHostedBy(const e2e::E2eRun& host) {
    const std::string errors = host.errors();
    const size_t at = errors.find("e2e: hosting port=");
    int port = 0;
    if (at != std::string::npos) std::sscanf(errors.c_str() + at, "e2e: hosting port=%d", &port);
    return port;
}

// The guest plays under a driver name of its own: the host refuses a name
// it lists already.
void nameTheDriver(const e2e::E2eRun& run, const char* name) {
    platform::profileWriteString(run.folder() + "/truck.ini", "EFFECTS", "lastp", name);
    platform::profileFlushCache();
}

// The network worlds: the sample world has only the single game's "ENV";
// its copies stand in for "MENV" (the world and the simulation's data) and
// "MTR" (a network game's terrain files) where it has none.
void addNetworkWorlds(const e2e::E2eRun& run) {
    namespace fs = std::filesystem;
    const fs::path root = run.folder();
    for (const char* folder : {"MENV", "MTR"}) {
        std::error_code ec;
        if (fs::exists(root / folder, ec)) continue;
        fs::copy(root / "ENV", root / folder, fs::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << "copying ENV to " << folder << ": " << ec.message();
    }
}

// Disabled until both stations can enter the network world: the host
// hosts from its menus, the guest joins "127.0.0.1:<port>" from its menus,
// is listed, and the host's start reaches both stations' world start; then
// the simulation ends both programs with "Vehicle not found
// PETERBILT_TRACTOR1": the multiplayer page's truck makes name models the
// sample world's tech list does not have. The sample world also has no
// network worlds of its own ("MENV", "MTR"; the run copies "ENV").
TEST(E2eTwoStations, DISABLED_AGuestJoinsTheHostAndEachSeesTheOthersTruck) {
    e2e::E2eRun host, guest;
    addNetworkWorlds(host);
    addNetworkWorlds(guest);
    nameTheDriver(guest, "Guest");
    const std::string done = guest.folder() + "/guest-saw-the-host";
    ASSERT_TRUE(host.start("host", {"done=" + done}, kWallSeconds));

    int port = 0;
    const auto limit = std::chrono::steady_clock::now() + kPortPatience;
    while ((port = portHostedBy(host)) == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(port, 0) << host.errors();

    ASSERT_TRUE(guest.start("join", {"port=" + std::to_string(port), "done=" + done}, kWallSeconds));
    const int guestCode = guest.wait();
    const int hostCode = host.wait();
    e2e::expectCleanRun(guest, guestCode, e2e::kSessionWarnings);
    e2e::expectCleanRun(host, hostCode, e2e::kSessionWarnings);
    EXPECT_NE(guest.errors().find("e2e: the guest sees the host's truck move"), std::string::npos)
        << guest.errors();
    EXPECT_NE(host.errors().find("e2e: the host sees the guest's truck"), std::string::npos) << host.errors();
}

}  // namespace
