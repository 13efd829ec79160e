// Resource maps of any content in each of their forms (the first byte picks
// the form): reading never crashes, reads past its data or leaks, and
// whatever was read is loaded on demand, bound to a context and freed with
// its names.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/name_table.h"
#include "render/load_fatal.h"
#include "render/mask.h"
#include "render/render_context.h"
#include "render/texture.h"
#include "render/world_module.h"
#include "testkit/temp_dir.h"

namespace {

// Fatal reports of the map make the reading stop instead of ending the run.
void ignoreFatal(const char*, const char*) {}

// An empty folder of this run, removed at its end: text maps name files in
// it, and mapped maps are written there to be mapped.
const std::string& runFolder() {
    static const testkit::TempDir dir;
    static const std::string folder = dir.path() + "/";
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    setLoadFatalHandler(&ignoreFatal);
    const int form = 1 + data[0] % 3;
    std::vector<uint8_t> bytes(data + 1, data + size);
    const std::string path = runFolder() + "map.rmp";
    std::FILE* file = nullptr;
    if (form == kResourceMapMapped) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) return 0;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        file = std::fopen(path.c_str(), "rb");
    } else {
        file = fmemopen(bytes.data(), bytes.size(), "rb");
    }
    if (!file) return 0;
    {
        qvModule module("fuzz");
        module.setMaterialNames({"a", "b", "mat_road1"});
        module.readResourceMap(runFolder().c_str(), file, form,
                               form == kResourceMapMapped ? path.c_str() : nullptr);
        if (form == kResourceMapText) std::fclose(file);
        for (int i = 0; i < module.textures().size(); ++i) {
            if (Texture* t = module.textures()[i]) {
                t->use();
                t->unuse();
            }
        }
        for (int i = 0; i < module.masks().size(); ++i) {
            if (Mask* m = module.masks()[i]) {
                m->ensureLoaded();
                m->release();
            }
        }
        RenderContext context(nullptr);
        module.bindResources(&context);
        for (int i = 0; i < module.materialCount(); ++i) context.material(i);
    }
    NameTable::clear();
    setLoadFatalHandler(nullptr);
    return 0;
}
