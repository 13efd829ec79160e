// The pictures the sample world's effects are drawn with, in the common
// module, each cut out of black: the fire's flame, the smoke's puff (which
// the effects draw at their transparency) and the pieces a crash throws
// (a torn panel, a wheel, a lamp's shard).
#pragma once

#include <string>
#include <vector>

#include "testkit/resource_map_writer.h"

namespace testkit {

// The texture entries, in a row of the module's "TEXTUREFILES" whose first
// one is numbered `firstTexture` below.
std::vector<MapEntry> effectTextureEntries();
// The material line of an effect material of that module ("burn01",
// "msmoke03", "crPart2", ...) drawn with those textures; empty for a
// material they do not serve.
std::string effectTextureMaterialLine(const std::string& material, int firstTexture);

}  // namespace testkit
