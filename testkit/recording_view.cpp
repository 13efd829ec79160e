// A render context over a recording device.
#include "testkit/recording_view.h"

#include "render/render_device.h"

namespace testkit {

// Sets up a render context on a 64 by 64 surface, with the device and palette in place before the
// context is made, and picks recorded device lines by prefix.
RecordingView::RecordingView() : target(64, 64, 2, kSurfaceDevice) {
    installRenderDevice(&gfx);
    target.setPalette(&palette);
    forgetRememberedMaterial();
    context = std::make_unique<RenderContext>(&target);
}

RecordingView::~RecordingView() {
    // Members are destroyed only after this body, so without the reset the context would outlive
    // the device's installation.
    context.reset();
    forgetRememberedMaterial();
    installRenderDevice(nullptr);
}

std::vector<std::string> RecordingView::linesOf(std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> kept;
    // A line is kept once per matching prefix: "draw" and "draw 4" together keep "draw 4 6" twice.
    for (const std::string& line : gfx.lines())
        for (const char* p : prefixes)
            if (line.rfind(p, 0) == 0) kept.push_back(line);
    return kept;
}

}  // namespace testkit
