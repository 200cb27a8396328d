#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <thread>
#include <utility>
#include <vector>

#include "TestWorld.h"
#include "effects/SimpleRotator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Routine.h"
#include "engine/core/Singleton.h"
#include "engine/core/Tween.h"

using engine::GameObject;
using testing_support::StepFrames;
using testing_support::WorldTest;

namespace {

void ExpectVecNear(const glm::vec3& a, const glm::vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// --- Transforms ---------------------------------------------------------------------------

TEST_F(WorldTest, ReparentKeepsWorldPoseOrLocalValues) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetPosition({1, 2, 3});
    parent->SetEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("child");
    child->SetPosition({5, 0, 0});
    child->SetEulerAngles({0, 30, 0});

    child->SetParent(parent, true);
    ExpectVecNear(child->position(), {5, 0, 0});
    EXPECT_NEAR(child->eulerAngles().y, 30.0f, 1e-3f);
    // Under a parent turned 90 degrees and scaled by 2, the local offset shrinks and turns.
    ExpectVecNear(child->localPosition(), {1.5f, -1.0f, 2.0f});

    GameObject* other = GameObject::Create("other");
    other->SetPosition({10, 0, 0});
    child->SetParent(other, false);
    ExpectVecNear(child->localPosition(), {1.5f, -1.0f, 2.0f});
    ExpectVecNear(child->position(), {11.5f, -1.0f, 2.0f});
}

TEST_F(WorldTest, RotateAroundWorldPointMovesAndTurns) {
    GameObject* o = GameObject::Create("o");
    o->SetPosition({2, 1, 0});
    o->RotateAround({1, 0, 0}, {0, 1, 0}, 90.0f);
    // Right-handed: +90 about +Y carries +X onto -Z.
    ExpectVecNear(o->position(), {1, 1, -1});
    EXPECT_NEAR(o->eulerAngles().y, 90.0f, 1e-3f);

    // Turning about a horizontal world axis through a centre above: a half turn mirrors height.
    GameObject* p = GameObject::Create("p");
    p->SetPosition({0, 3, 0.5f});
    p->RotateAround({0, 4, 0}, {-1, 0, 0}, -180.0f);
    ExpectVecNear(p->position(), {0, 5, -0.5f});
}

TEST_F(WorldTest, RotateSelfAndWorldAxes) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetEulerAngles({0, 90, 0});
    GameObject* child = GameObject::Create("child", parent);
    child->Rotate({1, 0, 0}, 90.0f, engine::Space::Self);
    // Own X of the child is the parent's X, which points along world -Z; up turns onto +X.
    ExpectVecNear(child->up(), {1, 0, 0}, 1e-4f);
    child->SetLocalRotation(glm::quat(1, 0, 0, 0));
    child->Rotate({1, 0, 0}, 90.0f, engine::Space::World);
    ExpectVecNear(child->up(), {0, 0, 1}, 1e-4f);
    // Forward was world +X (parent's turn), which a turn about world X leaves alone.
    ExpectVecNear(child->forward(), {1, 0, 0}, 1e-4f);
}

struct EulerCase {
    glm::vec3 in;
    glm::vec3 expected;
};

TEST(Euler, DecompositionZThenXThenY) {
    const EulerCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-45, 270, 0}, {-45, 270, 0}},
        {{89.9f, 45, 10}, {89.9f, 45, 10}},
        {{-89.9f, 300, 5}, {-89.9f, 300, 5}},
        // X beyond 90 folds into the range by turning Y and Z half way round.
        {{100, 0, 0}, {80, 180, 180}},
        // Yaw read as 0..360.
        {{0, -90, 0}, {0, 270, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        const glm::vec3 e = engine::QuatToEuler(engine::EulerToQuat(c.in));
        EXPECT_NEAR(e.x, c.expected.x, 2e-2f);
        EXPECT_NEAR(e.y, c.expected.y, 2e-2f);
        EXPECT_NEAR(e.z, c.expected.z, 2e-2f);
    }
}

TEST(Euler, AtPlusMinusNinetyTheRotationSurvives) {
    // In gimbal lock Z folds into Y; the angles differ but the rotation must be the same.
    for (float x : {90.0f, -90.0f}) {
        for (float y : {0.0f, 30.0f, 200.0f}) {
            const glm::quat q = engine::EulerToQuat({x, y, 40.0f});
            const glm::vec3 e = engine::QuatToEuler(q);
            EXPECT_NEAR(e.x, x, 1e-2f);
            EXPECT_NEAR(e.z, 0.0f, 1e-3f);
            const glm::quat back = engine::EulerToQuat(e);
            EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f);
            EXPECT_GE(e.y, 0.0f);
            EXPECT_LT(e.y, 360.0f);
        }
    }
}

// --- Components, scenes, singletons ----------------------------------------------------------

struct Recorder : engine::Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    // Outside a scene's set-up Awake runs inside AddComponent, before log is wired.
    void Note(const char* what) {
        if (log) log->push_back(tag + what);
    }
    void Awake() override { Note(":awake"); }
    void Start() override { Note(":start"); }
    void OnEnable() override { Note(":enable"); }
    void OnDisable() override { Note(":disable"); }
    void OnDestroy() override { Note(":destroy"); }
};

TEST_F(WorldTest, SceneStartPhasesAndStartOrder) {
    static std::vector<std::string> log;
    log.clear();
    engine::World::Get().RegisterScene(5, [] {
        GameObject* o = GameObject::Create("o");
        auto* late = o->AddComponent<Recorder>();
        late->log = &log;
        late->tag = "board";
        auto* early = o->AddComponent<Recorder>();
        early->log = &log;
        early->tag = "hud";
        early->startOrder = -1;
        // Awake has not run while the set-up is still wiring the scene.
        EXPECT_TRUE(log.empty());
    });
    engine::World::Get().LoadScene(5);
    engine::World::Get().Flush();
    StepFrames(1);
    const std::vector<std::string> expected{"board:awake", "board:enable", "hud:awake",
                                            "hud:enable",  "hud:start",    "board:start"};
    EXPECT_EQ(log, expected);
}

struct Service : engine::Singleton<Service> {};

TEST_F(WorldTest, SingletonSurvivesSceneLoadsAndEndsWithItsObject) {
    Service::ResetForTests();
    engine::World::Get().RegisterScene(0, [] { GameObject::Create("menu"); });
    engine::World::Get().RegisterScene(1, [] { GameObject::Create("game"); });
    engine::World::Get().LoadScene(0);
    engine::World::Get().Flush();
    Service* first = Service::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(),
              "(singleton) " + std::string("(anonymous namespace)::Service"));
    engine::World::Get().LoadScene(1);
    StepFrames(1);
    EXPECT_EQ(Service::Instance(), first);
    EXPECT_EQ(engine::World::Get().CountObjectsOfType<Service>(), 1);
    // The application ending destroys it; from then on nothing is handed out or created.
    engine::World::Get().Shutdown();
    EXPECT_EQ(Service::Instance(), nullptr);
    EXPECT_EQ(engine::World::Get().CountObjectsOfType<Service>(), 0);
    Service::ResetForTests();
}

TEST_F(WorldTest, SingletonWithTwoInScenesReturnsFirstAndCreatesNothing) {
    Service::ResetForTests();
    GameObject* a = GameObject::Create("a");
    Service* sa = a->AddComponent<Service>();
    GameObject::Create("b")->AddComponent<Service>();
    const int before = engine::World::Get().objectCount();
    EXPECT_EQ(Service::Instance(), sa);
    EXPECT_EQ(engine::World::Get().objectCount(), before);
    engine::World::Get().Shutdown();
    Service::ResetForTests();
}

TEST_F(WorldTest, DestroyDuringUpdateIsDeferredToFrameEnd) {
    std::vector<std::string> log;
    GameObject* o = GameObject::Create("o");
    auto* r = o->AddComponent<Recorder>();
    r->log = &log;
    r->tag = "r";
    StepFrames(1);
    GameObject::Destroy(o);
    EXPECT_EQ(engine::World::Get().objectCount(), 1);
    engine::World::Get().EndFrame();
    EXPECT_EQ(engine::World::Get().objectCount(), 0);
    EXPECT_EQ(log.back(), "r:destroy");
}

TEST_F(WorldTest, SimpleRotatorTurnsTenDegreesPerSecondAtAnyFrameRate) {
    for (float dt : {1.0f / 30.0f, 1.0f / 144.0f}) {
        GameObject* o = GameObject::Create("spinner");
        o->AddComponent<SimpleRotator>();
        StepFrames(1, 0.0f);  // Start
        StepFrames(static_cast<int>(std::lround(1.0f / dt)), dt);
        EXPECT_NEAR(o->eulerAngles().y, 10.0f, 1e-2f);
        GameObject::Destroy(o);
        engine::World::Get().Flush();
    }
}

// --- Timed sequences -------------------------------------------------------------------------

struct Sequencer : engine::Component {
    std::vector<std::string> steps;
    engine::Routine Run() {
        steps.push_back("begin");
        co_await engine::WaitForSeconds{0.5f};
        steps.push_back("after-wait");
        co_await engine::NextFrame{};
        steps.push_back("next-frame");
        co_await engine::EndOfFrame{};
        steps.push_back("end-of-frame");
    }
};

TEST_F(WorldTest, SequenceWaitsSecondsFramesAndFrameEnd) {
    auto* s = GameObject::Create("s")->AddComponent<Sequencer>();
    s->StartCoroutine(s->Run());
    ASSERT_EQ(s->steps.size(), 1u);  // ran at once up to its first wait
    StepFrames(29);
    EXPECT_EQ(s->steps.size(), 1u);
    StepFrames(1);  // 30 frames of 1/60 s make the half second exactly
    EXPECT_EQ(s->steps.back(), "after-wait");
    engine::World::Get().BeginFrame(1.0f / 60.0f);
    EXPECT_EQ(s->steps.back(), "next-frame");
    engine::World::Get().EndFrame();
    EXPECT_EQ(s->steps.back(), "end-of-frame");
    EXPECT_EQ(engine::RoutineScheduler::RunningCount(), 0);
}

// Starts its sequence from Update, the way the board starts its fades and delays.
struct UpdateStarter : engine::Component {
    int frame = 0;
    int resumedAt = -1;
    int nextFrameAt = -1;
    void Update() override {
        if (++frame == 1) StartCoroutine(Run());
    }
    engine::Routine Run() {
        co_await engine::NextFrame{};
        nextFrameAt = frame;
        co_await engine::WaitForSeconds{0.5f};
        resumedAt = frame;
    }
};

TEST_F(WorldTest, WaitsStartedInsideUpdateCountFromThatFrame) {
    auto* s = GameObject::Create("s")->AddComponent<UpdateStarter>();
    StepFrames(60);
    EXPECT_EQ(s->nextFrameAt, 2);
    EXPECT_EQ(s->resumedAt, 32);  // 30 frames of 1/60 s after frame 2
}

TEST_F(WorldTest, SequenceEndsWhenItsOwnerIsDestroyedMidWait) {
    GameObject* o = GameObject::Create("s");
    auto* s = o->AddComponent<Sequencer>();
    std::vector<std::string>* steps = &s->steps;
    (void)steps;
    s->StartCoroutine(s->Run());
    StepFrames(10);
    GameObject::Destroy(o);
    StepFrames(60);  // the owner (and its steps vector) is gone; the body must never resume
    EXPECT_EQ(engine::RoutineScheduler::RunningCount(), 0);
}

TEST_F(WorldTest, StoppedSequenceDoesNotResume) {
    auto* s = GameObject::Create("s")->AddComponent<Sequencer>();
    engine::RoutineHandle h = s->StartCoroutine(s->Run());
    s->StopCoroutine(h);
    StepFrames(60);
    EXPECT_EQ(s->steps.size(), 1u);
}

// --- Tweens ----------------------------------------------------------------------------------

TEST_F(WorldTest, TweenEndsExactlyOnItsEndValueAndCompletesOnce) {
    GameObject* o = GameObject::Create("o");
    o->SetPosition({0, 1.3f, 0});
    int completions = 0;
    int frameDone = -1;
    int frame = 0;
    engine::Tweens::MoveY(o, 0.7f, 0.15f).OnComplete([&] {
        ++completions;
        frameDone = frame;
    });
    float last = 0.0f;
    std::vector<float> values;
    engine::Tweens::Value(o, 0.0f, -180.0f, 0.11f).OnUpdate([&](float v) {
        values.push_back(v);
        last = v;
    });
    for (frame = 1; frame <= 20; ++frame) StepFrames(1);
    EXPECT_EQ(o->position().y, 0.7f);  // exact, not approximately
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(frameDone, 9);  // 9 steps of 1/60 s are 0.15 s
    EXPECT_EQ(last, -180.0f);
    EXPECT_EQ(values.size(), 7u);  // ceil(0.11 * 60)
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_LT(values[i], values[i - 1]);
}

TEST_F(WorldTest, ChainedTweenReceivesTheLeftoverTime) {
    GameObject* o = GameObject::Create("o");
    int frame = 0;
    int secondDone = -1;
    engine::Tweens::Value(o, 0, 1, 0.13f).OnComplete([&] {
        engine::Tweens::Value(o, 0, 1, 0.11f).OnComplete([&] { secondDone = frame; });
    });
    for (frame = 1; frame <= 30; ++frame) StepFrames(1);
    // 0.24 s in total: the 15th frame (0.25 s) is the first at or past it.
    EXPECT_EQ(secondDone, 15);
}

TEST_F(WorldTest, RelativeTurnAddsUpExactlyAndCancelStopsIt) {
    GameObject* o = GameObject::Create("o");
    o->SetEulerAngles({0, 90, 0});
    engine::Tweens::RotateAround(o, {0, 1, 0}, -90.0f, 0.1f);
    StepFrames(10);
    EXPECT_NEAR(o->eulerAngles().y, 0.0f, 1e-3f);

    GameObject* p = GameObject::Create("p");
    bool done = false;
    engine::Tweens::Value(p, 0, 1, 1.0f).OnComplete([&] { done = true; });
    GameObject::Destroy(p);
    StepFrames(120);
    EXPECT_FALSE(done);
    EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
}

// --- Pools -----------------------------------------------------------------------------------

struct Stale : engine::Component {
    int uses = 0;
};

TEST_F(WorldTest, PoolToItsLimitAndBackWithStaleState) {
    engine::ObjectPool pool(
        "cubes",
        [] {
            GameObject* g = GameObject::Create("cube");
            g->AddComponent<Stale>();
            return g;
        },
        3);
    EXPECT_EQ(pool.available(), 3);
    GameObject* parent = GameObject::Create("parent");
    std::vector<GameObject*> taken;
    for (int i = 0; i < 3; ++i) {
        GameObject* g = pool.Get({1.0f * i, 2, 0}, glm::quat(1, 0, 0, 0));
        EXPECT_TRUE(g->activeSelf());
        EXPECT_EQ(g->parent(), nullptr);
        ExpectVecNear(g->position(), {1.0f * i, 2, 0});
        g->GetComponent<Stale>()->uses++;
        g->SetParent(parent, true);
        taken.push_back(g);
    }
    EXPECT_EQ(pool.available(), 0);
    for (GameObject* g : taken) pool.Return(g);
    EXPECT_EQ(pool.available(), 3);
    EXPECT_EQ(parent->childCount(), 0);
    GameObject* again = pool.Get();
    EXPECT_EQ(again->GetComponent<Stale>()->uses, 1);  // state of the last use is kept
    EXPECT_EQ(pool.created(), 3);
    // Beyond its size the pool grows (and says so) rather than failing.
    for (int i = 0; i < 3; ++i) pool.Get();
    EXPECT_EQ(pool.created(), 4);
}

// A clone used again and again under a scaled parent (the preview beside the NEXT caption on
// a window of another shape) keeps its own scale.
TEST_F(WorldTest, PoolClonesUnderAScaledParentKeepTheirScale) {
    engine::ObjectPool pool(
        "cubes",
        [] {
            GameObject* g = GameObject::Create("cube");
            g->SetLocalScale(glm::vec3(0.25f));
            return g;
        },
        1);
    GameObject* parent = GameObject::Create("parent");
    parent->SetLocalScale(glm::vec3(0.8f));
    for (int use = 0; use < 5; ++use) {
        GameObject* g = pool.Get();
        g->SetParent(parent, false);
        ExpectVecNear(g->lossyScale(), glm::vec3(0.2f));
        pool.Return(g);
    }
}

TEST_F(WorldTest, PoolRefusesACloneReturnedTwice) {
    engine::ObjectPool pool(
        "cubes", [] { return GameObject::Create("cube"); }, 2);
    std::vector<std::string> lines;
    engine::SetLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    GameObject* a = pool.Get();
    pool.Return(a);
    pool.Return(a);
    engine::SetLogSink(nullptr);
    EXPECT_EQ(pool.available(), 2);
    EXPECT_EQ(lines.size(), 1u);
    // Handed out twice, one clone would be two pieces of the board at once.
    GameObject* first = pool.Get();
    GameObject* second = pool.Get();
    EXPECT_NE(first, second);
}

// Worker threads log while the main thread swaps the sink: every line reaches exactly one sink,
// and the sinks' plain counters are safe because lines arrive one at a time (the ThreadSanitizer
// build reports it otherwise).
TEST(LogSink, LinesFromSeveralThreadsReachOneSinkEachWhileItIsSwapped) {
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    int first = 0;
    int second = 0;
    engine::SetLogSink([&](engine::LogLevel, const std::string&) { ++first; });
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            started.fetch_add(1);
            for (int i = 0; i < kLines; ++i) QLOG_INFO("line %d", i);
        });
    }
    while (started.load() < kThreads) std::this_thread::yield();
    engine::SetLogSink([&](engine::LogLevel, const std::string&) { ++second; });
    for (std::thread& thread : threads) thread.join();
    engine::SetLogSink(nullptr);
    EXPECT_EQ(first + second, kThreads * kLines);
}

// --- Input -----------------------------------------------------------------------------------

TEST(Swipe, ThresholdsAndDirection) {
    engine::SwipeSettings s;
    s.minDistancePixels = 40;
    s.maxDurationSeconds = 0.5f;
    struct Case {
        glm::vec2 from, to;
        float duration;
        bool swipe;
        glm::vec2 delta;
    } cases[] = {
        {{100, 100}, {160, 100}, 0.2f, true, {60, 0}},
        {{100, 100}, {100, 40}, 0.2f, true, {0, 60}},  // screen y down: moving up is +y
        {{100, 100}, {139, 100}, 0.2f, false, {}},
        {{100, 100}, {140, 100}, 0.2f, true, {40, 0}},
        {{100, 100}, {200, 100}, 0.51f, false, {}},
    };
    for (const auto& c : cases) {
        auto r = engine::RecogniseSwipe(c.from, c.to, c.duration, s);
        EXPECT_EQ(r.has_value(), c.swipe);
        if (r && c.swipe) {
            EXPECT_EQ(r->x, c.delta.x);
            EXPECT_EQ(r->y, c.delta.y);
        }
    }
}

TEST(Swipe, OneNotificationPerSwipeAndArrowKeys) {
    engine::Input::Reset();
    std::vector<glm::vec2> seen;
    const int id = engine::Input::SubscribeSwipe(
        [&](const engine::Finger& f) { seen.push_back(f.swipeDelta); });
    engine::Input::PointerPressed({10, 10}, 1.0);
    engine::Input::PointerMoved({50, 10});
    engine::Input::PointerMoved({90, 10});
    engine::Input::PointerReleased({90, 10}, 1.2);
    engine::Input::PressSwipeKey(engine::SwipeKey::Down);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_GT(seen[0].x, 0);
    EXPECT_LT(seen[1].y, -std::abs(seen[1].x));
    engine::Input::UnsubscribeSwipe(id);
    engine::Input::PressSwipeKey(engine::SwipeKey::Up);
    EXPECT_EQ(seen.size(), 2u);
    engine::Input::Reset();
}

// A handler that unsubscribes itself or another one, subscribes more (growing the list) or is
// destroyed while it runs: every remaining handler gets the swipe once, a removed one does not,
// and the running one is not destroyed under itself.
TEST(Swipe, DeliverySurvivesHandlersChanging) {
    using engine::Input;
    // Counts its own destruction; a moved-from witness does not count.
    struct Witness {
        int* destroyed;
        explicit Witness(int* d) : destroyed(d) {}
        Witness(Witness&& o) noexcept : destroyed(std::exchange(o.destroyed, nullptr)) {}
        Witness(const Witness& o) : destroyed(o.destroyed) {}
        ~Witness() {
            if (destroyed) ++*destroyed;
        }
    };
    Input::Reset();
    struct State {
        std::vector<int> calls = std::vector<int>(4, 0);
        std::array<int, 4> ids{};
        int destroyed = 0;
        bool aliveAfterUnsubscribe = false;
        int added = 0;
    } st;
    // 0 unsubscribes itself and checks that it still exists; 1 unsubscribes 2; 3 subscribes
    // enough handlers to move the list's storage.
    st.ids[0] = Input::SubscribeSwipe([&st, w = Witness(&st.destroyed)](const engine::Finger&) {
        ++st.calls[0];
        Input::UnsubscribeSwipe(st.ids[0]);
        st.aliveAfterUnsubscribe = w.destroyed != nullptr && st.destroyed == 0;
    });
    st.ids[1] = Input::SubscribeSwipe([&st](const engine::Finger&) {
        ++st.calls[1];
        Input::UnsubscribeSwipe(st.ids[2]);
    });
    st.ids[2] = Input::SubscribeSwipe([&st](const engine::Finger&) { ++st.calls[2]; });
    st.ids[3] = Input::SubscribeSwipe([&st](const engine::Finger&) {
        ++st.calls[3];
        for (int i = 0; i < 64; ++i)
            Input::SubscribeSwipe([&st](const engine::Finger&) { ++st.added; });
    });
    Input::SendSwipe({0.0f, 100.0f});
    EXPECT_EQ(st.calls, (std::vector<int>{1, 1, 0, 1}));
    EXPECT_TRUE(st.aliveAfterUnsubscribe);
    EXPECT_EQ(st.destroyed, 1);  // gone once delivery ended
    EXPECT_EQ(st.added, 0);      // handlers added during a delivery start with the next one
    Input::UnsubscribeSwipe(st.ids[3]);
    Input::SendSwipe({0.0f, 100.0f});
    EXPECT_EQ(st.calls, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(st.added, 64);
    Input::Reset();
}

// --- Preferences -----------------------------------------------------------------------------

TEST_F(WorldTest, PreferencesRoundTripAndDamagedFile) {
    engine::Preferences::SetInt("music", 0);
    engine::Preferences::SetInt("seenTutorial", 3);
    ASSERT_TRUE(engine::Preferences::Save());
    engine::Preferences::Unload();
    EXPECT_EQ(engine::Preferences::GetInt("music", 1), 0);
    EXPECT_EQ(engine::Preferences::GetInt("seenTutorial"), 3);
    EXPECT_FALSE(engine::Preferences::HasKey("absent"));

    // A bad line is skipped with one warning; the good ones are kept.
    const std::pair<const char*, int> damaged[] = {{"music=1\nsound=x\n", 1},
                                                   {"music\n", 7},
                                                   {"=3\n", 7},
                                                   {"music=99999999999\n", 7},
                                                   {"\x01\x02\xff", 7}};
    for (const auto& [text, music] : damaged) {
        SCOPED_TRACE(text);
        std::ofstream(engine::Preferences::FilePath(), std::ios::binary) << text;
        int warnings = 0;
        engine::SetLogSink([&](engine::LogLevel, const std::string&) { ++warnings; });
        engine::Preferences::Load();
        engine::SetLogSink(nullptr);
        EXPECT_EQ(warnings, 1);
        EXPECT_EQ(engine::Preferences::GetInt("music", 7), music);
    }

    // CR LF line ends read as the same values.
    std::ofstream(engine::Preferences::FilePath(), std::ios::binary) << "music=0\r\nsound=1\r\n";
    engine::Preferences::Load();
    EXPECT_EQ(engine::Preferences::GetInt("music", 7), 0);
    EXPECT_EQ(engine::Preferences::GetInt("sound", 7), 1);
}

}  // namespace
