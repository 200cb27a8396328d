// The board in a bot game of each mode, ten minutes of play at a fixed 1/60 s step: the cost of
// one world frame (the board, the HUD, tweens and sequences; no rendering) as median and 99th
// percentile, heap allocations per frame of play once the first minute has warmed every pool and
// list (removal batches, chain reactions and level-ups included), the allocations of the frames
// after a game has ended (the status text, the save file, the in-place restart) apart, and the
// draw calls of a frame of the game scene on the GL backend (background, tower, effects and UI),
// sampled every ten seconds. A replay reloads the scene: the run stops there, with the figures
// of the board that played.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "AllocCounter.h"
#include "Offscreen.h"
#include "audio/AudioManager.h"
#include "board/BoardBot.h"
#include "board/SpawnController.h"
#include "data/DataManager.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/FileUtil.h"
#include "engine/render/Renderer.h"
#include "hud/ScoreController.h"
#include "scenes/GameScene.h"
#include "scenes/ProcessState.h"
#include "scenes/Scenes.h"
#include "services/LeaderBoardHandler.h"
#include "ui/SceneId.h"

namespace {

constexpr int kWarmFrames = 60 * 60;
constexpr int kMeasuredFrames = 9 * 60 * 60;

void BM_BoardBotGame(benchmark::State& state) {
    const auto mode = static_cast<SpawnControllerType>(state.range(0));
    const std::string dir = (std::filesystem::temp_directory_path() / "quadrelle-bench").string();
    engine::DataPath::SetPersistentDataPath(dir);
    engine::Random::InitState(7);
    engine::World& world = engine::World::Get();
    ResetProcessStateForTests();
    DataManager::Instance()->SetCurrentSpawnControllerType(mode);
    RegisterScenes();
    LoadScene(SceneId::GAME);
    world.Flush();
    auto* board = world.FindObjectOfType<SpawnController>();
    auto* bot = board->gameObject()->AddComponent<BoardBot>();
    bot->board = board;
    bot->restartWhenOver = true;
    bench::Offscreen gl(540, 960, 0);
    if (!gl.renderer) state.SkipWithError("no GL ES 3.0 context: draw calls cannot be counted");

    std::vector<double> frameMicros;
    frameMicros.reserve(kMeasuredFrames);
    std::uint64_t allocations = 0;
    std::uint64_t gameOverAllocations = 0;
    std::uint64_t playFrames = 0;
    long long drawCalls = 0;
    int linesRemoved = 0, restarts = 0, score = 0;
    for (auto _ : state) {
        for (int i = 0; i < kWarmFrames + kMeasuredFrames; ++i) {
            linesRemoved = board->linesRemoved;
            restarts = bot->restarts;
            score = board->Score();
            const bool measured = i >= kWarmFrames;
            const bool overBefore = board->gameOver;
            const std::uint64_t before = bench::AllocationCount();
            const auto t0 = std::chrono::steady_clock::now();
            world.BeginFrame(1.0f / 60.0f);
            world.EndFrame();
            const auto t1 = std::chrono::steady_clock::now();
            if (measured) {
                // The end of a game (status text, the save file written) is counted apart.
                const std::uint64_t n = bench::AllocationCount() - before;
                if (overBefore || board->gameOver) {
                    gameOverAllocations += n;
                } else {
                    allocations += n;
                    ++playFrames;
                }
                frameMicros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            }
            // A replay reloads the scene: the board and its bot are gone with it.
            if (CurrentGameScene().board != board) break;
            if (measured && i % 600 == 0 && gl.renderer) {
                gl.renderer->Render(world, 540, 960);
                drawCalls = std::max<long long>(drawCalls, gl.renderer->stats().drawCalls);
            }
        }
    }
    std::sort(frameMicros.begin(), frameMicros.end());
    const auto at = [&](double q) {
        return frameMicros.empty() ? 0.0
                                   : frameMicros[static_cast<std::size_t>(
                                         q * static_cast<double>(frameMicros.size() - 1))];
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["allocs_per_play_frame"] =
        static_cast<double>(allocations) /
        static_cast<double>(std::max<std::uint64_t>(1, playFrames));
    state.counters["allocs_game_over_frames"] = static_cast<double>(gameOverAllocations);
    state.counters["max_draw_calls"] = static_cast<double>(drawCalls);
    state.counters["lines_removed"] = linesRemoved;
    state.counters["restarts"] = restarts;
    state.counters["score"] = score;
    ResetProcessStateForTests();
}
BENCHMARK(BM_BoardBotGame)
    ->ArgName("mode")
    ->DenseRange(0, 3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
