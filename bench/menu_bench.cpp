// The menu frame: five minutes of the main menu at a fixed 1/60 s step after a minute of warm-up,
// with the UI input pass (focus navigation) and the world frame: the demo tower turning, rising,
// losing its top line and refilling below, the theme sequence every 0.03 s, and whatever the
// menu's background runs. Reported as median and 99th percentile per frame, heap allocations
// per steady frame (they must be 0) and the draw calls the menu asks for (counted by the null
// backend). The game's frame is BM_BoardBotGame's, measured the same way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "AllocCounter.h"
#include "audio/AudioManager.h"
#include "data/DataManager.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/FileUtil.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UISystem.h"
#include "menu/MainMenuHandler.h"
#include "scenes/Scenes.h"
#include "services/LeaderBoardHandler.h"

namespace {

constexpr int kWarmFrames = 60 * 60;
constexpr int kMeasuredFrames = 5 * 60 * 60;

void BM_MenuFrame(benchmark::State& state) {
    const std::string dir = (std::filesystem::temp_directory_path() / "quadrelle-bench").string();
    engine::DataPath::SetPersistentDataPath(dir);
    engine::Random::InitState(7);
    engine::World& world = engine::World::Get();
    world.Shutdown();
    DataManager::Instance()->SetCurrentSpawnControllerType(
        static_cast<SpawnControllerType>(state.range(0)));
    RegisterScenes();
    world.LoadScene(0);
    world.Flush();
    auto renderer = engine::CreateNullRenderer();
    renderer->Render(world, 540, 960);

    std::vector<double> frameMicros;
    frameMicros.reserve(kMeasuredFrames);
    std::uint64_t allocations = 0;
    int drawCalls = 0;
    for (auto _ : state) {
        for (int i = 0; i < kWarmFrames + kMeasuredFrames; ++i) {
            const bool measured = i >= kWarmFrames;
            const std::uint64_t before = bench::AllocationCount();
            const auto t0 = std::chrono::steady_clock::now();
            engine::UISystem::HandleInput();
            world.BeginFrame(1.0f / 60.0f);
            world.EndFrame();
            const auto t1 = std::chrono::steady_clock::now();
            if (measured) {
                allocations += bench::AllocationCount() - before;
                frameMicros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            }
            if (measured && i % 600 == 0) {
                renderer->Render(world, 540, 960);
                drawCalls = std::max(drawCalls, renderer->stats().drawCalls);
            }
        }
    }
    std::sort(frameMicros.begin(), frameMicros.end());
    const auto at = [&](double q) {
        return frameMicros[static_cast<std::size_t>(q *
                                                    static_cast<double>(frameMicros.size() - 1))];
    };
    const auto* menu = world.FindObjectOfType<MainMenuHandler>();
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(frameMicros.size());
    state.counters["max_draw_calls"] = drawCalls;
    state.counters["line_clones"] = menu ? menu->Pool.created() : 0;
    world.Shutdown();
    AudioManager::ResetForTests();
    LeaderBoardHandler::ResetForTests();
    DataManager::ResetForTests();
}
// Argument: the mode chosen last (0 gradient lines, 3 BRICK PICK colours).
BENCHMARK(BM_MenuFrame)
    ->ArgName("mode")
    ->Arg(0)
    ->Arg(3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
