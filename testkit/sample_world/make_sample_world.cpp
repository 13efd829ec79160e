// make_sample_world <folder>: writes the sample world that `make run` plays.
#include <cstdio>
#include <filesystem>

#include "testkit/sample_world.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    if (!testkit::writeSampleWorld(argv[1], testkit::kSamplePlayerLorry)) {
        std::fprintf(stderr, "cannot write the sample world into %s\n", argv[1]);
        return 1;
    }
    // The tech cache, so that the first start can enter the world.
    std::error_code ec;
    const std::filesystem::path previous = std::filesystem::current_path(ec);
    std::filesystem::current_path(argv[1], ec);
    const bool cached = !ec && testkit::writeSampleTechCache();
    std::filesystem::current_path(previous, ec);
    if (!cached) {
        std::fprintf(stderr, "cannot write the tech cache into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
