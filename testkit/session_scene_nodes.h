// The nodes and clusters a game session finds by name in the common module
// and the start-up resources, beyond the vehicles' own: placeholders that
// take the game's switching and lighting without drawing anything of note.
#pragma once

#include <string>
#include <vector>

#include "testkit/b3d_writer.h"

namespace testkit {

// The weather and the sky: the lamps "sun_lamp" (warm white), "moon_lamp"
// (pale blue), "sky_lamp" (sky blue) and "sky_lamp1" (the clouds' grey),
// the sky's light and fog "sky_env", its turning space "sky_space" and the
// dome's space "SkyDomeSpace". The street lamp groups stand in the world
// module (sample_towns.h).
std::vector<B3dNode> skyNodes();

// The dome's switch "SkyDomeKey": child 0 without a backdrop (nothing),
// child b + 1 with backdrop b. Backdrop 0, the panorama, is a band round
// the camera in "SkyDomeSpace" drawn with the module's material
// `panoramaMaterial`: the 3-D device shows the panorama so, where the
// software rasteriser draws the backdrop picture itself.
B3dNode skyDome(int32_t panoramaMaterial);

// The views' scene roots and the switches the session, the viewer and the
// lights set: "Foreground_object" holding the rain switch "rain_key" (dry,
// raining), "Background_object" holding `dome` (drawn behind the scene
// every frame), the viewer's own "Viewer_object", the
// mirror's "RainNode", the animation key "Faza8Key" (eight phases), the
// language sign "english" (other, English), the detail switches
// "GeometryKey" and "TextureSizeKey" (three levels each), the radar
// detector's "RD_Key" (off, on) and "RD_LampKey" (dark, then three levels),
// the start light's "RedSvetKey" and "GreenSvetKey" (off, on), the traffic
// lights "TrafficLightKey0" and "TrafficLightKey1" (their six states) and
// the course flags' probe "hit_flags_object" (no flag).
std::vector<B3dNode> sessionSwitchNodes(B3dNode dome);

// A roadside object's hit node "hit_<node>" with its collision switch
// "CollisionKey" (whole, hit, and a spare state as the vehicles' have).
B3dNode roadsideHitNode(const std::string& node);
// The model object of a roadside kind (the tech record's node name), which
// a present's roadside object is built from: a group with its collision
// proxy.
// With `lookMaterials` (the first look material of the scene file's table,
// vehicle_looks.h) the kind's look is drawn over its collision sphere.
B3dNode roadsideModelNode(const std::string& node, int lookMaterials = -1);

// The common module's clusters (empty): the backgrounds "fon_main_cl" and
// "fon_mount_cl" and the sky's details "sky_max_cl" and "sky_min_cl".
std::vector<std::string> commonClusterNames();

// The main menu's overlay "load.ovl" of the start-up resources, with the
// front end's cluster "2Dmenu_cl" (empty), into `folder`. False when it
// cannot be written.
bool writeMenuOverlay(const std::string& folder);

// An overlay file of the module's every resource file name holding the
// empty clusters `names`, into `folder`. False when one cannot be written.
bool writeModuleClusters(const std::string& folder, const std::string& module,
                         const std::vector<std::string>& names);

}  // namespace testkit
