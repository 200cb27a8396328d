// The desktop shell with real SDL events on the offscreen video driver: a windowed session
// (fixed steps, real-time pacing) recorded with --record and replayed headless, focus loss,
// fullscreen and the remembered window placement.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "TestWorld.h"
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
#include "scenes/ProcessState.h"
#include "scenes/Scenes.h"
#include "services/DesktopServices.h"
#include "tests/SdlEvents.h"
#include "tests/VirtualPad.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the game in this process as main does, calling atStep before each step of the world
// (after GameRun's own hook) with the number of steps run so far.
int RunSession(std::vector<std::string> words, const std::function<void(long long)>& atStep) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // An offscreen window never has the focus; SDL holds pad events back from such a window.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    std::vector<char*> argv{const_cast<char*>("quadrelle")};
    for (std::string& w : words) argv.push_back(w.data());
    engine::App app(static_cast<int>(argv.size()), argv.data());
    if (!app.error().empty()) return 2;
    std::string error;
    auto options = ParseGameRunOptions(app.extraArgs(), &error);
    if (!options) return 2;
    engine::DataPath::SetPersistentDataPath(app.options().dataDir);
    engine::Preferences::Unload();
    // The platform services as the game's main makes them.
    DesktopServices services({app.options().dataDir, options->gameServiceOffline,
                              options->picturesDir, app.options().headless});
    RegisterScenes();
    GameRun run(app, *options);
    services.SettleAtExit(app);
    if (!run.Begin()) return run.exitCode();
    auto gameHook = app.beforeFrame;
    app.beforeFrame = [&] {
        gameHook();
        if (atStep) atStep(app.framesRun());
    };
    const int code = app.Run();
    return code != 0 ? code : run.exitCode();
}

using testing_support::PushKey;
using testing_support::PushMouseButton;
using testing_support::PushMouseMotion;
using testing_support::PushWindowEvent;

// Replays a recorded script headless with the seed from its comment line, as a player would,
// and returns the summary and the trace; the replay is recorded again into dir/again.txt.
std::pair<std::string, std::string> Replay(const std::string& script, const std::string& mode,
                                           const std::string& dir) {
    const std::string recorded = ReadText(script);
    const auto at = recorded.find("# seed ");
    if (at == std::string::npos) return {};
    const std::string seed = recorded.substr(at + 7, recorded.find('\n', at) - at - 7);
    const std::string command = std::string("SDL_AUDIODRIVER=dummy '") + QUADRELLE_BINARY +
                                "' --headless --null-renderer" +
                                (mode.empty() ? "" : " --mode " + mode) + " --seed " + seed +
                                " --script '" + script + "' --data-dir '" + dir +
                                "/replay' --summary '" + dir + "/replay.json' --trace '" + dir +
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
};

SpawnController* Board() { return engine::World::Get().FindObjectOfType<SpawnController>(); }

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
    // Keys, a mouse swipe down (a drop), pause and resume by the back key, a lost focus that
    // pauses and a focus that comes back, then the back key resumes, W A S D, Space and P; all
    // as SDL events.
    const int code = RunSession(
        {"--mode", "survival", "--frames", "240", "--data-dir", dir + "/live", "--record",
         script, "--summary", dir + "/live.json", "--trace", dir + "/live.trace"},
        [](long long step) {
            switch (step) {
                case 10: PushKey(SDLK_LEFT); break;
                case 20: PushMouseButton(SDL_MOUSEBUTTONDOWN, 0, 270, 500); break;
                case 22: PushMouseMotion(0, 272, 600); break;
                case 24: PushMouseButton(SDL_MOUSEBUTTONUP, 0, 275, 700); break;
                case 70: PushKey(SDLK_UP); break;
                case 100: PushKey(SDLK_ESCAPE); break;
                case 110: PushKey(SDLK_ESCAPE); break;
                case 130: PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); break;
                case 140: PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); break;
                case 150: PushKey(SDLK_ESCAPE); break;
                case 160: PushKey(SDLK_d); break;
                case 161: PushKey(SDLK_SPACE); break;
                case 200: PushKey(SDLK_p); break;
                default: break;
            }
        });
    ASSERT_EQ(code, 0);
    const std::string recorded = ReadText(script);
    for (const char* word : {"# seed ", " press ", " move ", " release ", " key Left", " key Up",
                             " key Escape", " key Right", " key Space", " key P", " pause",
                             " resume", " end"})
        EXPECT_NE(recorded.find(word), std::string::npos) << word << " missing in\n" << recorded;

    const auto [summary, trace] = Replay(script, "survival", dir);
    const std::string liveTrace = ReadText(dir + "/live.trace");
    EXPECT_NE(liveTrace.find("\"landing\""), std::string::npos) << "the drops did not land";
    EXPECT_EQ(summary, ReadText(dir + "/live.json"));
    EXPECT_EQ(trace, liveTrace);
    // The replay, recorded in turn, is the same input.
    EXPECT_EQ(Events(ReadText(dir + "/again.txt")), Events(recorded));
}

TEST_F(DesktopSession, APadPluggedInMidGamePlaysPausesAndReplays) {
    const std::string script = dir + "/session.txt";
    std::filesystem::create_directories(dir + "/live");
    VirtualPad pad;
    std::vector<bool> stoppedAt(200, false);
    std::vector<int> padsAt(200, -1);
    const int code = RunSession(
        {"--mode", "standard", "--frames", "200", "--data-dir", dir + "/live", "--record", script,
         "--summary", dir + "/live.json", "--trace", dir + "/live.trace"},
        [&](long long step) {
            const auto i = static_cast<std::size_t>(step);
            if (SpawnController* b = Board()) stoppedAt[i] = b->isStopped;
            padsAt[i] = engine::Gamepads::count();
            // A virtual pad is a state that SDL compares once per displayed frame, and a slow
            // frame runs several steps: each button is held longer than the most steps one
            // frame may catch up, so that its press is always seen.
            switch (step) {
                case 10: pad.Plug(); break;
                case 20: pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true); break;
                case 26: pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false); break;
                case 30: pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -30000); break;  // up: a flip
                case 32: pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -32000); break;  // same push
                case 40: pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0); break;
                case 50: pad.Button(SDL_CONTROLLER_BUTTON_A, true); break;
                case 56: pad.Button(SDL_CONTROLLER_BUTTON_A, false); break;
                case 100: pad.Button(SDL_CONTROLLER_BUTTON_START, true); break;
                case 106: pad.Button(SDL_CONTROLLER_BUTTON_START, false); break;
                case 120: pad.Button(SDL_CONTROLLER_BUTTON_B, true); break;
                case 126: pad.Button(SDL_CONTROLLER_BUTTON_B, false); break;
                case 150: pad.Unplug(); break;
                default: break;
            }
        });
    ASSERT_EQ(code, 0);
    EXPECT_EQ(padsAt[5], 0);
    EXPECT_EQ(padsAt[15], 1) << "the pad plugged in was not opened";
    EXPECT_FALSE(stoppedAt[99]);
    EXPECT_TRUE(stoppedAt[110]) << "Start did not pause";
    EXPECT_FALSE(stoppedAt[130]) << "B did not resume from the pause screen";
    EXPECT_EQ(padsAt[160], 0) << "the pad unplugged was not closed";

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
    std::vector<int> padsAt(20, -1);
    const int code = RunSession({"--mode", "standard", "--frames", "20", "--data-dir", dir},
                                [&](long long step) {
                                    if (step == 0) {
                                        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
                                        pad.Plug();
                                    }
                                    padsAt[static_cast<std::size_t>(step)] =
                                        engine::Gamepads::count();
                                });
    ASSERT_EQ(code, 0);
    EXPECT_EQ(padsAt[0], 0) << "the controllers started before the first frame was shown";
    EXPECT_EQ(padsAt[10], 1) << "the pad plugged in at the start was not opened";
}

TEST_F(DesktopSession, FocusLossAndMinimisingPauseAndFocusGainDoesNotResume) {
    std::vector<bool> stoppedAt(60, false);
    const int code = RunSession({"--mode", "standard", "--frames", "60", "--data-dir", dir},
                                [&](long long step) {
                                    if (SpawnController* b = Board())
                                        stoppedAt[static_cast<std::size_t>(step)] = b->isStopped;
                                    if (step == 10) PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
                                    if (step == 20) PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
                                    if (step == 30) PushKey(SDLK_ESCAPE);
                                    if (step == 40) PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
                                });
    ASSERT_EQ(code, 0);
    EXPECT_FALSE(stoppedAt[9]);
    EXPECT_TRUE(stoppedAt[12]) << "focus loss did not pause";
    EXPECT_TRUE(stoppedAt[25]) << "focus gain resumed the game";
    EXPECT_FALSE(stoppedAt[35]) << "the back key did not resume";
    EXPECT_TRUE(stoppedAt[45]) << "minimising did not pause";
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
    VirtualPad pad;
    int sceneAtEnd = -1;
    const int code = RunSession(
        {"--frames", "150", "--data-dir", dir + "/live", "--record", script, "--summary",
         dir + "/live.json"},
        [&](long long step) {
            sceneAtEnd = engine::World::Get().activeScene();
            switch (step) {
                case 10: pad.Plug(); break;
                // A on the focused PLAY, then A on the first mode of the panel; each held
                // longer than one slow frame catches up.
                case 40: pad.Button(SDL_CONTROLLER_BUTTON_A, true); break;
                case 46: pad.Button(SDL_CONTROLLER_BUTTON_A, false); break;
                case 80: pad.Button(SDL_CONTROLLER_BUTTON_A, true); break;
                case 86: pad.Button(SDL_CONTROLLER_BUTTON_A, false); break;
                default: break;
            }
        });
    ASSERT_EQ(code, 0);
    EXPECT_EQ(sceneAtEnd, 1) << ReadText(script);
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
    bool fullAfterF11 = false, fullAfterAltEnter = true;
    ASSERT_EQ(RunSession({"--frames", "30", "--data-dir", dir, "--width", "500", "--height", "700"},
                         [&](long long step) {
                             if (step == 5) PushKey(SDLK_F11);
                             if (step == 10) fullAfterF11 = IsFullscreen();
                             if (step == 15) PushKey(SDLK_RETURN, KMOD_LALT);
                             if (step == 20) fullAfterAltEnter = IsFullscreen();
                             if (step == 25) PushKey(SDLK_F11);
                         }),
              0);
    EXPECT_TRUE(fullAfterF11);
    EXPECT_FALSE(fullAfterAltEnter);
    // Saved as it was when the session ended: fullscreen, with the windowed size to go back to.
    engine::Preferences::Unload();
    EXPECT_EQ(engine::Preferences::GetInt("windowFullscreen"), 1);
    EXPECT_EQ(engine::Preferences::GetInt("windowWidth"), 500);
    EXPECT_EQ(engine::Preferences::GetInt("windowHeight"), 700);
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
    ASSERT_EQ(RunSession({"--frames", "10", "--data-dir", dir},
                         [&](long long step) {
                             if (step == 2) fullAtStart = IsFullscreen();
                             if (step == 3) PushKey(SDLK_F11);
                             if (step == 6)
                                 SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &width, &height);
                         }),
              0);
    EXPECT_TRUE(fullAtStart);
    EXPECT_EQ(width, 500) << "leaving fullscreen gives the remembered size back";
    EXPECT_EQ(height, 700);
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

TEST(WindowPlacement, DamagedValuesGiveDefaultsAndOffscreenPositionsAreDropped) {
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

    const std::vector<engine::DisplayArea> displays = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        int x, y;
        bool kept;
    };
    for (const Case& c : {Case{100, 50, true}, Case{2000, 900, true}, Case{-500, 10, true},
                          Case{-530, 10, false}, Case{3190, 10, false}, Case{100, 1070, false},
                          Case{100, -100, false}, Case{100, 2000, false}}) {
        engine::WindowPlacement q = p;
        q.x = c.x;
        q.y = c.y;
        EXPECT_EQ(engine::FitToDisplays(q, displays).positioned, c.kept) << c.x << "," << c.y;
    }
    engine::Preferences::Unload();
    std::filesystem::remove_all(dir);
}

TEST(FixedStep, AccumulatesFrameTimeAndCatchesUpOnlyAFewSteps) {
    const double step = engine::App::kFixedStep;
    struct Case {
        double measured;
        double carried;
        int steps;
    };
    for (const Case& c : {Case{step, 0.0, 1}, Case{step * 0.5, 0.0, 0}, Case{step * 0.5, step * 0.5, 1},
                          Case{step * 2.2, 0.0, 2}, Case{1.0, 0.0, engine::App::kMaxCatchUpSteps},
                          Case{-1.0, 0.0, 0}}) {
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
