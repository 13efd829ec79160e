// The land a person sees on the sample world, judged by the picture: at
// Town AA's loading point a building and the dock's sign are in view. The
// pictures are kept in "e2e-pictures" of the test's working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

// The pictures are judged by shares of the world's part, so a small window
// serves (the world is drawn at the game's display size).
constexpr const char* kWidth = "400";
constexpr const char* kHeight = "300";
constexpr int kWallSeconds = 300;

void keepPictures(const e2e::E2eRun& run) {
    std::error_code ec;
    const std::filesystem::path kept = std::filesystem::current_path(ec) / "e2e-pictures";
    std::filesystem::create_directories(kept, ec);
    for (const auto& entry : std::filesystem::directory_iterator(run.folder(), ec))
        if (entry.path().extension() == ".png")
            std::filesystem::copy_file(entry.path(), kept / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing, ec);
}

TEST(E2eLandPictures, ABuildingAndTheDockSignAtTownAAsLoadingPoint) {
    e2e::E2eRun run;
    run.setSetting("ENV", "xres", kWidth);
    run.setSetting("ENV", "yres", kHeight);
    const int code = run.run("land-pictures", {}, kWallSeconds);
    keepPictures(run);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: loading point:"), std::string::npos) << run.errors();
}

}  // namespace
