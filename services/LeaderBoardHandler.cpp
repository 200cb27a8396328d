#include "services/LeaderBoardHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "board/GameModes.h"
#include "data/DataManager.h"
#include "engine/core/Time.h"
#include "services/GameService.h"
#include "services/ServiceCallbacks.h"

namespace {
GameService& Service() {
    return GameService::Current();
}

// Cuts the fraction off; values beyond the 64-bit range are held at its ends.
std::int64_t ToLeaderboardValue(float score) {
    if (std::isnan(score)) return 0;
    constexpr float kLimit = 9.2e18f;
    if (score >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (score <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(score);
}

// The store hands every saved best to the leaderboard of its mode while the player is signed
// in. Installed as the program starts, before any game can end.
[[maybe_unused]] const bool kBestSubmitterInstalled = [] {
    DataManager::SetBestSubmitter([](float best, int mode) {
        LeaderBoardHandler* handler = LeaderBoardHandler::Instance();
        if (handler && handler->IsLoggedIn()) handler->ReportScore(best, mode);
    });
    return true;
}();
}  // namespace

void LeaderBoardHandler::Awake() {
    GameService& service = Service();
    service.Initialize(service.BuildDefaultConfiguration());
    service.SetDebugLogging(true);
    service.Activate();
}

void LeaderBoardHandler::Update() {
    ServiceCallbacks::Deliver(engine::Time::frameCount);
    // However the player came to be signed in (a sign-in asked for, or one that finished once
    // the service could be reached), the records are brought together once.
    const bool signedIn = IsLoggedIn();
    if (signedIn && !signedInSeen_) Reconcile();
    signedInSeen_ = signedIn;
}

void LeaderBoardHandler::Reconcile() {
    Service().LoadAchievements([](bool success, const std::vector<std::string>& unlocked) {
        LeaderBoardHandler* handler = Instance();
        if (!success || !handler) return;
        for (const std::string& id : handler->AllAchievements()) {
            const bool held = std::find(unlocked.begin(), unlocked.end(), id) != unlocked.end();
            if (held && !DataManager::HasAchievmentFlag(id)) {
                DataManager::SetAchievmentFlag(id, true);
            } else if (!held && DataManager::HasAchievmentFlag(id)) {
                // Earned here before the service's records were lost: written again.
                Service().ReportProgress(id, 100.0, [](bool) {});
            }
        }
    });
    DataManager* data = DataManager::Instance();
    for (int mode = 0; mode < kModeCount; ++mode) {
        const float best = data->GetTopScore(mode);
        if (best > 0.0f) ReportScore(best, mode);
    }
}

bool LeaderBoardHandler::IsLoggedIn() const {
    return Service().IsAuthenticated();
}

void LeaderBoardHandler::SignIn() {
    if (IsLoggedIn()) return;
    Service().Authenticate([](bool) {});
}

void LeaderBoardHandler::TryShowLeaderboard() {
    if (IsLoggedIn()) {
        Service().ShowLeaderboardUI();
        return;
    }
    // The completion may come after the scene that asked has gone; it reaches everything
    // through the process-wide objects.
    Service().Authenticate([](bool) {
        Service().ShowLeaderboardUI();
        DataManager* data = DataManager::Instance();
        if (data->TopScore() > 0.0f) {
            if (LeaderBoardHandler* handler = Instance())
                handler->ReportScore(data->TopScore(),
                                     static_cast<int>(data->CurrentSpawnControllerType()));
        }
    });
}

void LeaderBoardHandler::ShowAchievments() {
    if (IsLoggedIn()) Service().ShowAchievementsUI();
}

void LeaderBoardHandler::ReportScore(float score, int modIndex) {
    if (modIndex < 0 || modIndex >= kModeCount) return;
    Service().ReportScore(ToLeaderboardValue(score), GameModeAt(modIndex).leaderboardId,
                          [](bool) {});
}

void LeaderBoardHandler::Unlock(const std::string& id) {
    if (DataManager::HasAchievmentFlag(id)) return;
    // Each callback sets the flag of the identifier it was made for, in whatever order they come.
    Service().ReportProgress(id, 100.0, [id](bool success) {
        if (success) DataManager::SetAchievmentFlag(id, true);
    });
}

void LeaderBoardHandler::UnlockAchievment(AchievmentTypes type, float score, int level) {
    if (!IsLoggedIn()) return;
    switch (type) {
        case AchievmentTypes::FIRST_LINE:
            Unlock(achievments[0]);
            return;
        case AchievmentTypes::NEW_LEVEL:
            Unlock(achievments[1]);
            return;
        case AchievmentTypes::LEVEL_UNLOCK:
            // level names the unlocked mode; a mode open from the start has no achievement.
            if (level < 1 || level >= kModeCount) return;
            if (const char* id = GameModeAt(level).unlockAchievementId) Unlock(id);
            return;
        case AchievmentTypes::SCORE:
            // Every threshold the score reaches, ascending; a confirmed one is passed over.
            for (std::size_t i = 0; i < scoresAchievments.size(); ++i) {
                if (score < static_cast<float>(scoresAchievments[i])) break;
                Unlock(achievmentsScores[i]);
            }
            return;
    }
}

std::vector<std::string> LeaderBoardHandler::SingleAchievements() {
    std::vector<std::string> ids{Tessellon::GPGSIds::achievement_first_line_removed,
                                 Tessellon::GPGSIds::achievement_new_level_reached};
    for (const GameMode& mode : GameModes())
        if (mode.unlockAchievementId) ids.emplace_back(mode.unlockAchievementId);
    return ids;
}

std::vector<std::string> LeaderBoardHandler::AllAchievements() const {
    std::vector<std::string> all = achievments;
    all.insert(all.end(), achievmentsScores.begin(), achievmentsScores.end());
    return all;
}
