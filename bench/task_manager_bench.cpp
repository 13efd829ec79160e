// One scheduler tick with 400 tasks that re-arm themselves every frame, as
// a busy world runs them (goal: under 50 µs per tick).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/task_manager.h"

namespace {

class Rearming : public Task {
public:
    Rearming(int priority) : Task(priority, "rearming") {}
    void run() override {
        ++work;
        activate(1);
    }
    int work = 0;
};

void BM_TaskManagerTick(benchmark::State& state) {
    TaskManager manager;
    std::vector<std::unique_ptr<Rearming>> tasks;
    for (int i = 0; i < 400; ++i) {
        // Priorities spread like the engine's: a few hundred distinct levels.
        tasks.push_back(std::make_unique<Rearming>((i * 37) % 401));
        manager.add(tasks.back().get());
        tasks.back()->activate(0);
    }
    for (auto _ : state) benchmark::DoNotOptimize(manager.tick());
    for (auto& t : tasks) t->detach();
}
BENCHMARK(BM_TaskManagerTick)->Unit(benchmark::kMicrosecond);

}  // namespace
