// A radar police car's warning to the player's truck reaches the viewer's
// radar level and is used up by the frame that heard it.
#include <gtest/gtest.h>

#include "viewer/tests/viewer_world_fixture.h"
#include "viewer/vehicle_sounds.h"

namespace {

class RadarWarningTest : public viewertest::ViewerWorldTest {};

TEST_F(RadarWarningTest, TheViewerHearsAWarningInTheFrameItCame) {
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    v->radarWarning = 0.4f;
    VehicleSoundInput in;
    readVehicleSoundInput(v, in);
    EXPECT_FLOAT_EQ(in.radarLevel, 0.4f);
    viewerFrames(1);
    EXPECT_EQ(v->radarWarning, 0.0f);
    // A car that keeps measuring warns again next frame.
    v->radarWarning = 0.2f;
    readVehicleSoundInput(v, in);
    EXPECT_FLOAT_EQ(in.radarLevel, 0.2f);
}

}  // namespace
