// Placeholder backgrounds of the world events' info panel: the order
// (also the presents'), vehicle sale, driver hire and information point
// panels, each a plain box of its own colour in a white frame, tall and
// wide enough to lie under every text of its panel (positions from the
// panel origin), for the 16-bit folders of both pixel formats.
#pragma once

#include <vector>

#include "testkit/resource_map_writer.h"

namespace testkit {

constexpr int kInfoPanelWidth = 260;
constexpr int kInfoPanelHeight = 760;
constexpr int kInfoListWidth = 420;
constexpr int kInfoListHeight = 800;

// TEXTUREFILES entries: "m_15\BackOrder.txr" ... "m_16\BackInfo.txr".
std::vector<MapEntry> infoPanelTextureEntries();

}  // namespace testkit
