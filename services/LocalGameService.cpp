#include "services/LocalGameService.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "services/ServiceCallbacks.h"

namespace {

// One prepared statement, finalised on every path.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return rc_ == SQLITE_OK && stmt_; }
    void Bind(int index, const std::string& text) {
        if (ok()) sqlite3_bind_text(stmt_, index, text.c_str(), -1, SQLITE_TRANSIENT);
    }
    void Bind(int index, std::int64_t value) {
        if (ok()) sqlite3_bind_int64(stmt_, index, value);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return ok() ? sqlite3_step(stmt_) : rc_; }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const {
        const unsigned char* text = sqlite3_column_text(stmt_, column);
        return text ? reinterpret_cast<const char*>(text) : "";
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS scores(leaderboard TEXT, score INTEGER, at TEXT);"
    "CREATE TABLE IF NOT EXISTS achievements(id TEXT PRIMARY KEY, unlocked_at TEXT);";

}  // namespace

LocalGameService::LocalGameService(Options options) : options_(std::move(options)) {
    if (!options_.now) options_.now = NowIso8601;
    worker_ = std::thread([this] { Run(); });
}

LocalGameService::~LocalGameService() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    CloseDatabase();
    // Completions still waiting refer to this service.
    ServiceCallbacks::Clear();
}

std::string LocalGameService::NowIso8601() {
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

void LocalGameService::Initialize(const GameServiceConfiguration&) {}
void LocalGameService::SetDebugLogging(bool enabled) { debugLogging_ = enabled; }
void LocalGameService::Activate() { active_ = true; }

void LocalGameService::Enqueue(Job job) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void LocalGameService::Run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
        // Queued requests are finished even when stopping: a score is never dropped.
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        guard.unlock();
        job();
        guard.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

void LocalGameService::WaitIdle() {
    std::unique_lock<std::mutex> guard(lock_);
    idle_.wait(guard, [this] { return jobs_.empty() && !busy_; });
}

void LocalGameService::Authenticate(Completion done) {
    if (options_.offline) {
        if (debugLogging_) QLOG_INFO("game service: offline, sign-in refused");
        ServiceCallbacks::Complete(done, false);
        return;
    }
    const std::uint64_t frame = ServiceCallbacks::RequestFrame();
    Enqueue([this, done, frame] {
        const bool ok = EnsureOpen();
        ServiceCallbacks::Post(frame, [this, done, ok] {
            if (ok) signedIn_ = true;
            if (done) done(ok);
        });
    });
}

void LocalGameService::ReportScore(std::int64_t score, const std::string& leaderboardId,
                                   Completion done) {
    if (!signedIn_) {
        ServiceCallbacks::Complete(done, false);
        return;
    }
    if (debugLogging_)
        QLOG_INFO("game service: score %lld to %s", static_cast<long long>(score),
                  leaderboardId.c_str());
    const std::uint64_t frame = ServiceCallbacks::RequestFrame();
    Enqueue([this, score, leaderboardId, done, frame] {
        bool ok = false;
        if (EnsureOpen()) {
            // The same best reported again (every game over reports the mode's best) is kept
            // once, with the time it was first reached.
            Statement insert(db_,
                             "INSERT INTO scores(leaderboard, score, at) SELECT ?1, ?2, ?3 "
                             "WHERE NOT EXISTS (SELECT 1 FROM scores WHERE leaderboard = ?1 "
                             "AND score = ?2)");
            insert.Bind(1, leaderboardId);
            insert.Bind(2, score);
            insert.Bind(3, options_.now());
            ok = insert.Step() == SQLITE_DONE;
            if (!ok) QLOG_WARN("game service: score not stored: %s", sqlite3_errmsg(db_));
        }
        if (done) ServiceCallbacks::Post(frame, [done, ok] { done(ok); });
    });
}

void LocalGameService::ReportProgress(const std::string& achievementId, double progress,
                                      Completion done) {
    if (!signedIn_) {
        ServiceCallbacks::Complete(done, false);
        return;
    }
    if (debugLogging_)
        QLOG_INFO("game service: achievement %s at %.1f%%", achievementId.c_str(), progress);
    const std::uint64_t frame = ServiceCallbacks::RequestFrame();
    Enqueue([this, achievementId, progress, done, frame] {
        bool ok = false;
        if (EnsureOpen()) {
            if (progress < 100.0) {
                // Only unlocks are kept; partial progress is accepted and not stored.
                ok = true;
            } else {
                // An achievement keeps the time of its first unlock.
                Statement insert(db_,
                                 "INSERT OR IGNORE INTO achievements(id, unlocked_at) "
                                 "VALUES (?1, ?2)");
                insert.Bind(1, achievementId);
                insert.Bind(2, options_.now());
                ok = insert.Step() == SQLITE_DONE;
                if (!ok) QLOG_WARN("game service: achievement not stored: %s", sqlite3_errmsg(db_));
            }
        }
        if (done) ServiceCallbacks::Post(frame, [done, ok] { done(ok); });
    });
}

void LocalGameService::ShowLeaderboardUI() {
    const std::uint64_t frame = ServiceCallbacks::RequestFrame();
    if (!signedIn_) {
        ServiceCallbacks::Post(frame, [this] {
            if (presenter_) presenter_->ShowSignedOut();
        });
        return;
    }
    Enqueue([this, frame] {
        auto tables = ReadLeaderboards();
        ServiceCallbacks::Post(frame, [this, tables = std::move(tables)] {
            if (presenter_) presenter_->ShowLeaderboards(tables);
        });
    });
}

void LocalGameService::ShowAchievementsUI() {
    const std::uint64_t frame = ServiceCallbacks::RequestFrame();
    if (!signedIn_) {
        ServiceCallbacks::Post(frame, [this] {
            if (presenter_) presenter_->ShowSignedOut();
        });
        return;
    }
    Enqueue([this, frame] {
        auto rows = ReadAchievements();
        ServiceCallbacks::Post(frame, [this, rows = std::move(rows)] {
            if (presenter_) presenter_->ShowAchievements(rows);
        });
    });
}

// ---- Worker side -------------------------------------------------------------------------

bool LocalGameService::EnsureOpen() {
    if (db_) return true;
    if (unusable_) return false;
    std::string why;
    if (OpenAndCheck(&why)) return true;
    std::error_code ec;
    if (std::filesystem::exists(options_.databasePath, ec)) {
        MoveAside(why);
        if (!unusable_ && OpenAndCheck(&why)) return true;
    }
    if (!unusable_)
        QLOG_ERROR("game service: %s cannot be used (%s); nobody can sign in",
                   options_.databasePath.c_str(), why.c_str());
    unusable_ = true;
    return false;
}

bool LocalGameService::OpenAndCheck(std::string* why) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(options_.databasePath).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(options_.databasePath.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](const std::string& message) {
        *why = message;
        sqlite3_close(db);
        return false;
    };
    if (rc != SQLITE_OK) return fail(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_busy_timeout(db, 2000);
    {
        // A file that is not a database, or one whose pages are damaged, fails here.
        Statement check(db, "PRAGMA quick_check");
        rc = check.Step();
        if (rc != SQLITE_ROW) return fail(sqlite3_errmsg(db));
        if (check.Text(0) != "ok") return fail("integrity check: " + check.Text(0));
    }
    char* error = nullptr;
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "cannot create the tables";
        sqlite3_free(error);
        return fail(message);
    }
    // Tables of the same names but other columns are not ours.
    for (const char* probe : {"SELECT leaderboard, score, at FROM scores LIMIT 0",
                              "SELECT id, unlocked_at FROM achievements LIMIT 0"}) {
        Statement s(db, probe);
        if (!s.ok()) return fail(sqlite3_errmsg(db));
    }
    db_ = db;
    return true;
}

void LocalGameService::MoveAside(const std::string& why) {
    std::string stamp = options_.now();
    for (char& c : stamp)
        if (c == ':') c = '-';
    const std::string aside = options_.databasePath + ".damaged-" + stamp;
    std::error_code ec;
    std::filesystem::rename(options_.databasePath, aside, ec);
    if (ec) {
        QLOG_ERROR("game service: %s cannot be used (%s) nor moved aside (%s); nobody can sign in",
                   options_.databasePath.c_str(), why.c_str(), ec.message().c_str());
        unusable_ = true;
        return;
    }
    // A journal left beside the damaged file belongs to it.
    std::error_code ignored;
    std::filesystem::rename(options_.databasePath + "-journal", aside + "-journal", ignored);
    QLOG_WARN("game service: %s was damaged (%s); moved aside to %s, starting afresh",
              options_.databasePath.c_str(), why.c_str(), aside.c_str());
}

void LocalGameService::CloseDatabase() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

std::vector<LeaderboardTable> LocalGameService::ReadLeaderboards() {
    std::vector<LeaderboardTable> tables;
    for (const std::string& id : options_.leaderboards) {
        LeaderboardTable table;
        table.id = id;
        if (EnsureOpen()) {
            std::int64_t newest = -1;
            {
                Statement last(db_, "SELECT max(rowid) FROM scores WHERE leaderboard = ?1");
                last.Bind(1, id);
                if (last.Step() == SQLITE_ROW) newest = last.Int(0);
            }
            Statement top(db_,
                          "SELECT score, at, rowid FROM scores WHERE leaderboard = ?1 "
                          "ORDER BY score DESC, at ASC LIMIT 10");
            top.Bind(1, id);
            while (top.Step() == SQLITE_ROW)
                table.top.push_back({top.Int(0), top.Text(1), top.Int(2) == newest});
        }
        tables.push_back(std::move(table));
    }
    return tables;
}

std::vector<AchievementRow> LocalGameService::ReadAchievements() {
    std::vector<AchievementRow> rows;
    for (const std::string& id : options_.achievements) {
        AchievementRow row;
        row.id = id;
        if (EnsureOpen()) {
            Statement s(db_, "SELECT unlocked_at FROM achievements WHERE id = ?1");
            s.Bind(1, id);
            if (s.Step() == SQLITE_ROW) row.unlockedAt = s.Text(0);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}
