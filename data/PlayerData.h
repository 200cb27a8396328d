// The player's scores as the save file carries them: the best score of each mode and the score of
// the last finished game. Scores are whole numbers held as 32-bit floats; a game's integer score
// is converted on storing. A plain record: the store owns one, the save-file codec reads and
// writes it.
#pragma once

#include <string_view>

struct PlayerData {
    float topScore = 0.0f;               // Best score in STANDARD.
    float currentScore = 0.0f;           // Score of the last finished game, whatever its mode.
    float topScoreSurvival = 0.0f;       // Best score in SURVIVAL.
    float topScoreTimeChallenge = 0.0f;  // Best score in TIME TRIAL.
    float topScoreBrickPick = 0.0f;      // Best score in BRICK PICK.

    float TopScore() const { return topScore; }
    void SetTopScore(float value) { topScore = value; }

    float CurrentScore() const { return currentScore; }
    void SetCurrentScore(float value) { currentScore = value; }

    float TopScoreSurvival() const { return topScoreSurvival; }
    void SetTopScoreSurvival(float value) { topScoreSurvival = value; }

    float TopScoreTimeChallenge() const { return topScoreTimeChallenge; }
    void SetTopScoreTimeChallenge(float value) { topScoreTimeChallenge = value; }

    float TopScoreBrickPick() const { return topScoreBrickPick; }
    void SetTopScoreBrickPick(float value) { topScoreBrickPick = value; }
};

// The record's members as the save file names them, in the order they are written. A mode's
// entry in the mode table names the member that keeps its best score.
struct PlayerDataMember {
    std::string_view name;
    float PlayerData::*field;
};
inline constexpr PlayerDataMember kPlayerDataMembers[] = {
    {"topScore", &PlayerData::topScore},
    {"currentScore", &PlayerData::currentScore},
    {"topScoreSurvival", &PlayerData::topScoreSurvival},
    {"topScoreTimeChallenge", &PlayerData::topScoreTimeChallenge},
    {"topScoreBrickPick", &PlayerData::topScoreBrickPick},
};
