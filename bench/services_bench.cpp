// The game service's costs: what a report costs the main thread (the database work happens on
// the service's own thread), how long that thread takes to store it, and what drawing the
// leaderboard screen costs the frame that opens it.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "AllocCounter.h"
#include "data/DataManager.h"
#include "engine/core/Time.h"
#include "engine/platform/FileUtil.h"
#include "engine/ui/UISystem.h"
#include "scenes/ProcessState.h"
#include "services/GameServiceCatalogue.h"
#include "services/LeaderBoardHandler.h"
#include "services/LocalGameService.h"
#include "services/ServiceCallbacks.h"
#include "ui/GameServiceScreens.h"

namespace {

std::string TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quadrelle-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

struct SignedIn {
    std::string dir = TempDir();
    std::unique_ptr<LocalGameService> service;
    SignedIn() {
        ResetProcessStateForTests();
        engine::DataPath::SetPersistentDataPath(dir);
        LocalGameService::Options o;
        o.databasePath = dir + "/gameservice.db";
        o.leaderboards = LeaderboardIds();
        o.achievements = AchievementIds();
        service = std::make_unique<LocalGameService>(std::move(o));
        GameService::Install(service.get());
        service->Authenticate(nullptr);
        Settle();
    }
    ~SignedIn() {
        GameService::Install(nullptr);
        service.reset();
        ResetProcessStateForTests();
        std::filesystem::remove_all(dir);
    }
    void Settle() {
        service->WaitIdle();
        ++engine::Time::frameCount;
        ServiceCallbacks::Deliver(engine::Time::frameCount);
    }
};

// The game-over screen's reports on the main thread: the score walk of a 2600-point game (four
// achievements) and the best score to its leaderboard; the stores wait for the worker.
void BM_GameOverReportsOnTheMainThread(benchmark::State& state) {
    SignedIn s;
    LeaderBoardHandler* handler = LeaderBoardHandler::Instance();
    // The handler switches the service's request log on; a benchmark's thousands of reports
    // would measure the terminal.
    s.service->SetDebugLogging(false);
    for (auto _ : state) {
        handler->UnlockAchievment(AchievmentTypes::SCORE, 2600.0f, 0);
        handler->ReportScore(2600.0f, 1);
        state.PauseTiming();
        s.service->WaitIdle();
        ServiceCallbacks::Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GameOverReportsOnTheMainThread)->Iterations(200)->Unit(benchmark::kMicrosecond);

// The worker's time to store one score (a transaction on disk), as the player never waits for it.
void BM_WorkerStoresAScore(benchmark::State& state) {
    SignedIn s;
    std::int64_t score = 0;
    for (auto _ : state) {
        s.service->ReportScore(++score, "leaderboard_top_players_survival", nullptr);
        s.service->WaitIdle();
    }
}
BENCHMARK(BM_WorkerStoresAScore)->Iterations(200)->Unit(benchmark::kMillisecond);

// Building and laying out the leaderboard screen with four full tables, in the frame it opens.
void BM_LeaderboardScreenOpens(benchmark::State& state) {
    ResetProcessStateForTests();
    std::vector<LeaderboardTable> tables(4);
    for (auto& t : tables)
        for (int i = 0; i < 10; ++i)
            t.top.push_back({1000 - i * 50, "2026-12-24T10:00:00Z", i == 3});
    GameServiceScreens screens;
    for (auto _ : state) {
        screens.ShowLeaderboards(tables);
        engine::UISystem::Layout(540, 960);
        state.PauseTiming();
        ServiceScreen::Open()->Close();
        engine::World::Get().EndFrame();
        state.ResumeTiming();
    }
    ResetProcessStateForTests();
}
BENCHMARK(BM_LeaderboardScreenOpens)->Iterations(200)->Unit(benchmark::kMicrosecond);

// A frame with nothing on its way back from the service: the handler's delivery is a look.
void BM_IdleDelivery(benchmark::State& state) {
    ServiceCallbacks::Clear();
    const std::uint64_t before = bench::AllocationCount();
    std::uint64_t frame = 1;
    for (auto _ : state) benchmark::DoNotOptimize(ServiceCallbacks::Deliver(++frame));
    state.counters["allocs"] = static_cast<double>(bench::AllocationCount() - before);
}
BENCHMARK(BM_IdleDelivery);

}  // namespace
