// make_sample_world <folder>: writes the sample world that `make run` plays.
#include <cstdio>

#include "testkit/sample_world.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    if (!testkit::writeSampleWorld(argv[1])) {
        std::fprintf(stderr, "cannot write the sample world into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
