// The weather and the time of day a person sees on the sample world: a game
// started at noon in fine weather against one started at night in the
// worst, on the same spot (the start at Town AA). The night is clearly
// darker and wet, it rains on the glass and the drops gather there; at noon
// the glass stays dry; the street lamp beside the start burns at night and
// is out at noon. The pictures go to the run's gallery.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

constexpr const char* kWidth = "400";
constexpr const char* kHeight = "300";
constexpr int kWallSeconds = 300;
// The mean brightness (0 … 255) of the world part must differ by at least
// this much between noon and night.
constexpr double kClearMargin = 30.0;
// The street lamp's head beside the start burns in at least this many
// pixels of the night's picture (some 35 at 400 x 300).
constexpr double kLampGlow = 10;

// A new game at `hour` with the weather slider at `fine` (0 the worst
// weather, 100 the finest), started in its own folder.
struct WeatherRun {
    WeatherRun(const std::string& name_, const std::string& hour, const std::string& fine) : name(name_) {
        run.setSetting("ENV", "xres", kWidth);
        run.setSetting("ENV", "yres", kHeight);
        run.setSetting("EFFECTS", "timestart", hour);
        run.setSetting("EFFECTS", "weats", fine);
        started = run.start("weather-pictures", {"name=" + name}, kWallSeconds);
    }
    // The run's end, checked; its weather line.
    std::map<std::string, double> finish() {
        EXPECT_TRUE(started) << name;
        const int code = started ? run.wait() : -1;
        e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
        std::map<std::string, double> values = e2e::reportValues(run.errors(), "weather");
        EXPECT_FALSE(values.empty()) << name << ": " << run.errors();
        return values;
    }
    std::string name;
    e2e::E2eRun run;
    bool started = false;
};

TEST(E2eWeatherPictures, NightRainAgainstAClearNoonOnTheSameSpot) {
    // The two games run side by side.
    WeatherRun noonRun("noon-clear", "12", "100");
    WeatherRun nightRun("night-rain", "0", "0");
    std::map<std::string, double> noon = noonRun.finish();
    std::map<std::string, double> night = nightRun.finish();
    if (noon.empty() || night.empty()) return;

    EXPECT_NEAR(noon["hour"], 12.0, 0.5);
    EXPECT_LT(noon["bad"], 0.2);
    EXPECT_GT(night["bad"], 0.8);
    EXPECT_GT(noon["light"], night["light"]);

    // What the pictures show: night is darker in both views.
    EXPECT_GT(noon["outside"] - night["outside"], kClearMargin)
        << "noon " << noon["outside"] << ", night " << night["outside"];
    EXPECT_GT(noon["cab"] - night["cab"], kClearMargin)
        << "noon " << noon["cab"] << ", night " << night["cab"];

    // Rain on the glass at night, the drops gathered; none at noon.
    EXPECT_EQ(night["rain"], 1);
    EXPECT_EQ(noon["rain"], 0);
    EXPECT_GT(night["drops"], 0);
    EXPECT_EQ(noon["drops"], 0);
    EXPECT_GT(night["wet"], 0.5);
    EXPECT_EQ(noon["wet"], 0);

    // The street lamp beside the start burns at midnight; at noon it is
    // out.
    EXPECT_GE(night["glow"], kLampGlow);
    EXPECT_EQ(noon["glow"], 0);
    // The burning lamps' halos are drawn late, by the twins their static
    // glows hand over; the lamps that are out hand over none.
    EXPECT_GT(night["twins"], 0);
    EXPECT_EQ(noon["twins"], 0);
}

}  // namespace
