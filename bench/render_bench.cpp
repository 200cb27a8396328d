// Rendering cost per frame on the offscreen GL ES context at 540 x 960: the menu scene and the
// game scene,
// and 300 draws of a culled quad (the cost of a draw call) or of an arch piece; each frame is
// finished with glFinish so the GPU's work is counted. Plus the null backend's layout pass. Heap
// allocations per frame once warm are reported (they must be 0).
#include <GLES3/gl3.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "AllocCounter.h"
#include "Offscreen.h"
#include "audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Window.h"
#include "engine/render/Render.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UI.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"
#include "services/LeaderBoardHandler.h"

namespace {

using bench::Offscreen;

void RunFrames(benchmark::State& state, engine::Renderer& renderer, int w, int h, bool finish) {
    for (int i = 0; i < 10; ++i) renderer.Render(engine::World::Get(), w, h);
    if (finish) glFinish();
    const std::uint64_t before = bench::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        renderer.Render(engine::World::Get(), w, h);
        if (finish) glFinish();
        ++frames;
    }
    state.counters["allocs/frame"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
    state.counters["draws"] = renderer.stats().drawCalls;
}

// The menu scene after its scene start (the demo tower built, the first theme colours applied).
// The world's end takes the services with it; each run starts them afresh.
void BuildStartedMenu() {
    engine::World::Get().Shutdown();
    AudioManager::ResetForTests();
    LeaderBoardHandler::ResetForTests();
    BuildMenuScene();
    engine::World::Get().BeginFrame(1.0f / 60.0f);
    engine::World::Get().EndFrame();
}

void BM_GLMenuScene(benchmark::State& state) {
    Offscreen gl(540, 960, static_cast<int>(state.range(0)));
    if (!gl.renderer) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    BuildStartedMenu();
    RunFrames(state, *gl.renderer, 540, 960, true);
}
// The game scene beside it, after its first frame (the starting tower and the first piece).
void BM_GLGameScene(benchmark::State& state) {
    Offscreen gl(540, 960, static_cast<int>(state.range(0)));
    if (!gl.renderer) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    engine::World::Get().Shutdown();
    AudioManager::ResetForTests();
    LeaderBoardHandler::ResetForTests();
    engine::World::Get().RegisterScene(1, BuildGameScene);
    engine::World::Get().LoadScene(1);
    engine::World::Get().Flush();
    engine::World::Get().BeginFrame(1.0f / 60.0f);
    engine::World::Get().EndFrame();
    RunFrames(state, *gl.renderer, 540, 960, true);
}
BENCHMARK(BM_GLGameScene)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);

// Argument: multisampling (4 as the app asks for, 0 as with --msaa 0).
BENCHMARK(BM_GLMenuScene)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_GLManyDraws(benchmark::State& state) {
    Offscreen gl(540, 960, 4);
    if (!gl.renderer) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    engine::World::Get().Shutdown();
    engine::GameObject* cameraObject = engine::GameObject::Create("Camera");
    cameraObject->SetPosition({0.0f, 0.0f, -38.0f});
    cameraObject->AddComponent<engine::Camera>();
    engine::GameObject::Create("Light")->AddComponent<engine::Light>();
    auto mesh = state.range(1) == 0 ? engine::Mesh::Quad()
                                    : engine::Mesh::ArchQuarter(1.0f, 0.92f, 1.0f, 0.08f);
    auto material = std::make_shared<engine::Material>(engine::ShaderKind::LitFogged);
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::GameObject* piece = engine::GameObject::Create("piece");
        const int row = i / 20;
        piece->SetPosition(
            {static_cast<float>(i % 20) - 10.0f, static_cast<float>(row) - 8.0f, 0.0f});
        auto* r = piece->AddComponent<engine::MeshRenderer>();
        r->mesh = mesh;
        r->material = material;
        r->overrideVertexColor = true;
        r->vertexColor = engine::Color(0.2f + 0.002f * static_cast<float>(i), 0.5f, 0.7f);
    }
    RunFrames(state, *gl.renderer, 540, 960, true);
}
// Quads face away from the camera and are culled: what is left is the cost of a draw call.
BENCHMARK(BM_GLManyDraws)->Args({300, 0})->Args({300, 1})->Unit(benchmark::kMicrosecond);

void BM_NullMenuScene(benchmark::State& state) {
    BuildStartedMenu();
    auto renderer = engine::CreateNullRenderer();
    RunFrames(state, *renderer, 540, 960, false);
    engine::World::Get().Shutdown();
}
BENCHMARK(BM_NullMenuScene)->Unit(benchmark::kMicrosecond);

}  // namespace
