// A frame of a talk screen on an 800 × 600 16-bit screen over the still
// picture: the racketeers' vehicle picker, the heaviest state (the offer
// asked anew each frame, its figures and texts drawn), once with a seller
// of every model and once with a seller who refuses all but the last model
// (a step each frame, so that each frame asks every model).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/sys_appl.h"
#include "game/app/still_picture.h"
#include "game/in_game/talk_screen.h"
#include "game/tests/talk_fake_link.h"
#include "render/surface.h"
#include "screen_bench_support.h"
#include "testkit/temp_dir.h"

namespace {

void pickerFrame(benchmark::State& state, bool refuseAllButOne) {
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    ScreenBenchPictures pictures{"m_16\\F5m_ans_cost.txr"};
    auto app = std::make_unique<ScreenBenchApp>();
    talk::FakeTalkLink link;
    if (refuseAllButOne)
        for (int m = 0; m + 1 < kPickerModels; ++m) link.refusedModels.insert(pickerModelName(m, 0));
    installTalkLink(&link);
    if (auto* screen = dynamic_cast<Surface*>(app->baseView->surface())) captureStillPictureFrom(*screen);
    auto* talk = new TalkScreen(app->baseView, {0, 0, 799, 599}, kTalkMafia);
    app->registerView(talk);
    talk->openWith(talk::kPartner);
    link.clock += kTalkShowMs;
    talk->execute();
    talk->onScreenCommand(kTalkMafiaVehicleQuestion);
    for (int i = 0; i < 2; ++i) {
        link.endVoices();
        talk->execute();
    }
    talk->onScreenCommand(kTalkPreviousModel);
    link.offersAsked = 0;
    for (auto _ : state) {
        // A step away from the one model sold walks the whole list again.
        if (refuseAllButOne) talk->onScreenCommand(kTalkPreviousModel);
        link.clock += 20;
        talk->execute();
        benchmark::ClobberMemory();
    }
    state.counters["offers asked per frame"] =
        benchmark::Counter(link.offersAsked, benchmark::Counter::kAvgIterations);
    installTalkLink(nullptr);
    releaseStillPicture();
}

void BM_TalkPickerFrame800x600(benchmark::State& state) {
    pickerFrame(state, false);
}
BENCHMARK(BM_TalkPickerFrame800x600)->Unit(benchmark::kMicrosecond);

void BM_TalkPickerFrameSellerRefusesAllButOne(benchmark::State& state) {
    pickerFrame(state, true);
}
BENCHMARK(BM_TalkPickerFrameSellerRefusesAllButOne)->Unit(benchmark::kMicrosecond);

}  // namespace
