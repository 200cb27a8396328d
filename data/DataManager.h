// The process-wide store of the player's progress: the best score of each mode, the last game's
// score, the mode being played and which modes are open. Created on first use and never
// destroyed; the scores live in a PlayerData record saved to "/info.dat" in the persistent data
// folder. Also the small preference flags (rate dialog offered, tutorial seen, achievements
// confirmed), each written and saved at once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/GameModes.h"
#include "data/PlayerData.h"

class DataManager {
public:
    static DataManager* Instance();

    // Unlock thresholds by mode, from the mode table: the best score needed in mode v-1 to open
    // mode v.
    std::array<int, kModeCount> modsScoresSteps = ModeUnlockScores();
    // Open modes by SpawnControllerType value; derived from the best scores, never stored.
    std::array<bool, kModeCount> unlockedMods = ModesOpenFromStart();
    // Full path of the save file, set by Initialize.
    std::string fileKeyPath;

    bool Initialized() const { return initialized; }
    void Initialize();

    // Listeners told once set-up has finished. Returns an id for RemoveOnSetupComplete.
    int AddOnSetupComplete(std::function<void()> listener);
    void RemoveOnSetupComplete(int id);

    SpawnControllerType CurrentSpawnControllerType() const { return currentSpawnControllerType; }
    void SetCurrentSpawnControllerType(SpawnControllerType type) {
        currentSpawnControllerType = type;
    }

    float CurrentScore() const { return playerData.currentScore; }
    void SetCurrentScore(float value) { playerData.currentScore = value; }
    // Best score of the mode being played.
    float TopScore() const { return GetTopScore(static_cast<int>(currentSpawnControllerType)); }
    void SetTopScore(float value);
    float GetTopScore(int index) const;

    const PlayerData& GetPlayerData() const { return playerData; }
    void SetPlayerData(const PlayerData& data) { playerData = data; }

    // Writes the record to the save file, merged with what another instance sharing the folder
    // may have saved since: under a lock between processes the file is read again and each
    // mode keeps the higher best score. Once written, the record in memory takes the merged
    // best scores and the modes they open. False when the file could not be written; the
    // record in memory is then unchanged.
    bool SaveData();
    bool InvalidateData() { return SaveData(); }
    std::optional<std::vector<std::uint8_t>> PlayerDataToBytes() const;
    std::optional<std::string> GetPlayerDataToString() const;

    // Mode unlocking and the end-of-game bookkeeping.
    void CheckMods();
    bool CheckUnlockLevel(int& newLeveIndex);
    // Keeps the best score, writes the file and, if that worked, submits the best score. Returns
    // whether the file was written.
    bool CompleteLevel();
    // Hands the current mode's best to the submitter, if one is installed.
    void SubmitToLeaderBoad();
    // Where a saved best goes (the game service's leaderboard of the mode), installed by the
    // service when it comes up and cleared when it goes; the store itself knows no service.
    // Kept across ResetForTests, like the service it names.
    using BestSubmitter = std::function<void(float best, int mode)>;
    static void SetBestSubmitter(BestSubmitter submitter);
    void PlayLevel() { playerData.currentScore = 0.0f; }
    static std::int32_t GetCurrentTime();

    // Preference flags. Each write saves the preferences at once; a setter returns false when
    // that save failed (logged once by the preferences). The value stays in memory for this run.
    static bool HasRateFlag();
    static bool SetRateFlag(bool hasrated);
    static int HasSeenTutorialFlag();
    static bool SetSeenTutorialFlag(int i);
    static bool HasAchievmentFlag(const std::string& key);
    static bool SetAchievmentFlag(const std::string& key, bool hasAchievment);

    // Shape family of the tower pieces.
    ThemeTypes themeType = ThemeTypes::ARCH;

    // Forgets everything and starts from the defaults again, as a new process would (tests).
    static void ResetForTests();

private:
    DataManager() = default;
    void RemoveStaleTemporaryFiles() const;
    // Opens each mode whose threshold the previous mode's best score in `data` reaches.
    void OpenModesReachedBy(const PlayerData& data);

    PlayerData playerData;
    bool initialized = false;
    SpawnControllerType currentSpawnControllerType = SpawnControllerType::STANDARD;
    struct Listener {
        int id;
        std::function<void()> fn;
    };
    std::vector<Listener> onSetupComplete;
    int nextListenerId = 1;
};
