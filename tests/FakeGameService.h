// A game service for tests: records every request and holds its completion until the test
// finishes it, in any order and with any outcome.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/GameService.h"
#include "services/ServiceCallbacks.h"

struct FakeGameService : GameService {
    struct Request {
        std::string kind;  // "signin", "score", "progress", "load"
        std::string id;
        std::int64_t score = 0;
        double progress = 0.0;
        Completion done;
        AchievementsLoaded loaded;
    };

    bool signedIn = false;
    // Whether a sign-in that completes successfully signs the player in.
    bool signInSucceeds = true;
    std::vector<Request> requests;
    int leaderboardScreens = 0;
    int achievementScreens = 0;
    std::vector<std::string> setup;
    // What a finished "load" answers: the achievements the service holds.
    std::vector<std::string> held;

    void Initialize(const GameServiceConfiguration&) override { setup.push_back("initialize"); }
    void SetDebugLogging(bool on) override { setup.push_back(on ? "debug on" : "debug off"); }
    void Activate() override { setup.push_back("activate"); }
    bool IsAuthenticated() const override { return signedIn; }
    void Authenticate(Completion done) override {
        requests.push_back({"signin", "", 0, 0.0, std::move(done), {}});
    }
    void ShowLeaderboardUI() override { ++leaderboardScreens; }
    void ShowAchievementsUI() override { ++achievementScreens; }
    void ReportScore(std::int64_t score, const std::string& id, Completion done) override {
        requests.push_back({"score", id, score, 0.0, std::move(done), {}});
    }
    void ReportProgress(const std::string& id, double progress, Completion done) override {
        requests.push_back({"progress", id, 0, progress, std::move(done), {}});
    }
    void LoadAchievements(AchievementsLoaded done) override {
        requests.push_back({"load", "", 0, 0.0, {}, std::move(done)});
    }

    std::vector<std::string> Ids(const std::string& kind) const {
        std::vector<std::string> ids;
        for (const auto& r : requests)
            if (r.kind == kind) ids.push_back(r.id);
        return ids;
    }
    // Finishes request i the way a service would: through the main-thread queue.
    void Finish(std::size_t i, bool success) {
        Request& r = requests.at(i);
        if (r.kind == "signin" && success && signInSucceeds) signedIn = true;
        if (r.kind == "load") {
            ServiceCallbacks::Post(
                ServiceCallbacks::RequestFrame(),
                [done = r.loaded, success, held = held] { done(success, held); });
            return;
        }
        ServiceCallbacks::Complete(r.done, success);
    }
};
