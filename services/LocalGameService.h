// The desktop's game service, kept on this device: a local player, the leaderboards and the
// achievements in an SQLite database ("gameservice.db" in the data folder), with the tables
//   scores(leaderboard TEXT, score INTEGER, at TEXT)
//   achievements(id TEXT PRIMARY KEY, unlocked_at TEXT)
// and times in ISO 8601 (UTC). Its two screens are drawn by the game (GameServiceScreens).
//
// The database lives on a worker thread: every request is queued there in order and its
// completion comes back through ServiceCallbacks, so the game never waits for the disk (in a
// web page, which has one thread, the request runs when it is made and its completion comes
// back the same way). The
// local player signs in once the database is open, a frame after asking at the earliest; with
// `offline` set every sign-in fails. SQL takes its values as bound parameters only.
//
// Only a file that is not a database, is corrupt or holds tables of another shape is moved aside
// (one log line; a unique name beside it) and a fresh one started. Any other failure (another
// process holding a lock, a folder that cannot be written) touches nothing: the request fails
// after a bounded wait and the worker tries again later. A sign-in that failed that way completes
// by itself once the database opens, and a score or an unlock that could not be written is kept
// on the worker and written at the next chance (the next request, the next retry, or the end).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/GameService.h"

struct sqlite3;

struct LeaderboardRow {
    std::int64_t score = 0;
    std::string at;
    // The most recent entry of the table: the newest best.
    bool newest = false;
};
struct LeaderboardTable {
    std::string id;
    std::vector<LeaderboardRow> top;  // best first, ten at most
};
struct AchievementRow {
    std::string id;
    std::string unlockedAt;  // empty while locked
};

// Where the service's screens are drawn; the game's implementation builds them over the current
// scene, tests record what was asked.
class GameServiceScreenPresenter {
public:
    virtual ~GameServiceScreenPresenter() = default;
    virtual void ShowLeaderboards(const std::vector<LeaderboardTable>& tables) = 0;
    virtual void ShowAchievements(const std::vector<AchievementRow>& rows) = 0;
    // The screens were asked for while nobody is signed in.
    virtual void ShowSignedOut() = 0;
};

class LocalGameService : public GameService {
public:
    struct Options {
        std::string databasePath;
        bool offline = false;
        // The leaderboards and achievements the screens list, in their order.
        std::vector<std::string> leaderboards;
        std::vector<std::string> achievements;
        // The time stamps' clock (ISO 8601 text); the system clock in UTC when empty.
        std::function<std::string()> now;
        // The stamp in the name of a file moved aside; the system clock in UTC to the
        // microsecond when empty.
        std::function<std::string()> asideStamp;
        // How long one attempt waits for another process's lock, and how long the worker waits
        // between attempts while something waits for the database.
        int busyTimeoutMs = 2000;
        int retryDelayMs = 1000;
    };

    explicit LocalGameService(Options options);
    // Finishes the queued requests, then closes the database.
    ~LocalGameService() override;
    LocalGameService(const LocalGameService&) = delete;
    LocalGameService& operator=(const LocalGameService&) = delete;

    void Initialize(const GameServiceConfiguration& configuration) override;
    void SetDebugLogging(bool enabled) override;
    void Activate() override;
    bool IsAuthenticated() const override { return signedIn_; }
    void Authenticate(Completion done) override;
    void ShowLeaderboardUI() override;
    void ShowAchievementsUI() override;
    void ReportScore(std::int64_t score, const std::string& leaderboardId,
                     Completion done) override;
    void ReportProgress(const std::string& achievementId, double progress,
                        Completion done) override;
    void LoadAchievements(AchievementsLoaded done) override;

    void SetPresenter(GameServiceScreenPresenter* presenter) { presenter_ = presenter; }
    // Blocks until the worker has run every queued request (tests, shutdown).
    void WaitIdle();

    static std::string NowIso8601();
    // "2026-12-24T10-00-11.123456Z": usable in a file name.
    static std::string PreciseStamp();

private:
    using Job = std::function<void()>;
    // A score or an unlock to write.
    struct Write {
        bool isScore = true;
        std::string id;
        std::int64_t score = 0;
        std::string at;
    };
    enum class Check { Open, Damaged, NotNow };

    void Enqueue(Job job);
    void Run();
    // At the end: writes what was kept, or says what was not written.
    void WriteKeptAtEnd();
    // Worker side.
    bool EnsureOpen();
    Check OpenAndCheck(std::string* why, bool* busy);
    bool MoveAside(const std::string& why);
    std::string AsideName() const;
    void ReportUnavailable(const std::string& why, bool busy);
    void CloseDatabase();
    // Writes w after everything kept from before; keeps it when the database is busy.
    bool Store(Write w);
    // Writes what was kept, oldest first, until one fails; false while some are left.
    bool StoreKept();
    int Execute(const Write& w);
    // Logs a failed write once per reason; a damaged file is closed to be checked again.
    void WriteFailed(int rc);
    // A later attempt: stores what was kept and finishes a sign-in that waits.
    void Retry();
    bool HasDeferred() const { return !kept_.empty() || signInWaiting_; }
    std::vector<LeaderboardTable> ReadLeaderboards();
    std::vector<AchievementRow> ReadAchievements();

    Options options_;
    GameServiceScreenPresenter* presenter_ = nullptr;
    bool signedIn_ = false;
    bool debugLogging_ = false;
    bool active_ = false;

    // Worker state.
    sqlite3* db_ = nullptr;
    // The last reason the database could not be used, logged once until it changes.
    std::string unavailable_;
    std::deque<Write> kept_;
    // A sign-in failed for a reason that may pass; it completes once the database opens.
    bool signInWaiting_ = false;
    std::uint64_t signInFrame_ = 0;

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};
