// The desktop shell with real SDL events on the offscreen video driver: a windowed session
// (fixed steps, real-time pacing) recorded with --record and replayed headless, focus loss,
// fullscreen and the remembered window placement.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "app/DesktopServices.h"
#include "board/SpawnController.h"
#include "engine/app/App.h"
#include "engine/core/World.h"
#include "engine/platform/Gamepad.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Renderer.h"
#include "headless/GameRun.h"
#include "headless/InputRecorder.h"
#include "menu/MainMenuHandler.h"
#include "scenes/ProcessState.h"
#include "scenes/Scenes.h"
#include "tests/GameSession.h"
#include "tests/SdlEvents.h"
#include "tests/VirtualPad.h"

namespace {

using testing_support::ReadText;

using testing_support::PushKey;
using testing_support::PushMouseButton;
using testing_support::PushMouseMotion;
using testing_support::PushWindowEvent;
using testing_support::RunSession;

// Replays a recorded script headless with the seed from its comment line, as a player would,
// and returns the summary and the trace; the replay is recorded again into dir/again.txt.
// A data folder whose player has seen the tutorial card, so the session's input reaches the
// board from the first frame.
void PastTutorial(const std::string& dataDir) {
    std::filesystem::create_directories(dataDir);
    std::ofstream(dataDir + "/preferences.txt", std::ios::binary) << "seenTutorial=1\n";
}

std::pair<std::string, std::string> Replay(const std::string& script, const std::string& mode,
                                           const std::string& dir) {
    PastTutorial(dir + "/replay");
    const std::string recorded = ReadText(script);
    const auto at = recorded.find("# seed ");
    if (at == std::string::npos) return {};
    const std::string seed = recorded.substr(at + 7, recorded.find('\n', at) - at - 7);
    const std::string command =
        std::string("SDL_AUDIODRIVER=dummy '") + QUADRELLE_BINARY + "' --headless --null-renderer" +
        (mode.empty() ? "" : " --mode " + mode) + " --seed " + seed + " --script '" + script +
        "' --data-dir '" + dir + "/replay' --summary '" + dir + "/replay.json' --trace '" + dir +
        "/replay.trace' --record '" + dir + "/again.txt' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return {ReadText(dir + "/replay.json"), ReadText(dir + "/replay.trace")};
}

// The event lines of a script, without its comments.
std::string Events(const std::string& script) {
    std::istringstream lines(script);
    std::string line, events;
    while (std::getline(lines, line))
        if (!line.empty() && line[0] != '#') events += line + "\n";
    return events;
}

// Whether every event a test pushed has been taken from the queue. A step's hook runs after its
// frame's events, so an event pushed in one step reaches the game at the next frame, which may
// be up to kMaxCatchUpSteps steps later on a busy machine.
bool EventsTaken() {
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0;
}

// A virtual game controller, plugged in and out while a session runs.
struct VirtualPad {
    SDL_JoystickID id = -1;
    void Plug() { id = testing_support::AttachVirtualPad(); }
    void Unplug() { testing_support::DetachVirtualPad(id); }
    void Button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(id), b, down ? 1 : 0);
    }
    void Axis(SDL_GameControllerAxis a, int value) {
        SDL_JoystickSetVirtualAxis(SDL_JoystickFromInstanceID(id), a, static_cast<Sint16>(value));
    }
    // Whether SDL has read the pad's new state (it does once per shown frame, as the frame's
    // events are taken) and the game has taken the events it made.
    bool Reads(SDL_GameControllerButton b, bool down) const {
        SDL_Joystick* j = SDL_JoystickFromInstanceID(id);
        return j && (SDL_JoystickGetButton(j, b) != 0) == down && EventsTaken();
    }
    bool ReadsAxis(SDL_GameControllerAxis a, int value) const {
        SDL_Joystick* j = SDL_JoystickFromInstanceID(id);
        return j && SDL_JoystickGetAxis(j, a) == value && EventsTaken();
    }
};

SpawnController* Board() {
    return engine::World::Get().FindObjectOfType<SpawnController>();
}

// Drives a windowed session from its step hook one stage at a time: a stage acts once, then
// waits until its state is reached, for at most kPatience steps; then the next stage acts. The
// session ends after the last stage (or the first that never got there). A windowed run takes
// as many steps as its frames' real time holds, so no stage counts on a fixed number of steps.
class Stages {
public:
    static constexpr int kPatience = 300;
    // `act` may be empty (nothing to do), `reached` too (nothing to wait for).
    Stages& Then(std::string what, std::function<void()> act, std::function<bool()> reached) {
        stages_.push_back({std::move(what), std::move(act), std::move(reached)});
        return *this;
    }

    void operator()(long long) {
        while (next_ < stages_.size()) {
            Stage& stage = stages_[next_];
            if (!acted_) {
                if (stage.act) stage.act();
                acted_ = true;
                waited_ = 0;
                return;
            }
            if (!stage.reached || stage.reached()) {
                ++next_;
                acted_ = false;
                continue;
            }
            if (++waited_ > kPatience) {
                failed_ = stage.what;
                next_ = stages_.size();
            }
            return;
        }
        engine::Application::quitRequested = true;
    }
    // The stage that was never reached; empty when all were.
    const std::string& failed() const { return failed_; }
    bool finished() const { return next_ >= stages_.size(); }

private:
    struct Stage {
        std::string what;
        std::function<void()> act;
        std::function<bool()> reached;
    };
    std::vector<Stage> stages_;
    std::size_t next_ = 0;
    bool acted_ = false;
    int waited_ = 0;
    std::string failed_;
};

// A stage's condition that holds once the pushed events are taken and `steps` more steps have
// run with `keeps` true throughout; `broken` tells afterwards whether it ever went false.
std::function<bool()> StaysFor(int steps, std::function<bool()> keeps, bool& broken) {
    auto after = std::make_shared<int>(-1);
    return [=, &broken] {
        if (*after < 0) {
            if (!EventsTaken()) return false;
            *after = 0;
        }
        if (!keeps()) broken = true;
        return ++*after >= steps;
    };
}

class DesktopSession : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessStateForTests();
        engine::Application::quitRequested = false;
        dir = testing_support::MakeTempDir("desktop");
    }
    void TearDown() override {
        ResetProcessStateForTests();
        engine::Application::quitRequested = false;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

TEST_F(DesktopSession, RecordedWindowedSessionReplaysHeadlessToTheSameGame) {
    const std::string script = dir + "/session.txt";
    std::filesystem::create_directories(dir + "/live");
    PastTutorial(dir + "/live");
    // Keys, a mouse swipe down (a drop), pause and resume by the back key, a lost focus that
    // pauses and a focus that comes back, then the back key resumes, W A S D, Space and P; all
    // as SDL events.
    const int code = RunSession(
        {"--mode", "survival", "--frames", "240", "--data-dir", dir + "/live", "--record", script,
         "--summary", dir + "/live.json", "--trace", dir + "/live.trace"},
        [](long long step) {
            switch (step) {
                case 10:
                    PushKey(SDLK_LEFT);
                    break;
                case 20:
                    PushMouseButton(SDL_MOUSEBUTTONDOWN, 0, 270, 500);
                    break;
                case 22:
                    PushMouseMotion(0, 272, 600);
                    break;
                case 24:
                    PushMouseButton(SDL_MOUSEBUTTONUP, 0, 275, 700);
                    break;
                case 70:
                    PushKey(SDLK_UP);
                    break;
                case 100:
                    PushKey(SDLK_ESCAPE);
                    break;
                case 110:
                    PushKey(SDLK_ESCAPE);
                    break;
                case 130:
                    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
                    break;
                case 140:
                    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
                    break;
                case 150:
                    PushKey(SDLK_ESCAPE);
                    break;
                case 160:
                    PushKey(SDLK_d);
                    break;
                case 161:
                    PushKey(SDLK_SPACE);
                    break;
                case 200:
                    PushKey(SDLK_p);
                    break;
                default:
                    break;
            }
        });
    ASSERT_EQ(code, 0);
    const std::string recorded = ReadText(script);
    for (const char* word :
         {"# seed ", " press ", " move ", " release ", " key Left", " key Up", " key Escape",
          " key Right", " key Space", " key P", " pause", " resume", " end"})
        EXPECT_NE(recorded.find(word), std::string::npos) << word << " missing in\n" << recorded;

    const auto [summary, trace] = Replay(script, "survival", dir);
    const std::string liveTrace = ReadText(dir + "/live.trace");
    EXPECT_NE(liveTrace.find("\"landing\""), std::string::npos) << "the drops did not land";
    EXPECT_EQ(summary, ReadText(dir + "/live.json"));
    EXPECT_EQ(trace, liveTrace);
    // The replay, recorded in turn, is the same input.
    EXPECT_EQ(Events(ReadText(dir + "/again.txt")), Events(recorded));
}

// A button pressed until SDL has read it, then let go until SDL has read that, with `effect`
// (when given) awaited while the button is held.
void Press(Stages& stages, VirtualPad& pad, SDL_GameControllerButton b, const std::string& what,
           std::function<bool()> effect = nullptr) {
    stages.Then(
        what, [&pad, b] { pad.Button(b, true); },
        [&pad, b, effect] { return pad.Reads(b, true) && (!effect || effect()); });
    stages.Then(
        what + ", let go", [&pad, b] { pad.Button(b, false); },
        [&pad, b] { return pad.Reads(b, false); });
}

void Push(Stages& stages, VirtualPad& pad, SDL_GameControllerAxis a, int value) {
    stages.Then(
        "stick at " + std::to_string(value), [&pad, a, value] { pad.Axis(a, value); },
        [&pad, a, value] { return pad.ReadsAxis(a, value); });
}

TEST_F(DesktopSession, APadPluggedInMidGamePlaysPausesAndReplays) {
    const std::string script = dir + "/session.txt";
    std::filesystem::create_directories(dir + "/live");
    PastTutorial(dir + "/live");
    VirtualPad pad;
    const auto stopped = [] { return Board() && Board()->isStopped; };
    const auto running = [] { return Board() && !Board()->isStopped; };
    int padsBefore = -1;
    Stages stages;
    stages.Then("the game runs", nullptr, running)
        .Then(
            "the pad plugged in is opened",
            [&] {
                padsBefore = engine::Gamepads::count();
                pad.Plug();
            },
            [] { return engine::Gamepads::count() == 1; });
    // A move is taken only once the one before has ended (a turn or flip of the piece lasts a
    // few steps, and a busy machine presses the next button sooner).
    const auto movable = [&stages] {
        stages.Then("the piece can move", nullptr, [] { return Board()->canRotate; });
    };
    movable();
    Press(stages, pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, "left");
    stages.Then("the pad is the device in use", nullptr,
                [] { return engine::Input::lastDevice() == engine::InputDevice::Gamepad; });
    movable();
    // Up: a flip; pushed further it is the same push; back at the centre.
    Push(stages, pad, SDL_CONTROLLER_AXIS_LEFTY, -30000);
    Push(stages, pad, SDL_CONTROLLER_AXIS_LEFTY, -32000);
    Push(stages, pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    movable();
    int landings = 0;
    stages.Then(
        "", [&] { landings = Board()->landings; }, nullptr);
    Press(stages, pad, SDL_CONTROLLER_BUTTON_A, "A drops the piece");
    stages.Then("the drop lands", nullptr, [&] { return Board()->landings > landings; });
    Press(stages, pad, SDL_CONTROLLER_BUTTON_START, "Start pauses", stopped);
    Press(stages, pad, SDL_CONTROLLER_BUTTON_B, "B resumes from the pause screen", running);
    stages.Then(
        "the pad unplugged is closed", [&] { pad.Unplug(); },
        [] { return engine::Gamepads::count() == 0; });
    const int code = RunSession(
        {"--mode", "standard", "--frames", "6000", "--data-dir", dir + "/live", "--record", script,
         "--summary", dir + "/live.json", "--trace", dir + "/live.trace"},
        std::ref(stages));
    ASSERT_EQ(code, 0);
    EXPECT_EQ(padsBefore, 0);
    EXPECT_EQ(stages.failed(), "");
    EXPECT_TRUE(stages.finished());

    // The pad speaks through keys: left, one flip for the held stick, a drop, pause, back.
    std::istringstream lines(ReadText(script));
    std::string line, keys;
    while (std::getline(lines, line))
        if (const auto at = line.find(" key "); at != std::string::npos) keys += line.substr(at);
    EXPECT_EQ(keys, " key Left key Up key Space key P key Escape");
    const auto [summary, trace] = Replay(script, "standard", dir);
    const std::string liveTrace = ReadText(dir + "/live.trace");
    EXPECT_NE(liveTrace.find("\"landing\""), std::string::npos) << "A did not drop the piece";
    EXPECT_EQ(summary, ReadText(dir + "/live.json"));
    EXPECT_EQ(trace, liveTrace);
}

TEST_F(DesktopSession, APadPluggedInBeforeTheWindowStartsItsControllersIsOpened) {
    // The window starts the game controllers once its first frame is shown; a pad already
    // there by then arrives as an event like one plugged in later.
    VirtualPad pad;
    int padsAtFirstStep = -1;
    Stages stages;
    stages
        .Then(
            "a pad is plugged in before the first frame is shown",
            [&] {
                ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
                pad.Plug();
                padsAtFirstStep = engine::Gamepads::count();
            },
            nullptr)
        .Then("the pad is opened", nullptr, [] { return engine::Gamepads::count() == 1; });
    ASSERT_EQ(
        RunSession({"--mode", "standard", "--frames", "3000", "--data-dir", dir}, std::ref(stages)),
        0);
    EXPECT_EQ(padsAtFirstStep, 0) << "the controllers started before the first frame was shown";
    EXPECT_EQ(stages.failed(), "");
}

TEST_F(DesktopSession, FocusLossAndMinimisingPauseAndFocusGainDoesNotResume) {
    const auto stopped = [] { return Board() && Board()->isStopped; };
    const auto running = [] { return Board() && !Board()->isStopped; };
    bool resumed = false;
    Stages stages;
    stages.Then("the game runs", nullptr, running)
        .Then(
            "focus loss pauses", [] { PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }, stopped)
        .Then(
            "focus gain keeps the pause", [] { PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); },
            StaysFor(10, stopped, resumed))
        .Then(
            "the back key resumes", [] { PushKey(SDLK_ESCAPE); }, running)
        .Then(
            "minimising pauses", [] { PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); }, stopped);
    ASSERT_EQ(
        RunSession({"--mode", "standard", "--frames", "3000", "--data-dir", dir}, std::ref(stages)),
        0);
    EXPECT_EQ(stages.failed(), "");
    EXPECT_TRUE(stages.finished());
    EXPECT_FALSE(resumed) << "focus gain resumed the game";
}

TEST_F(DesktopSession, ASoftwareDrivenWindowSmoothsEdgesFromItsSecondFrame) {
    std::vector<bool> smoothed;
    bool software = false;
    ASSERT_EQ(RunSession({"--mode", "standard", "--frames", "6", "--data-dir", dir},
                         [&](long long) {
                             const engine::Renderer* r = engine::App::current()->renderer();
                             smoothed.push_back(r && r->edgeSmoothing());
                             const auto* name =
                                 reinterpret_cast<const char*>(glGetString(GL_RENDERER));
                             software = name && engine::RenderQuality::IsSoftware(name);
                         }),
              0);
    if (!software) GTEST_SKIP() << "not on a software GL driver";
    ASSERT_EQ(smoothed.size(), 6u);
    EXPECT_FALSE(smoothed[0]) << "the first frame waited for the edge filter";
    for (std::size_t step = 1; step < smoothed.size(); ++step)
        EXPECT_TRUE(smoothed[step]) << "no edge filter at step " << step;
}

TEST_F(DesktopSession, APadFindsItsWayFromTheMenuIntoAGameAndReplays) {
    const std::string script = dir + "/session.txt";
    std::filesystem::create_directories(dir + "/live");
    PastTutorial(dir + "/live");
    VirtualPad pad;
    const auto modePanelShown = [] {
        const auto* menu = engine::World::Get().FindObjectOfType<MainMenuHandler>();
        return menu && menu->gameModContainer->activeSelf();
    };
    Stages stages;
    stages.Then(
        "the pad is opened", [&] { pad.Plug(); }, [] { return engine::Gamepads::count() == 1; });
    // A on the focused PLAY, then A on the first mode of the panel.
    Press(stages, pad, SDL_CONTROLLER_BUTTON_A, "A on PLAY opens the mode panel", modePanelShown);
    Press(stages, pad, SDL_CONTROLLER_BUTTON_A, "A on STANDARD starts a game",
          [] { return engine::World::Get().activeScene() == 1; });
    const int code = RunSession({"--frames", "6000", "--data-dir", dir + "/live", "--record",
                                 script, "--summary", dir + "/live.json"},
                                std::ref(stages));
    ASSERT_EQ(code, 0);
    EXPECT_EQ(stages.failed(), "") << ReadText(script);
    const std::string live = ReadText(dir + "/live.json");
    EXPECT_NE(live.find("\"mode\":\"standard\",\"scene\":1,"), std::string::npos) << live;
    EXPECT_EQ(Replay(script, "", dir).first, live);
}

TEST_F(DesktopSession, ARecordingThatCannotBeWrittenStopsTheStart) {
    EXPECT_EQ(RunSession({"--frames", "5", "--data-dir", dir, "--record", dir + "/no/such/x.txt"},
                         [](long long) { ADD_FAILURE() << "the session ran"; }),
              2);
}

bool IsFullscreen() {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

TEST_F(DesktopSession, F11AndAltEnterToggleFullscreenAndThePlacementIsSaved) {
    Stages stages;
    stages
        .Then(
            "F11 goes fullscreen", [] { PushKey(SDLK_F11); }, IsFullscreen)
        .Then(
            "Alt+Enter comes back", [] { PushKey(SDLK_RETURN, KMOD_LALT); },
            [] { return !IsFullscreen(); })
        .Then(
            "F11 goes fullscreen again", [] { PushKey(SDLK_F11); }, IsFullscreen);
    ASSERT_EQ(
        RunSession({"--frames", "3000", "--data-dir", dir, "--width", "500", "--height", "700"},
                   std::ref(stages)),
        0);
    EXPECT_EQ(stages.failed(), "");
    EXPECT_TRUE(stages.finished());
    // Saved as it was when the session ended: fullscreen, with the windowed size to go back to.
    engine::Preferences::Unload();
    EXPECT_EQ(engine::Preferences::GetInt("windowFullscreen"), 1);
    EXPECT_EQ(engine::Preferences::GetInt("windowWidth"), 500);
    EXPECT_EQ(engine::Preferences::GetInt("windowHeight"), 700);
}

void WindowSize(int& width, int& height) {
    width = height = 0;
    if (SDL_Window* w = SDL_GL_GetCurrentWindow()) SDL_GetWindowSize(w, &width, &height);
}

TEST_F(DesktopSession, TheRememberedPlacementOpensTheWindow) {
    engine::DataPath::SetPersistentDataPath(dir);
    engine::Preferences::Unload();
    engine::Preferences::SetInt("windowFullscreen", 1);
    engine::Preferences::SetInt("windowWidth", 500);
    engine::Preferences::SetInt("windowHeight", 700);
    ASSERT_TRUE(engine::Preferences::Save());
    bool fullAtStart = false;
    int width = 0, height = 0;
    Stages stages;
    stages
        .Then(
            "the window opens", [&] { fullAtStart = IsFullscreen(); }, nullptr)
        .Then(
            "F11 leaves fullscreen", [] { PushKey(SDLK_F11); },
            [&] {
                WindowSize(width, height);
                return !IsFullscreen() && width == 500 && height == 700;
            });
    ASSERT_EQ(RunSession({"--frames", "3000", "--data-dir", dir}, std::ref(stages)), 0);
    EXPECT_TRUE(fullAtStart);
    EXPECT_EQ(stages.failed(), "");
    EXPECT_EQ(width, 500) << "leaving fullscreen gives the remembered size back";
    EXPECT_EQ(height, 700);
}

// A size remembered from a larger display (or a damaged one) opens a window no larger than the
// usable area of this one, and that size is what is kept for the next start.
TEST_F(DesktopSession, ARememberedSizeLargerThanTheDisplayIsCutToIt) {
    engine::DataPath::SetPersistentDataPath(dir);
    engine::Preferences::Unload();
    engine::Preferences::SetInt("windowWidth", engine::WindowPlacement::kMaxSize);
    engine::Preferences::SetInt("windowHeight", engine::WindowPlacement::kMaxSize);
    ASSERT_TRUE(engine::Preferences::Save());
    SDL_Rect usable{};
    int width = 0, height = 0;
    ASSERT_EQ(RunSession({"--frames", "2", "--data-dir", dir},
                         [&](long long step) {
                             if (step == 0) {
                                 ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
                                 WindowSize(width, height);
                             }
                         }),
              0);
    ASSERT_GT(usable.w, 0);
    EXPECT_LE(width, usable.w);
    EXPECT_LE(height, usable.h);
    EXPECT_GE(width, engine::WindowPlacement::kMinSize);
    engine::Preferences::Unload();
    EXPECT_EQ(engine::Preferences::GetInt("windowWidth"), width);
    EXPECT_EQ(engine::Preferences::GetInt("windowHeight"), height);
}

// The first window fits the display, portrait and centred; a remembered one that would open off
// every display opens inside one. Both are kept as they opened.
TEST_F(DesktopSession, TheWindowOpensInsideTheDisplay) {
    struct Opened {
        SDL_Rect usable{}, window{};
    };
    const auto open = [&](bool remembered) {
        engine::DataPath::SetPersistentDataPath(dir);
        engine::Preferences::Unload();
        std::filesystem::remove(dir + "/preferences.txt");
        if (remembered) {
            engine::Preferences::SetInt("windowX", 30000);
            engine::Preferences::SetInt("windowY", -5000);
            engine::Preferences::SetInt("windowWidth", 400);
            engine::Preferences::SetInt("windowHeight", 600);
            EXPECT_TRUE(engine::Preferences::Save());
        }
        Opened o;
        EXPECT_EQ(RunSession({"--frames", "2", "--data-dir", dir},
                             [&](long long step) {
                                 if (step != 0) return;
                                 SDL_Window* w = SDL_GL_GetCurrentWindow();
                                 ASSERT_NE(w, nullptr);
                                 ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &o.usable), 0);
                                 SDL_GetWindowPosition(w, &o.window.x, &o.window.y);
                                 SDL_GetWindowSize(w, &o.window.w, &o.window.h);
                             }),
                  0);
        engine::Preferences::Unload();
        EXPECT_EQ(engine::Preferences::GetInt("windowX"), o.window.x);
        EXPECT_EQ(engine::Preferences::GetInt("windowY"), o.window.y);
        EXPECT_EQ(engine::Preferences::GetInt("windowWidth"), o.window.w);
        EXPECT_EQ(engine::Preferences::GetInt("windowHeight"), o.window.h);
        return o;
    };
    const Opened first = open(false);
    const SDL_Rect& u = first.usable;
    const SDL_Rect& w = first.window;
    ASSERT_GT(u.h, 0);
    EXPECT_LE(w.w, 540);
    EXPECT_LE(w.h, 960);
    EXPECT_TRUE(w.w == 540 || w.h == static_cast<int>(0.9 * u.h) ||
                w.w == static_cast<int>(0.9 * u.w))
        << "as large as fits: " << w.w << " x " << w.h << " on " << u.w << " x " << u.h;
    EXPECT_NEAR(w.w * 16.0 / w.h, 9.0, 0.05) << w.w << " x " << w.h;
    EXPECT_LE(std::abs(2 * (w.x - u.x) + w.w - u.w), 1) << "centred across";
    EXPECT_LE(std::abs(2 * (w.y - u.y) + w.h - u.h), 1) << "centred down";

    const Opened moved = open(true);
    const SDL_Rect& m = moved.window;
    EXPECT_EQ(m.w, 400);
    EXPECT_EQ(m.h, 600);
    EXPECT_TRUE(SDL_HasIntersection(&m, &moved.usable) &&
                m.x + m.w <= moved.usable.x + moved.usable.w && m.y >= moved.usable.y)
        << m.x << ", " << m.y;
}

TEST_F(DesktopSession, AWindowSkipsTheComposeTableUnlessThePlayerChoseOne) {
    // Keys only, no typed text: X11 need not parse the locale's compose table at start.
    const auto composeFileAfterARun = [&] {
        EXPECT_EQ(RunSession({"--frames", "2", "--data-dir", dir}, [](long long) {}), 0);
        const char* file = std::getenv("XCOMPOSEFILE");
        return std::string(file ? file : "(unset)");
    };
    unsetenv("XCOMPOSEFILE");
    EXPECT_EQ(composeFileAfterARun(), "/dev/null");
    setenv("XCOMPOSEFILE", "/home/player/.XCompose", 1);
    EXPECT_EQ(composeFileAfterARun(), "/home/player/.XCompose");
    unsetenv("XCOMPOSEFILE");
}

TEST(WindowPlacement, DamagedValuesGiveDefaults) {
    const std::string dir = testing_support::MakeTempDir("placement");
    engine::DataPath::SetPersistentDataPath(dir);
    engine::Preferences::Unload();
    engine::Preferences::SetInt("windowWidth", 20);  // too small
    engine::Preferences::SetInt("windowHeight", 700);
    engine::Preferences::SetInt("windowX", 100);
    engine::Preferences::SetInt("windowY", 50);
    engine::Preferences::SetInt("windowFullscreen", 2);  // only 1 is true
    const engine::WindowPlacement p = engine::WindowPlacement::Load(540, 960);
    EXPECT_EQ(p.width, 540);
    EXPECT_EQ(p.height, 960);
    EXPECT_FALSE(p.fullscreen);
    ASSERT_TRUE(p.positioned);

    EXPECT_FALSE(p.sized) << "the defaults are not a remembered size";
    engine::Preferences::SetInt("windowWidth", engine::WindowPlacement::kMaxSize);
    engine::Preferences::SetInt("windowHeight", engine::WindowPlacement::kMaxSize);
    const engine::WindowPlacement huge = engine::WindowPlacement::Load(540, 960);
    EXPECT_TRUE(huge.sized);
    EXPECT_EQ(huge.width, engine::WindowPlacement::kMaxSize);

    engine::Preferences::Unload();
    std::filesystem::remove_all(dir);
}

// Where a window opens for each set of displays (usable areas), remembered placement and window
// manager's frame: inside one display's area, frame and all.
TEST(WindowPlacement, TheWindowOpensInsideOneDisplaysUsableArea) {
    using Areas = std::vector<engine::DisplayArea>;
    const Areas laptop = {{0, 0, 1366, 768}};
    const Areas panelOnTop = {{0, 32, 1366, 736}};
    const Areas full = {{0, 0, 1920, 1080}};
    const Areas big = {{0, 0, 2560, 1440}};
    const Areas small = {{0, 0, 320, 480}};
    const Areas two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const Areas stacked = {{0, 0, 1920, 1080}, {0, 1080, 1280, 1024}};
    // The frame an X window manager draws: 20 above, 1 at the sides, 5 below.
    const engine::Window::Borders frame{20, 1, 5, 1};
    struct Case {
        const char* what;
        const Areas* displays;
        bool positioned, sized, given;
        int x, y, width, height;
        engine::Window::Borders borders;
        int fitX, fitY, fitWidth, fitHeight;
    };
    for (const Case& c : {
             // The first window: the default, shrunk to 90 % of the area, centred.
             Case{"laptop", &laptop, false, false, false, 0, 0, 540, 960, {}, 489, 38, 388, 691},
             Case{"laptop, frame", &laptop, false, false, false, 0, 0, 540, 960, frame, 489, 46,
                  388, 691},
             Case{"panel", &panelOnTop, false, false, false, 0, 0, 540, 960, {}, 497, 69, 372, 662},
             Case{"full HD", &full, false, false, false, 0, 0, 540, 960, {}, 690, 60, 540, 960},
             Case{"full HD, frame", &full, false, false, false, 0, 0, 540, 960, frame, 690, 67, 540,
                  960},
             Case{"small, tall frame",
                  &small,
                  false,
                  false,
                  false,
                  0,
                  0,
                  540,
                  960,
                  {60, 1, 5, 1},
                  43,
                  60,
                  233,
                  415},
             Case{"large", &big, false, false, false, 0, 0, 540, 960, {}, 1010, 240, 540, 960},
             Case{"small", &small, false, false, false, 0, 0, 540, 960, {}, 38, 24, 243, 432},
             // A position without a size: the default size there, moved inside.
             Case{"kept", &two, true, false, false, 100, 50, 540, 960, {}, 100, 50, 540, 960},
             Case{"second", &two, true, false, false, 2000, 10, 540, 960, {}, 2000, 10, 518, 921},
             // Remembered placements that fit stay as they are.
             Case{"fits", &two, true, true, false, 100, 50, 400, 600, {}, 100, 50, 400, 600},
             Case{"fits, frame", &two, true, true, false, 100, 50, 400, 600, frame, 100, 50, 400,
                  600},
             Case{"whole area", &two, true, true, false, 0, 0, 1920, 1080, {}, 0, 0, 1920, 1080},
             // Off the top, the bottom, the sides: moved the least, frame included.
             Case{"above", &full, true, true, false, 100, -100, 540, 960, {}, 100, 0, 540, 960},
             Case{"above, frame", &full, true, true, false, 414, -76, 540, 960, frame, 414, 20, 540,
                  960},
             Case{"below", &two, true, true, false, 100, 1070, 540, 960, {}, 100, 120, 540, 960},
             Case{"left", &two, true, true, false, -530, 10, 540, 960, {}, 0, 10, 540, 960},
             Case{"right", &two, true, true, false, 3190, 10, 540, 960, {}, 2660, 10, 540, 960},
             Case{"right, frame", &two, true, true, false, 3190, 10, 540, 960, frame, 2659, 20, 540,
                  960},
             // Across two displays: onto the one it mostly covers.
             Case{"across", &two, true, true, false, 1800, 10, 540, 960, {}, 1920, 10, 540, 960},
             // On a monitor since unplugged: back onto the nearest one.
             Case{"unplugged",
                  &full,
                  true,
                  true,
                  false,
                  2500,
                  300,
                  540,
                  960,
                  {},
                  1380,
                  120,
                  540,
                  960},
             Case{"unplugged below",
                  &two,
                  true,
                  true,
                  false,
                  2500,
                  1100,
                  540,
                  960,
                  {},
                  2500,
                  64,
                  540,
                  960},
             Case{"unplugged, stacked",
                  &stacked,
                  true,
                  true,
                  false,
                  1900,
                  2500,
                  540,
                  960,
                  {},
                  740,
                  1144,
                  540,
                  960},
             // A remembered size larger than the area is cut to it (less the frame).
             Case{"huge", &two, true, true, false, 100, 50, 16384, 16384, {}, 0, 0, 1920, 1080},
             Case{"huge, second",
                  &two,
                  true,
                  true,
                  false,
                  2000,
                  900,
                  16384,
                  16384,
                  {},
                  1920,
                  0,
                  1280,
                  1024},
             Case{"tall", &two, true, true, false, 100, 50, 1000, 2000, {}, 100, 0, 1000, 1080},
             Case{"tall, frame", &laptop, true, true, false, 414, -76, 540, 960, frame, 414, 20,
                  540, 743},
             Case{"wide, unplaced",
                  &two,
                  false,
                  true,
                  false,
                  0,
                  0,
                  3000,
                  500,
                  {},
                  0,
                  290,
                  1920,
                  500},
             // A size asked for on the command line is kept; its top-left stays in reach.
             Case{"given", &two, false, false, true, 0, 0, 3000, 500, {}, 0, 290, 3000, 500},
             Case{"given over kept",
                  &two,
                  true,
                  true,
                  true,
                  100,
                  50,
                  3000,
                  500,
                  {},
                  0,
                  50,
                  3000,
                  500},
             Case{"given, small",
                  &laptop,
                  true,
                  false,
                  true,
                  900,
                  500,
                  500,
                  700,
                  {},
                  866,
                  68,
                  500,
                  700},
         }) {
        engine::WindowPlacement q;
        q.positioned = c.positioned;
        q.sized = c.sized;
        q.sizeGiven = c.given;
        q.x = c.x;
        q.y = c.y;
        q.width = c.width;
        q.height = c.height;
        const engine::WindowPlacement fit = engine::FitToDisplays(q, *c.displays, c.borders);
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(fit.positioned);
        EXPECT_EQ(fit.x, c.fitX);
        EXPECT_EQ(fit.y, c.fitY);
        EXPECT_EQ(fit.width, c.fitWidth);
        EXPECT_EQ(fit.height, c.fitHeight);
        EXPECT_EQ(fit.sized, c.sized);
        // Frame and all inside one display's area whenever it fits there.
        const int left = fit.x - c.borders.left, top = fit.y - c.borders.top;
        const int right = fit.x + fit.width + c.borders.right;
        const int bottom = fit.y + fit.height + c.borders.bottom;
        const bool inside = std::any_of(c.displays->begin(), c.displays->end(), [&](auto& d) {
            return left >= d.x && top >= d.y && right <= d.x + d.width && bottom <= d.y + d.height;
        });
        EXPECT_TRUE(inside || c.given);
    }
    // With no display known nothing is moved or cut.
    engine::WindowPlacement alone;
    alone.positioned = true;
    alone.sized = true;
    alone.x = -5000;
    alone.width = engine::WindowPlacement::kMaxSize;
    const engine::WindowPlacement unknown = engine::FitToDisplays(alone, {});
    EXPECT_EQ(unknown.x, -5000);
    EXPECT_EQ(unknown.width, engine::WindowPlacement::kMaxSize);
}

TEST(FixedStep, AccumulatesFrameTimeAndCatchesUpOnlyAFewSteps) {
    const double step = engine::App::kFixedStep;
    struct Case {
        double measured;
        double carried;
        int steps;
    };
    for (const Case& c : {Case{step, 0.0, 1}, Case{step * 0.5, 0.0, 0},
                          Case{step * 0.5, step * 0.5, 1}, Case{step * 2.2, 0.0, 2},
                          Case{1.0, 0.0, engine::App::kMaxCatchUpSteps}, Case{-1.0, 0.0, 0}}) {
        double accumulator = c.carried;
        EXPECT_EQ(engine::App::StepsForFrame(c.measured, accumulator), c.steps) << c.measured;
        EXPECT_GE(accumulator, 0.0);
        EXPECT_LT(accumulator, step);
    }
    // Half-step frames take a step every second frame: nothing is lost or gained.
    double accumulator = 0.0;
    int total = 0;
    for (int i = 0; i < 600; ++i) total += engine::App::StepsForFrame(step * 0.5, accumulator);
    EXPECT_EQ(total, 300);
}

TEST(InputRecorder, TimesAreCutSoAnEventNeverReadsBackLate) {
    // A step's start time read back from the line must not pass it, or the replay would
    // deliver the event one step late.
    double t = 0.0;
    for (int i = 0; i < 5000; ++i) {
        const double back = std::stod(InputRecorder::Time(t));
        ASSERT_LE(back, t + 1e-9) << i;
        ASSERT_GT(back, t - engine::App::kFixedStep * 0.5) << i;
        t += engine::App::kFixedStep;
    }
    EXPECT_EQ(InputRecorder::Line(1.5, {engine::InputRecord::Kind::Swipe, {-80.5f, 0.1f}}),
              "1.500000 swipe -80.5 0.100000001");
    engine::InputRecord key{engine::InputRecord::Kind::Key};
    key.key = engine::Key::Tab;
    key.shift = true;
    EXPECT_EQ(InputRecorder::Line(2.0, key), "2.000000 key Tab shift");
}

}  // namespace
