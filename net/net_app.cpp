// The network application: the settings switch and the release step.
#include "net/net_app.h"

#include <string>

#include "engine/release_chain.h"
#include "net/network_gate.h"
#include "platform/profile.h"

namespace {

// [ENV] net is read into a buffer of this size.
constexpr size_t kSwitchBufferSize = 16;

// Closes the published network application's session; runs on the release
// chain, so a fatal error anywhere closes it before the program ends.
void netFatalHook() {
    if (NetStation* station = networkApplication()) station->closeSession();
}

}  // namespace

qvNetApp::qvNetApp(const char* settingsName, const char* folder) : qvSysAppl(settingsName, folder) {
    lastSender = 0;
    hostId = 0;
    setNetworkApplication(this);
    addReleaseStep(netFatalHook);

    const std::string value =
        platform::profileGetString(settingsPath(), "ENV", "net", "off", kSwitchBufferSize);
    networkOn_ = value == "on" ? 1 : 0;
    if (networkOn_ && gate().init(kStartKind) != 0) networkOn_ = 0;

    nextStation = 1;
    state = kNotPlaced;
    localStationIndex = 0;
    acceptCode = 0;
    acceptCallback = nullptr;
    connectionIndex = 0;
    connected = 0;
}

void qvNetApp::step() {
    if (pauseFlag && networkOn() && gate().connected()) gate().serve(0);
    qvSysAppl::step();
}

qvNetApp::~qvNetApp() {
    closeSession();
    removeReleaseStep(netFatalHook);
    if (networkApplication() == this) setNetworkApplication(nullptr);
}
