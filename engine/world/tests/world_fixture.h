// What the 3-D view tests share: a base view, a folder of module files made
// the working folder, and an empty name table afterwards.
#pragma once

#include <memory>
#include <string>

#include "engine/name_table.h"
#include "engine/view.h"
#include "engine/warning_log.h"
#include "engine/world/view3d.h"
#include "render/display_format.h"
#include "render/world_module.h"
#include "testkit/streaming_world.h"
#include "testkit/temp_dir.h"

namespace {

// The 16-bit 5-6-5 display the tests load pictures for, with or without the
// 3-D device.
inline DisplayFormat sixteenBitDisplay(bool device) {
    DisplayFormat f;
    f.textureBytesPerPixel = 2;
    f.displayBytesPerPixel = 2;
    f.displayIs565 = true;
    f.direct3D = device;
    return f;
}
inline DisplayFormat memoryFormat() {
    return sixteenBitDisplay(false);
}
inline DisplayFormat deviceFormat() {
    return sixteenBitDisplay(true);
}

class WorldFixture {
public:
    WorldFixture() : dir(testkit::TempDir::Enter::Yes), base(64, 48, 2, 0) { setWarningLogName("warn.log"); }
    ~WorldFixture() { NameTable::clear(); }

    bool write(const testkit::StreamingModule& module) {
        return testkit::writeStreamingModule(dir.path(), module);
    }
    std::string log() const { return dir.read("warn.log"); }

    testkit::TempDir dir;
    qvView base;
};

}  // namespace
