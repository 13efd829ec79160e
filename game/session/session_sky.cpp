// The sky of a started world, the wipers' frame and the two helpers of the
// vehicle motion.
#include "game/session/session_sky.h"

#include <string>

#include "effects/node_shown.h"
#include "effects/weather.h"
#include "engine/ini.h"
#include "game/app/truck_settings.h"
#include "game/session/sky_settings.h"
#include "moving/anm_key.h"
#include "physics/collision_query.h"
#include "platform/profile.h"
#include "render/node.h"
#include "render/overlay.h"
#include "sound/music_player.h"
#include "sound/sound_source.h"

namespace {

// Music starts only above this volume of the sound page.
constexpr int kMusicAudible = 5;
// [EFFECTS] `wdemo` is read as a text of this many characters.
constexpr int kDemoSwitchLength = 10;

qvNode* named(const char* name) {
    return findNodeIn(nullptr, name);
}

void skySwitchOn(const char* clusterName) {
    // The cast is unchecked, so an object found under this name has to be a Cluster.
    if (auto* cluster = static_cast<Cluster*>(findObject(clusterName))) cluster->load();
}

// One smoothed volume for the whole program: it carries over from call to call, and from session
// to session unless resetSplash is called.
SplashVolume theSplash;

}  // namespace

SessionWipers::SessionWipers(NetSystemBase* world_, WeatherView* view_, bool accelerator_, int detail_,
                             bool soundOn)
    : GlassDrops(world_, view_, named("rain_node"), named("GlassKey"), "glass", named("Wiper"),
                 named("WiperSpace"), named("Wiper1"), named("Wiper1Space"), named("Wiper2"),
                 named("Wiper2Space")),
      accelerator(accelerator_),
      detail(detail_) {
    control.glassFlags = kGlassRaining | kGlassWiping | kGlassWet;
    control.state = 1;
    // The flags live twice, in the control and in the GlassDrops base. They start equal here, and
    // run() copies them across at each handover.
    glassFlags = control.glassFlags;
    if (soundOn) wipersSound = static_cast<SoundSource*>(findObject("wipersSound"));
}

// One frame: the viewer and the weather are gathered into a view, the control applies view, key
// and start, the base draws on, and the rain comes last. The order matters, as each step works on
// the flag word the step before left.
void SessionWipers::run() {
    WiperViewer viewer;
    // Without a viewer callback the defaults of WiperViewer stand.
    if (wiperLink().viewer) wiperLink().viewer(viewer);
    WiperView v = wiperViewOf(accelerator, viewer.outsideCamera, viewer.lookingAside);
    const weatherandtime* weather = currentWeather();
    // Rain falls on the glass by the weather's level, whatever the hour: a
    // fine noon leaves the glass dry, a stormy night runs with drops.
    v.weatherLevel = weather ? weather->badWeatherLevel(0) : 0.0;
    v.detail = detail;
    v.height = viewer.height;
    // The weather clears the rain bits of a preset without rain: the word
    // is shared, so the frame starts from what it holds now.
    control.glassFlags = glassFlags;
    control.applyView(v);
    setNodeShown(wiper1, v.inside);
    setNodeShown(wiper2, v.inside);
    if (control.takeKey()) control.startPending = true;
    // Taken before applyStart, so the sound test below sees the request even if applyStart settles
    // it. The sound then needs a state of 0, the inside view, a sound object that was found and no
    // playWiperSound in the link.
    const bool wasPending = control.startPending;
    control.applyStart(v.inside);
    if (wasPending && !control.state && v.inside && wipersSound && !wiperLink().playWiperSound)
        wipersSound->playLooped(0.6f, 0.6f, 0);
    // The base reads and changes its own word, so the control's flags are handed over before it
    // runs and taken back after it. Leaving out either copy would lose one side's changes.
    glassFlags = control.glassFlags;
    vehicleSpeed = viewer.speed;
    GlassDrops::run();
    control.glassFlags = glassFlags;
    control.applyRain(v);
    glassFlags = control.glassFlags;
}

SessionSky loadSkySettings(const SkySettings& s) {
    SessionSky sky;
    if (s.musicOn) {
        // Both volumes are percentages, so their product is divided by 10000: 80 and 50 give 0.4.
        // The threshold on the next line looks at the music volume alone.
        setMusicVolume(s.musicVolume * s.masterVolume / 10000.0);
        if (s.musicVolume > kMusicAudible) startMusicThread();
    }
    if (s.prepareCameras) s.prepareCameras();
    resetCollisionNodeCache();

    auto* weather = new weatherandtime(s.world, s.view, "sun_", "moon_", "rain_", "fon_", "sky_");
    weather->setClock(s.startHour, s.weatherPhase, s.timeTempo, s.weatherTempo);
    weather->fineShare = static_cast<float>(s.weatherValue);
    if (s.networkGame)
        weather->weatherFlags |= kSharedWeather;
    else
        weather->weatherFlags &= ~kSharedWeather;
    sky.weather = weather;
    weather->demoCycle =
        platform::profileGetString(kTruckIni, "EFFECTS", "wdemo", "off", kDemoSwitchLength) == "on" ? 1 : 0;

    // Without an accelerator no wipers are made: sky.wipers stays null and the weather is given no
    // drops.
    if (s.accelerator) {
        setGlassDrawMode(glassDrawModeFor(s.directGlass, s.textureState, s.detail1, s.detail2));
        sky.wipers = new SessionWipers(s.world, s.view, s.accelerator, s.detail1, s.soundOn);
        weather->glassDrops = sky.wipers;
        // Replaces the state of 1 set by the constructor, so a loaded game gets its own wiper
        // state back.
        sky.wipers->control.state = s.wiperState;
    }
    if (sky.wipers) {
        sky.wipers->activate(1);
        sky.wipers->wiperAngle = 0;
    }

    // The region is worked out once and used for both the weather preset and the background, so
    // the two agree.
    const SkyRegion region = skyRegionOf(s.cameraModule);
    applySkyRegion(region);
    switchBackgroundOn(region.mountain != 0);

    sky.phases = new anmkey(s.world, kFazaKey, kFazaPhases, kFazaPeriod);
    if (s.setFarDistances) s.setFarDistances(kMirrorFarDistance, kWorldFarDistance);
    if (qvNode* sign = named(kLanguageSign)) setSwitchIndex(sign, s.english ? 1 : 0);
    return sky;
}

void switchBackgroundOn(bool mountains) {
    skySwitchOn(mountains ? kMountainBackground : kMainBackground);
}

double playSplash(double speed, uint32_t contactFlags) {
    // The step runs before the sound is looked up, so the volume goes on smoothing and is returned
    // even in a world without "splashSound". A negative step leaves before the sound is touched.
    const double volume = theSplash.step(speed, contactFlags);
    if (volume < 0) return volume;
    if (auto* sound = static_cast<SoundSource*>(findObject("splashSound"))) {
        const auto v = static_cast<float>(volume);
        sound->playLooped(v, v, 0);
    }
    return volume;
}

void resetSplash() {
    theSplash.reset();
}
