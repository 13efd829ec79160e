// The weather's costs per frame and at world start, and the effect pools'
// sweep. Goals: a weather frame under 20 µs; reading weather.ini under 5 ms;
// UnManager::run over 7,500 live objects under 0.5 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "effects/pool.h"
#include "effects/tests/weather_fixture.h"
#include "effects/weather.h"
#include "effects/weather_blend.h"
#include "platform/profile.h"
#include "testkit/weather_ini_writer.h"

namespace {

// A file changed within the last tick of the file-time clock is read again
// on each look-up; measure the settled file the game meets.
void settledWeatherIni(testkit::TempDir& dir) {
    dir.write("weather.ini", testkit::sampleWeatherText());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    platform::profileFlushCache();
}

}  // namespace

// One frame of the weather task with its sun glare and thunder, in a world
// of three modules of 60 materials, wet and in the middle of the day.
static void BM_WeatherFrame(benchmark::State& state) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    settledWeatherIni(dir);
    weather_test::SkyScene scene;
    weather_test::RecordingView view;
    std::vector<std::unique_ptr<MaterialRecord>> roads;
    for (int m = 0; m < 3; ++m) {
        weather_test::RecordingView::Module module;
        module.materials.resize(60);
        for (int slot = 0; slot < 6; ++slot) {
            roads.push_back(std::make_unique<MaterialRecord>());
            module.roads[slot] = roads.back().get();
        }
        view.modules.push_back(std::move(module));
    }
    view.background = scene.group("Background_object");
    auto world = std::make_unique<NetSystemBase>();
    auto* weather = new weatherandtime(world.get(), &view, "sun_", "moon_", "rain_", "fon_", "sky_");
    weather->setClock(13.5, 0.45, 0.5, 1.0);
    setWeatherState(5, 0.5f);
    for (auto _ : state) world->runFrame(1.0 / 60);
    benchmark::DoNotOptimize(weather->sceneLight);
    world.reset();
}
BENCHMARK(BM_WeatherFrame)->Unit(benchmark::kMicrosecond);

static void BM_ReadWeatherIni(benchmark::State& state) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    settledWeatherIni(dir);
    for (auto _ : state) benchmark::DoNotOptimize(readWeatherIni(kWeatherIniFile));
}
BENCHMARK(BM_ReadWeatherIni)->Unit(benchmark::kMillisecond);

// The same with the file read and parsed afresh each time, as at the first
// world start of a session.
static void BM_ReadWeatherIniCold(benchmark::State& state) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    settledWeatherIni(dir);
    for (auto _ : state) {
        platform::profileFlushCache();
        benchmark::DoNotOptimize(readWeatherIni(kWeatherIniFile));
    }
}
BENCHMARK(BM_ReadWeatherIniCold)->Unit(benchmark::kMillisecond);

namespace {

struct Puff : PooledObject {
    void update() override { age += 0.016f; }
    float age = 0;
    float data[12] = {};
};

}  // namespace

// The sweep of fifteen full pools.
static void BM_UnManagerRun(benchmark::State& state) {
    TaskManager tasks;
    auto* manager = new UnManager(tasks, 15);
    for (int p = 0; p < 15; ++p) {
        auto pool = std::make_unique<EffectPool<Puff>>();
        pool->createObjects();
        for (int i = 0; i < kEffectPoolCapacity; ++i) pool->take();
        manager->addPool(std::move(pool));
    }
    manager->activateDirect(0);
    for (auto _ : state) tasks.tick();
    state.SetItemsProcessed(state.iterations() * 15 * kEffectPoolCapacity);
}
BENCHMARK(BM_UnManagerRun)->Unit(benchmark::kMicrosecond);
