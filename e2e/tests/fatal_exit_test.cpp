// A fatal exit while an arcade single game runs on the sample world (the
// page's ARCADE reaches the truck's model, [EFFECTS] `vmode` puts the
// viewer outside, Ctrl and "-" start the diagnostic dump of the
// vehicles): the warning
// log tells where the player's truck stood, and the program ends with the
// fatal exit code.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tests/e2e_run.h"
#include "engine/warning_log.h"

namespace {

TEST(E2eFatalExit, TheWarningLogTellsWhereTheTruckStood) {
    e2e::E2eRun run;
    // The remembered outside view: the viewer starts outside the cab.
    run.setSetting("EFFECTS", "vmode", "on");
    // The vehicles' trace, which Ctrl and "-" raise to dumping.
    run.setSetting("CAR", "trace_veh", "on");
    const int code = run.run("fatal-exit", {}, 240);
    EXPECT_EQ(code, kFatalExitCode) << run.errors();
    const std::string errors = run.errors();
    const std::string mark = "e2e: the truck stands in ";
    const size_t at = errors.find(mark);
    ASSERT_NE(at, std::string::npos) << errors;
    const std::string room = errors.substr(at + mark.size(), errors.find('\n', at) - at - mark.size());
    ASSERT_FALSE(room.empty()) << errors;
    EXPECT_NE(errors.find("e2e: an arcade truck"), std::string::npos) << errors;
    EXPECT_NE(errors.find("e2e: outside view 1"), std::string::npos) << errors;
    const std::string warnings = run.read("warn.log");
    const size_t position = warnings.find("warning : Pos=");
    ASSERT_NE(position, std::string::npos) << warnings;
    EXPECT_NE(warnings.find(". Room=" + room + " ", position), std::string::npos) << warnings;
    // Beside the fatal error's own report.
    EXPECT_NE(warnings.find("a fatal exit on purpose"), std::string::npos) << warnings;
    // The diagnostic overlay's dump of the vehicles, the player's truck among them.
    EXPECT_NE(warnings.find("GlobalTIME="), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("VEHICLE="), std::string::npos) << warnings;
    EXPECT_EQ(errors.find("ERROR: AddressSanitizer"), std::string::npos) << errors;
}

}  // namespace
