// Engine update cost per frame for 1,000 scene objects, each with a running tween and a timed
// sequence, and heap allocations per frame once warm (which must be 0).
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"

namespace {

// Keeps one tween and one sequence running forever, restarting each as it ends, the way the
// board's glides, flips and fades come and go.
class Bobber : public engine::Component {
public:
    float phase = 0.0f;

protected:
    void Start() override {
        Restart();
        StartCoroutine(Tick());
    }
    void Update() override { gameObject()->Rotate({0, 1, 0}, 0.5f); }

private:
    void Restart() {
        const float target = gameObject()->position().y > 0.5f ? 0.0f : 1.0f;
        engine::Tweens::MoveY(gameObject(), target, 0.2f + phase).OnComplete([this] { Restart(); });
    }
    engine::Routine Tick() {
        for (;;) {
            co_await engine::WaitForSeconds{0.1f + phase};
            co_await engine::EndOfFrame{};
            // A short-lived sequence per tick, like a removal effect's.
            StartCoroutine(Blink());
        }
    }
    engine::Routine Blink() {
        co_await engine::NextFrame{};
        gameObject()->SetLocalScale({1.0f, 1.0f + phase, 1.0f});
    }
};

void BuildObjects(int count) {
    engine::World::Get().Shutdown();
    engine::GameObject* root = engine::GameObject::Create("root");
    for (int i = 0; i < count; ++i) {
        engine::GameObject* o = engine::GameObject::Create("o", root);
        const int row = i / 10;
        o->SetLocalPosition({static_cast<float>(i % 10), 0.0f, static_cast<float>(row)});
        o->AddComponent<Bobber>()->phase = static_cast<float>(i % 7) * 0.01f;
    }
}

void Frame() {
    engine::World::Get().BeginFrame(1.0f / 60.0f);
    engine::World::Get().EndFrame();
}

void BM_EngineFrame1000Objects(benchmark::State& state) {
    BuildObjects(1000);
    // Warm up: every pool, arena and list reaches its steady size.
    for (int i = 0; i < 3000; ++i) Frame();
    const std::uint64_t before = bench::AllocationCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        Frame();
        ++frames;
    }
    const std::uint64_t allocations = bench::AllocationCount() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frames));
    state.counters["tweens"] = engine::Tweens::ActiveCount();
    state.counters["sequences"] = engine::RoutineScheduler::RunningCount();
    engine::World::Get().Shutdown();
}
BENCHMARK(BM_EngineFrame1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
