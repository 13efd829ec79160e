// The run helpers the scenarios share: when stations that play together play
// once more (the leak checker's own crash at a station's exit, and nothing
// else), and the fresh world such a second run starts on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/tests/e2e_run.h"
#include "platform/profile.h"

namespace {

// The two lines the leak checker writes when its helper thread crashes.
constexpr const char* kTracerCrash =
    "Tracer caught signal 11: addr=0x0 pc=0x0 sp=0x0\n"
    "==1234==LeakSanitizer has encountered a fatal error.\n";

void writeErrors(const e2e::E2eRun& run, const std::string& text) {
    std::ofstream(run.folder() + "/e2e-stderr.txt", std::ios::binary) << text;
}

TEST(E2eRunHelpers, StationsPlayAgainOnlyWhenTheLeakCheckerAloneFailed) {
    struct Case {
        const char* what;
        int hostCode;
        std::string hostErrors;
        int guestCode;
        std::string guestErrors;
        bool again;
    };
    const std::string clean = "e2e: the main menu at frame 900\n";
    const Case cases[] = {
        {"both ended cleanly", 0, clean, 0, clean, false},
        {"the guest's checker crashed at its exit", 0, clean, 1, clean + kTracerCrash, true},
        {"both checkers crashed", 1, kTracerCrash, 1, kTracerCrash, true},
        {"the host's checker crashed, the guest failed its scenario", 1, kTracerCrash, 3,
         "e2e: FAILED: the host's truck was not seen\n", false},
        {"a leak reported, not a crash of the checker", 1,
         "==1234==ERROR: LeakSanitizer: detected memory leaks\n", 0, clean, false},
        {"the signal without the checker's fatal error", 1, "Tracer caught signal 11\n", 0, clean, false},
        {"the checker's text in a run that passed", 0, kTracerCrash, 0, clean, false},
        {"the host failed its scenario", 3, "e2e: FAILED: the guest did not join\n", 0, clean, false},
    };
    e2e::E2eRun host, guest;
    for (const Case& c : cases) {
        writeErrors(host, c.hostErrors);
        writeErrors(guest, c.guestErrors);
        EXPECT_EQ(e2e::onlyTheLeakCheckerFailed({{&host, c.hostCode}, {&guest, c.guestCode}}), c.again)
            << c.what;
    }
}

TEST(E2eRunHelpers, ARenewedRunStartsOnAFreshWorldWithItsSettings) {
    e2e::E2eRun run;
    run.setSetting("ENV", "xres", "400");
    run.setSetting("ENV", "debugtime", "0");
    const std::string before = run.folder();
    writeErrors(run, kTracerCrash);
    std::filesystem::create_directories(before + "/talk");

    run.renew();
    EXPECT_NE(run.folder(), before);
    EXPECT_FALSE(std::filesystem::exists(before)) << "the first run's folder stays";
    EXPECT_TRUE(run.errors().empty()) << run.errors();
    EXPECT_FALSE(std::filesystem::exists(run.folder() + "/talk"));
    const std::string settings = run.folder() + "/truck.ini";
    EXPECT_EQ(platform::profileGetInt(settings, "ENV", "xres", -1), 400);
    EXPECT_EQ(platform::profileGetInt(settings, "ENV", "debugtime", -1), 0);
    // The sample world is there whole: its settings beside the run's own.
    EXPECT_NE(platform::profileGetInt(settings, "ENV", "yres", -1), -1);
}

}  // namespace
