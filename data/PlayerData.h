// The player's scores as the save file carries them: the best score of each mode and the score of
// the last finished game. Scores are whole numbers held as 32-bit floats; a game's integer score
// is converted on storing. A plain record: the store owns one, the save-file codec reads and
// writes it.
#pragma once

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
