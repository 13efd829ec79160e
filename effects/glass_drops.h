// The rain drops on the front glass bound to the glass's material: the drop
// layer draws into the material's texture, the glass key (a switch node)
// shows the layer while the glass is wet, the rain node shows while it
// rains, and the three wiper spaces follow the blade. In the direct drawing
// mode the picture behind the glass is copied from the last frame into the
// glass texture with a small refraction, a quarter of the texels a frame.
//
// The game passes the nodes "rain_node", "GlassKey", the material "glass"
// and the wiper nodes "Wiper", "WiperSpace", "Wiper1", "Wiper1Space",
// "Wiper2", "Wiper2Space"; the masks are "txr\<material>_1.msk" (fixed
// drops) and "txr\<material>_2.msk" (running drops). What is missing is
// reported as a warning and the layer is then never drawn.
#pragma once

#include "effects/wipers.h"

class WeatherView;
struct FramePixels;

// Where the copied picture begins on the frame, and how much of the frame's
// width and height it leaves out.
constexpr int kGlassCopyLeft = 20;
constexpr int kGlassCopyTop = 50;
constexpr int kGlassCopyWidthMargin = 41;
constexpr int kGlassCopyHeightMargin = 100;

// The refraction offsets, small values in −9 … 9.
constexpr int kGlassOffsets = 256;
extern const int8_t glassOffsets[kGlassOffsets];

class GlassDrops : public wipers {
public:
    static constexpr int kPriority = 9;
    static constexpr double kDropRate = 20.0;
    static constexpr double kRestAngle = -0.12217305;

    GlassDrops(NetSystemBase* world, WeatherView* view, qvNode* rainNode, qvNode* glassKey,
               const char* materialName, qvNode* wiper, qvNode* wiperSpace, qvNode* wiper1,
               qvNode* wiper1Space, qvNode* wiper2, qvNode* wiper2Space);
    // The drop texture gives the layer's pixels back before the layer goes.
    ~GlassDrops() override;
    void run() override;

    // Copies the frame into the glass texture: the texels whose row and
    // column take their turn in `frame` (the frame counter).
    void copyFrame(const FramePixels& picture, int frame);

    WeatherView* view = nullptr;
    qvNode* rainNode = nullptr;
    qvNode* glassKey = nullptr;
    Texture* glassTexture = nullptr;
};
