// RecordingView: a render context drawing onto a recording 3-D device, for
// tests of what the scene's drawing code asks of the device. It installs
// the device for its lifetime and starts and ends with no remembered
// material, so tests do not see each other's state.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "render/palette.h"
#include "render/render_context.h"
#include "render/surface.h"
#include "testkit/recording_gfx.h"

namespace testkit {

class RecordingView {
public:
    RecordingView();
    ~RecordingView();
    RecordingView(const RecordingView&) = delete;
    RecordingView& operator=(const RecordingView&) = delete;

    // The recorded lines that begin with one of the prefixes, in order.
    std::vector<std::string> linesOf(std::initializer_list<const char*> prefixes) const;

    RecordingGfx gfx;
    Palette palette;
    Surface target;
    std::unique_ptr<RenderContext> context;
};

}  // namespace testkit
