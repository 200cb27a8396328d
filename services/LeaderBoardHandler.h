// The game's side of the game service: sign-in, the best score of each mode on that mode's
// leaderboard, achievements, and the service's leaderboard and achievement screens. One instance
// for the whole application (Singleton), kept across scene loads.
//
// Nothing is queued while the player is signed out: a report that cannot be made is not made,
// and a later occasion makes it again. An achievement is confirmed on this device by the local
// preference flag named by its identifier, set only when the service's callback reports success;
// a confirmed achievement is never reported again.
//
// The flags and the service's own records are brought together at every sign-in (the database
// may have been replaced meanwhile): an achievement the service holds sets its flag, a flagged
// one the service does not hold is reported again, and every mode's best above 0 is submitted.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "services/GPGSIds.h"

class LeaderBoardHandler : public engine::Singleton<LeaderBoardHandler> {
public:
    enum class AchievmentTypes : int { FIRST_LINE = 0, NEW_LEVEL = 1, LEVEL_UNLOCK = 2, SCORE = 3 };

    // FIRST_LINE, NEW_LEVEL, then the unlock achievement of each mode that has one, in mode
    // order (from the mode table).
    std::vector<std::string> achievments = SingleAchievements();
    std::array<std::string, 6> achievmentsScores{
        Tessellon::GPGSIds::achievement_score_500_reached,
        Tessellon::GPGSIds::achievement_score_1000_reached,
        Tessellon::GPGSIds::achievement_score_1500_reached,
        Tessellon::GPGSIds::achievement_score_2500_reached,
        Tessellon::GPGSIds::achievement_score_5000_reached,
        Tessellon::GPGSIds::achievement_score_10000_reached_zarnok_king};
    // The score that earns the achievement of the same index in achievmentsScores.
    std::array<int, 6> scoresAchievments{500, 1000, 1500, 2500, 5000, 10000};

    // Whether the service reports the local player as signed in, asked anew at every call.
    bool IsLoggedIn() const;
    // Starts sign-in unless signed in; the outcome is not used.
    void SignIn();
    // Opens the leaderboards; signed out, signs in first and then opens them and submits the
    // current mode's best score if above 0.
    void TryShowLeaderboard();
    // Opens the achievements when signed in; otherwise nothing.
    void ShowAchievments();
    // The score as a 64-bit integer, fraction cut off, to the leaderboard of modIndex.
    void ReportScore(float score, int modIndex);
    void UnlockAchievment(AchievmentTypes type, float score, int level);

    // Every achievement identifier: the single ones, then the six score ones.
    std::vector<std::string> AllAchievements() const;
    static std::vector<std::string> SingleAchievements();

protected:
    void Awake() override;
    void Update() override;

private:
    // Reports progress 100 for id unless its flag is set; the flag follows a successful callback.
    void Unlock(const std::string& id);
    // At sign-in: the flags and the service's achievements agree, and the bests are submitted.
    void Reconcile();

    // Whether the player was signed in at the last frame's delivery.
    bool signedInSeen_ = false;
};

// The achievement kinds, as the board and the HUD name them.
using AchievmentTypes = LeaderBoardHandler::AchievmentTypes;
