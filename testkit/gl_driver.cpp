// Keeps the loaded GL driver libraries in memory until the process ends.
#include "testkit/gl_driver.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>

#include "platform/app.h"
#include "render/display_format.h"

namespace testkit {

namespace {
int pinIfDriver(dl_phdr_info* info, size_t, void*) {
    const char* name = info->dlpi_name;
    if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium"))) {
        // A second reference with no-delete: the later unload leaves it mapped.
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}
}  // namespace

void keepGlDriverLoaded() {
    dl_iterate_phdr(pinIfDriver, nullptr);
}

std::unique_ptr<platform::Window> offscreenGlWindow(int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    platform::WindowSpec spec;
    spec.width = width;
    spec.height = height;
    std::unique_ptr<platform::Window> window = platform::Window::create(spec);
    if (window && window->hasOpenGl()) keepGlDriverLoaded();
    return window;
}

DisplayFormat glDeviceFormat() {
    DisplayFormat f;
    f.textureBytesPerPixel = 2;
    f.textureFormat = kTextureFormat565 | kTextureFormat555 | kTextureFormat4444;
    f.displayBytesPerPixel = 2;
    f.displayIs565 = true;
    f.direct3D = true;
    return f;
}

}  // namespace testkit
