// The app run in parts, as a host that calls each frame itself drives it: Start, RunFrame until
// it says the run has ended, Finish. The hooks come in the order Run gives them, a frame after
// the end runs nothing, and a quit that arrives between frames ends the run without a step.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/app/App.h"

namespace {

class FrameLoopTest : public testing_support::WorldTest {
protected:
    // Runs a headless app of `frames` steps in parts, its frames taking stepsPerFrame[i] steps
    // (one once the list is used up), with `quitAfterStep` pushing a quit event after that step.
    // Returns what happened, one word each: start, frame (RunFrame said go on), last (it said the
    // run ended), step, exit, and the code Finish returned.
    std::vector<std::string> RunInParts(long long frames, std::vector<int> stepsPerFrame,
                                        long long quitAfterStep = -1) {
        std::vector<std::string> args = {"quadrelle", "--headless",           "--null-renderer",
                                         "--frames",  std::to_string(frames), "--data-dir",
                                         dataDir};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        engine::App app(static_cast<int>(argv.size()), argv.data());
        std::vector<std::string> log;
        std::size_t frame = 0;
        app.frameSteps = [&] { return frame < stepsPerFrame.size() ? stepsPerFrame[frame++] : 1; };
        app.onStart = [&] { log.push_back("start"); };
        app.afterFrame = [&] {
            log.push_back("step");
            if (app.framesRun() == quitAfterStep) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        };
        app.onExit = [&] { log.push_back("exit"); };
        EXPECT_EQ(app.Start(), 0);
        // A bound that a loop which never ends runs into.
        for (int i = 0; i < 20; ++i) {
            if (app.RunFrame()) {
                log.push_back("frame");
                continue;
            }
            log.push_back("last");
            // Asked again once ended: no step, still ended.
            EXPECT_FALSE(app.RunFrame());
            break;
        }
        log.push_back("code " + std::to_string(app.Finish()));
        EXPECT_LE(app.framesRun(), frames);
        return log;
    }
};

TEST_F(FrameLoopTest, AHostRunsTheAppOneFrameAtATime) {
    struct Case {
        const char* name;
        long long frames;
        std::vector<int> stepsPerFrame;
        long long quitAfterStep;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a step a frame",
         3,
         {},
         -1,
         {"start", "step", "frame", "step", "frame", "step", "last", "exit", "code 0"}},
        {"a frame of no step, then two steps that end the run",
         3,
         {1, 0, 2},
         -1,
         {"start", "step", "frame", "frame", "step", "step", "last", "exit", "code 0"}},
        {"the budget spent inside a frame of several steps",
         2,
         {4},
         -1,
         {"start", "step", "step", "last", "exit", "code 0"}},
        {"a budget of none", 0, {}, -1, {"start", "last", "exit", "code 0"}},
        {"a quit between frames",
         10,
         {},
         2,
         {"start", "step", "frame", "step", "frame", "last", "exit", "code 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunInParts(c.frames, c.stepsPerFrame, c.quitAfterStep), c.expected);
    }
}

TEST_F(FrameLoopTest, ABadCommandLineStartsNothing) {
    std::vector<std::string> args = {"quadrelle", "--headless", "--frames", "-1"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    engine::App app(static_cast<int>(argv.size()), argv.data());
    bool started = false;
    app.onStart = [&] { started = true; };
    EXPECT_EQ(app.Start(), 2);
    EXPECT_FALSE(started);
}

}  // namespace
