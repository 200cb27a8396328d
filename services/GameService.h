// The platform's game service (sign-in, leaderboards, achievements) behind a narrow seam. The
// desktop build has no service and is never signed in; a phone build provides its own.
#pragma once

#include <cstdint>
#include <string>

class GameService {
public:
    virtual ~GameService() = default;
    virtual bool IsSignedIn() const = 0;
    virtual void ReportScore(std::int64_t score, const std::string& leaderboardId) = 0;
    virtual void ReportAchievement(const std::string& achievementId, double progress) = 0;

    // The service in use; the desktop one unless a platform (or a test) installs another.
    static GameService& Current();
    static void Install(GameService* service);
};

class DesktopGameService : public GameService {
public:
    bool IsSignedIn() const override { return false; }
    void ReportScore(std::int64_t, const std::string&) override {}
    void ReportAchievement(const std::string&, double) override {}
};
