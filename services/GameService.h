// The platform's game service (sign-in, leaderboards, achievements) behind a narrow seam: exactly
// the calls the game makes. Completion callbacks never run inside the call that asked for them:
// they arrive on the main thread in a later frame (ServiceCallbacks), in any order.
//
// The service in use is installed at start-up (the desktop keeps a local one, LocalGameService);
// with none installed, UnavailableGameService answers: never signed in, every request refused.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The client configuration, built with the defaults; the game asks for no extra options.
struct GameServiceConfiguration {};

class GameService {
public:
    using Completion = std::function<void(bool success)>;
    // The identifiers of the achievements the service holds as unlocked.
    using AchievementsLoaded =
        std::function<void(bool success, const std::vector<std::string>& unlocked)>;

    virtual ~GameService() = default;

    virtual GameServiceConfiguration BuildDefaultConfiguration() { return {}; }
    virtual void Initialize(const GameServiceConfiguration& configuration) = 0;
    virtual void SetDebugLogging(bool enabled) = 0;
    // Makes this service the active one for the game's requests.
    virtual void Activate() = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual void Authenticate(Completion done) = 0;
    // The service's own screens: all leaderboards, and the achievements.
    virtual void ShowLeaderboardUI() = 0;
    virtual void ShowAchievementsUI() = 0;
    virtual void ReportScore(std::int64_t score, const std::string& leaderboardId,
                             Completion done) = 0;
    // progress in percent; 100.0 unlocks.
    virtual void ReportProgress(const std::string& achievementId, double progress,
                                Completion done) = 0;
    // Asks which achievements the service holds as unlocked; a service that cannot tell answers
    // with failure.
    virtual void LoadAchievements(AchievementsLoaded done);

    // The service in use; UnavailableGameService unless one has been installed.
    static GameService& Current();
    // Installs a service (nullptr returns to none). The caller keeps ownership.
    static void Install(GameService* service);
};

// No game service at all: nobody signs in and every request is answered with failure.
class UnavailableGameService : public GameService {
public:
    void Initialize(const GameServiceConfiguration&) override {}
    void SetDebugLogging(bool) override {}
    void Activate() override {}
    bool IsAuthenticated() const override { return false; }
    void Authenticate(Completion done) override;
    void ShowLeaderboardUI() override {}
    void ShowAchievementsUI() override {}
    void ReportScore(std::int64_t, const std::string&, Completion done) override;
    void ReportProgress(const std::string&, double, Completion done) override;
};
