#include "data/DataManager.h"

#include <algorithm>
#include <chrono>

#include "board/GameModes.h"
#include "data/Base64.h"
#include "data/SaveFileCodec.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtil.h"
#include "engine/platform/Preferences.h"

namespace {
// The save is a few hundred bytes; anything much larger is not one and is not read.
constexpr std::size_t kMaxSaveFileSize = 64 * 1024;
DataManager*& Slot() {
    static DataManager* instance = nullptr;
    return instance;
}
// How long a save waits for another instance's save of the same file. A save holds the lock for
// one small write, so only a holder that hangs makes the wait run out.
constexpr std::chrono::milliseconds kSaveLockWait{5000};

// The record's member that keeps a mode's best, as the mode table names it; a mode outside the
// table reads as the first.
float PlayerData::*BestMember(int mode) {
    const std::string_view name = GameModeAt(mode).saveMember;
    for (const PlayerDataMember& member : kPlayerDataMembers)
        if (member.name == name) return member.field;
    return &PlayerData::topScore;
}

float BestOf(const PlayerData& data, int mode) {
    return data.*BestMember(mode);
}

// Reads the save file as it is now. Nothing when there is none or it is refused; then `error`
// says why (empty for no file). A best score no game can make reads as 0 and is named in
// `reset`.
std::optional<PlayerData> ReadSaveFile(const std::string& path, std::string* error,
                                       std::string* reset) {
    auto bytes = engine::ReadFileBytes(path, kMaxSaveFileSize, error);
    if (!bytes) return std::nullopt;
    auto record = ReadPlayerData(*bytes, error);
    if (record) *reset = ResetUnusableBestScores(*record);
    return record;
}

// A preference integer standing for a boolean is true only when it is exactly 1.
bool FlagSet(const std::string& key) {
    return engine::Preferences::GetInt(key, 0) == 1;
}
bool StoreAndSave(const std::string& key, int value) {
    engine::Preferences::SetInt(key, value);
    return engine::Preferences::Save();
}
}  // namespace

DataManager* DataManager::Instance() {
    DataManager*& instance = Slot();
    if (!instance) instance = new DataManager();
    return instance;
}

void DataManager::RemoveStaleTemporaryFiles() const {
    // A process killed in the middle of a save leaves its temporary file behind; the save file
    // itself is always whole, so the leftovers of ended processes can go.
    engine::RemoveStaleTemporaryFiles(fileKeyPath);
}

void DataManager::ResetForTests() {
    delete Slot();
    Slot() = nullptr;
}

void DataManager::Initialize() {
    playerData = PlayerData{};
    fileKeyPath = engine::DataPath::persistentDataPath() + "/info.dat";
    std::string error, reset;
    if (auto record = ReadSaveFile(fileKeyPath, &error, &reset)) {
        playerData = *record;
        if (!reset.empty())
            QLOG_WARN("save file %s: best score %s is no game's score; read as 0",
                      fileKeyPath.c_str(), reset.c_str());
    } else if (!error.empty()) {
        QLOG_WARN("save file %s ignored (%s); best scores start at 0", fileKeyPath.c_str(),
                  error.c_str());
    }
    RemoveStaleTemporaryFiles();
    initialized = true;
    CheckMods();
    // A listener may unsubscribe itself; call a copy in subscription order.
    const auto listeners = onSetupComplete;
    for (const auto& l : listeners) l.fn();
}

int DataManager::AddOnSetupComplete(std::function<void()> listener) {
    const int id = nextListenerId++;
    onSetupComplete.push_back({id, std::move(listener)});
    return id;
}

void DataManager::RemoveOnSetupComplete(int id) {
    std::erase_if(onSetupComplete, [id](const Listener& l) { return l.id == id; });
}

float DataManager::GetTopScore(int index) const {
    return BestOf(playerData, index);
}

void DataManager::SetTopScore(float value) {
    playerData.*BestMember(static_cast<int>(currentSpawnControllerType)) = value;
}

bool DataManager::SaveData() {
    if (fileKeyPath.empty()) fileKeyPath = engine::DataPath::persistentDataPath() + "/info.dat";
    // Other instances may share the data folder and save meanwhile. Under the lock, the file is
    // read again and each mode keeps the higher of its two best scores, so that a game ending
    // later never writes back the best it loaded at start. The last game's score is this one's.
    std::string lockError;
    const engine::FileLock lock(fileKeyPath, kSaveLockWait, &lockError);
    if (lock.timedOut())
        QLOG_WARN("%s; saving the best scores without waiting longer", lockError.c_str());
    PlayerData merged = playerData;
    std::string readError, reset;
    const std::optional<PlayerData> onDisk = ReadSaveFile(fileKeyPath, &readError, &reset);
    if (onDisk) {
        for (int mode = 0; mode < kModeCount; ++mode) {
            float PlayerData::*best = BestMember(mode);
            merged.*best = std::max(merged.*best, (*onDisk).*best);
        }
    }
    const std::vector<std::uint8_t> bytes = WritePlayerData(merged);
    std::string error;
    if (!engine::WriteFileAtomic(fileKeyPath, bytes.data(), bytes.size(), &error)) {
        QLOG_ERROR("best scores not saved: %s", error.c_str());
        return false;
    }
    // A lock file that could not be made did not stop the save; say so once it is done.
    if (!lock.held() && !lock.timedOut())
        QLOG_WARN("%s; best scores saved without it", lockError.c_str());
    playerData = merged;
    // A mode another instance opened opens here too, quietly: the announcement was theirs. One
    // this game opens is left to CheckUnlockLevel, which announces it.
    if (onDisk) OpenModesReachedBy(*onDisk);
    return true;
}

std::optional<std::vector<std::uint8_t>> DataManager::PlayerDataToBytes() const {
    std::vector<std::uint8_t> bytes = WritePlayerData(playerData);
    if (bytes.size() != PLAYER_DATA_STREAM_SIZE) return std::nullopt;
    return bytes;
}

std::optional<std::string> DataManager::GetPlayerDataToString() const {
    auto bytes = PlayerDataToBytes();
    if (!bytes) return std::nullopt;
    return Base64Encode(*bytes);
}

void DataManager::CheckMods() {
    OpenModesReachedBy(playerData);
}

void DataManager::OpenModesReachedBy(const PlayerData& data) {
    for (int v = 1; v < static_cast<int>(modsScoresSteps.size()); ++v) {
        if (BestOf(data, v - 1) >= static_cast<float>(modsScoresSteps[static_cast<std::size_t>(v)]))
            unlockedMods[static_cast<std::size_t>(v)] = true;
    }
}

bool DataManager::CheckUnlockLevel(int& newLeveIndex) {
    newLeveIndex = 0;
    const int c = static_cast<int>(currentSpawnControllerType);
    const int n = c + 1;
    if (n >= static_cast<int>(modsScoresSteps.size()) || unlockedMods[static_cast<std::size_t>(n)])
        return false;
    if (GetTopScore(c) >= static_cast<float>(modsScoresSteps[static_cast<std::size_t>(n)])) {
        newLeveIndex = n;
        unlockedMods[static_cast<std::size_t>(n)] = true;
        return true;
    }
    return false;
}

bool DataManager::CompleteLevel() {
    if (TopScore() < CurrentScore()) SetTopScore(CurrentScore());
    if (!SaveData()) {
        QLOG_WARN("leaderboard submission skipped: the save file was not written");
        return false;
    }
    SubmitToLeaderBoad();
    return true;
}

namespace {
DataManager::BestSubmitter& Submitter() {
    static DataManager::BestSubmitter submitter;
    return submitter;
}
}  // namespace

void DataManager::SetBestSubmitter(BestSubmitter submitter) {
    Submitter() = std::move(submitter);
}

void DataManager::SubmitToLeaderBoad() {
    if (const BestSubmitter& submit = Submitter())
        submit(TopScore(), static_cast<int>(currentSpawnControllerType));
}

std::int32_t DataManager::GetCurrentTime() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

bool DataManager::HasRateFlag() {
    return FlagSet("hasRated");
}
bool DataManager::SetRateFlag(bool hasrated) {
    return StoreAndSave("hasRated", hasrated ? 1 : 0);
}
int DataManager::HasSeenTutorialFlag() {
    return engine::Preferences::GetInt("seenTutorial", 0);
}
bool DataManager::SetSeenTutorialFlag(int i) {
    return StoreAndSave("seenTutorial", i);
}
bool DataManager::HasAchievmentFlag(const std::string& key) {
    return FlagSet(key);
}
bool DataManager::SetAchievmentFlag(const std::string& key, bool hasAchievment) {
    return StoreAndSave(key, hasAchievment ? 1 : 0);
}
