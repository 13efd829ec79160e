// A small world for the weather's tests: the system view's stand-in, a room
// view that records what the weather writes, and the named nodes the
// weather, the sun glare and the glass look for, defined in the name table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "effects/weather_view.h"
#include "engine/name_table.h"
#include "net/system_view.h"
#include "render/group_nodes.h"
#include "render/material.h"
#include "render/palette.h"
#include "testkit/recording_weather_view.h"
#include "testkit/temp_dir.h"

namespace weather_test {

// The room view of the weather tests.
using RecordingView = testkit::RecordingWeatherView;

// The nodes of the sky, the sun glare, the rain and the street lamps, named
// as the game's modules name them, in the global name table.
class SkyScene {
public:
    SkyScene() {
        for (int k = 0; k <= 8; ++k) space("sun_s" + std::to_string(k));
        glare0 = group("sun_g0");
        glare1 = group("sun_g1");
        sunLamp = lamp("sun_lamp");
        moonLamp = lamp("moon_lamp");
        skyLamp = lamp("sky_lamp");
        cloudLamp = lamp("sky_lamp1");
        skySpace = space("sky_space");
        rainKey = twoWaySwitch("rain_key");
        skyEnv = add(std::make_unique<EnvNode>("sky_env"));
        for (int i = 0; i < 16; ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "ILLUM_LEVEL_%02d", i);
            lampGroups[i] = twoWaySwitch(name);
        }
    }
    ~SkyScene() { NameTable::clear(); }
    SkyScene(const SkyScene&) = delete;
    SkyScene& operator=(const SkyScene&) = delete;

    qvSpace* spaceNamed(const std::string& name) {
        return static_cast<qvSpace*>(NameTable::find(name.c_str()));
    }

    qvSpace* space(const std::string& name) { return add(std::make_unique<qvSpace>(name.c_str())); }
    qvNode* group(const std::string& name) { return add(std::make_unique<qvGroupNode>(name.c_str())); }
    LampNode* lamp(const std::string& name) { return add(std::make_unique<LampNode>(name.c_str())); }
    qvCaseNode* twoWaySwitch(const std::string& name) {
        qvCaseNode* node = add(std::make_unique<qvCaseNode>(name.c_str()));
        node->setListCount(2);
        return node;
    }

    qvNode* glare0;
    qvNode* glare1;
    LampNode* sunLamp;
    LampNode* moonLamp;
    LampNode* skyLamp;
    LampNode* cloudLamp;
    qvSpace* skySpace;
    qvCaseNode* rainKey;
    EnvNode* skyEnv;
    qvCaseNode* lampGroups[16];

private:
    template <class T>
    T* add(std::unique_ptr<T> node) {
        T* p = node.get();
        NameTable::define(node->getName(), p);
        nodes_.push_back(std::move(node));
        return p;
    }
    std::vector<std::unique_ptr<qvNode>> nodes_;
};

}  // namespace weather_test
