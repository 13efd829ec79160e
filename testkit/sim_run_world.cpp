// The simulation's own files: its tech list and its world.
#include "testkit/sim_run_world.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/hull.h"
#include "platform/profile.h"
#include "testkit/tech_file_writer.h"

namespace testkit {

namespace {

// The vehicles and roadside objects of the simulation's world.
std::string techListText(void (*moreTech)(TechListWriter&)) {
    TechListWriter list;
    addSimWorldTech(list);
    if (moreTech) moreTech(list);
    return list.text();
}

// The roadside objects' collision planes, which a start that rebuilds the
// tech cache writes into the list from their corner marks, written ahead as
// installed data carries them: the list then stays as it is, and the cache
// written from it is trusted on the next start.
bool writeRoadsideHulls(const std::string& list) {
    bool ok = true;
    for (const std::string& section : platform::profileSectionNames(list)) {
        if (section.rfind("TECH", 0) != 0) continue;
        std::vector<float> xyz;
        for (int k = 1;; ++k) {
            const std::string mark =
                platform::profileGetString(list, section, "Corner_Mark_" + std::to_string(k), "");
            float x = 0, y = 0, z = 0;
            if (std::sscanf(mark.c_str(), "%f %f %f", &x, &y, &z) != 3) break;
            xyz.insert(xyz.end(), {x, y, z});
        }
        ok = platform::writeHullPlanes(xyz.data(), xyz.size() / 3, list, section) >= 0 && ok;
    }
    platform::profileFlushCache();
    return ok;
}

}  // namespace

bool writeSimRunWorld(const std::string& folder, const SimWorldLiveTruck& liveTruck,
                      void (*moreTech)(TechListWriter&)) {
    std::error_code ec;
    const std::filesystem::path root(folder);
    std::filesystem::create_directories(root / "ENV", ec);
    const std::filesystem::path list = root / kSimTechListFile;
    bool ok;
    {
        std::ofstream out(list, std::ios::binary | std::ios::trunc);
        out << techListText(moreTech);
        ok = static_cast<bool>(out);
    }
    ok = writeRoadsideHulls(list.string()) && ok;
    // Dated a day back, as installed data is: the tech cache the first start
    // writes from it is then newer by more than the game's margin and is
    // trusted, and entering the world needs no rebuild and second start.
    std::filesystem::last_write_time(
        list, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24), ec);
    // The roads of three towns, and the simulation's data files.
    return writeSimWorld(root.string(), (root / "ENV").string(), liveTruck) && ok;
}

}  // namespace testkit
