#include "services/LocalGameService.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/System.h"
#include "services/ServiceCallbacks.h"

namespace {

// One prepared statement, finalised on every path.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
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

// Another connection holds a lock: the file is fine, only not free now.
bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// What the file's own content says is wrong with it, as opposed to the folder, the disk or a lock.
bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// So many writes wait only when the database has been locked for a very long time; the oldest
// go first (their achievements are reported again at the next occasion, the bests at sign-in).
constexpr std::size_t kMaxKept = 512;

}  // namespace

LocalGameService::LocalGameService(Options options) : options_(std::move(options)) {
    if (!options_.now) options_.now = NowIso8601;
    if (!options_.asideStamp) options_.asideStamp = PreciseStamp;
#if !defined(__EMSCRIPTEN__)
    worker_ = std::thread([this] { Run(); });
#endif
}

LocalGameService::~LocalGameService() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
#if defined(__EMSCRIPTEN__)
    WriteKeptAtEnd();
#endif
    CloseDatabase();
    // Completions still waiting refer to this service.
    ServiceCallbacks::Clear();
}

std::string LocalGameService::NowIso8601() {
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    engine::os::UtcTime(t, utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string LocalGameService::PreciseStamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
    std::tm utc{};
    engine::os::UtcTime(t, utc);
    char text[48];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H-%M-%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%06lldZ", static_cast<long long>(micros));
    return text;
}

void LocalGameService::Initialize(const GameServiceConfiguration&) {}
void LocalGameService::SetDebugLogging(bool enabled) {
    debugLogging_ = enabled;
}
void LocalGameService::Activate() {
    active_ = true;
}

void LocalGameService::Enqueue(Job job) {
#if defined(__EMSCRIPTEN__)
    // A page has one thread: the request runs now (the database is a file in the page's memory,
    // quick to reach), and its completion still arrives at a later frame through
    // ServiceCallbacks. What waits for the database is tried again first, as the worker would
    // between requests.
    if (HasDeferred()) Retry();
    job();
    // What SQLite wrote goes on into the page's IndexedDB.
    engine::os::FlushFolder(std::filesystem::path(options_.databasePath).parent_path().string());
    return;
#endif
    {
        std::lock_guard<std::mutex> guard(lock_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void LocalGameService::Run() {
    std::unique_lock<std::mutex> guard(lock_);
    const auto ready = [this] { return stopping_ || !jobs_.empty(); };
    for (;;) {
        // Something waiting for the database (a kept write, a sign-in) is tried again now and
        // then; otherwise the worker sleeps until asked.
        if (HasDeferred()) {
            wake_.wait_for(guard, std::chrono::milliseconds(options_.retryDelayMs), ready);
        } else {
            wake_.wait(guard, ready);
        }
        if (jobs_.empty()) {
            if (stopping_) break;
            if (!HasDeferred()) continue;
            busy_ = true;
            guard.unlock();
            Retry();
            guard.lock();
            busy_ = false;
            idle_.notify_all();
            continue;
        }
        // Queued requests are finished even when stopping: a score is never dropped.
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        guard.unlock();
        job();
        guard.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
    guard.unlock();
    WriteKeptAtEnd();
}

void LocalGameService::WriteKeptAtEnd() {
    // A last chance for what was kept: the lock may have gone meanwhile.
    if (!kept_.empty() && !(EnsureOpen() && StoreKept()))
        QLOG_WARN(
            "game service: %zu results not written to %s (%s); the achievements are "
            "reported again at the next occasion and the bests at the next sign-in",
            kept_.size(), options_.databasePath.c_str(), unavailable_.c_str());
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
    const ServiceCallbacks::Ticket ticket = ServiceCallbacks::Expect();
    Enqueue([this, done, ticket] {
        const bool ok = EnsureOpen();
        // Not now is not never: the player is signed in as soon as the database opens.
        signInWaiting_ = !ok;
        if (!ok) signInFrame_ = ticket.frame;
        ServiceCallbacks::Answer(ticket, [this, done, ok] {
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
    const ServiceCallbacks::Ticket ticket = ServiceCallbacks::Expect();
    Enqueue([this, score, leaderboardId, done, ticket] {
        const bool ok = Store({true, leaderboardId, score, {}});
        ServiceCallbacks::Answer(ticket, done ? std::function<void()>([done, ok] { done(ok); })
                                              : std::function<void()>());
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
    const ServiceCallbacks::Ticket ticket = ServiceCallbacks::Expect();
    Enqueue([this, achievementId, progress, done, ticket] {
        // Only unlocks are kept; partial progress is accepted and not stored.
        const bool ok = progress < 100.0 ? EnsureOpen() : Store({false, achievementId, 0, {}});
        ServiceCallbacks::Answer(ticket, done ? std::function<void()>([done, ok] { done(ok); })
                                              : std::function<void()>());
    });
}

void LocalGameService::LoadAchievements(AchievementsLoaded done) {
    if (!signedIn_) {
        if (done)
            ServiceCallbacks::Post(ServiceCallbacks::RequestFrame(), [done] { done(false, {}); });
        return;
    }
    const ServiceCallbacks::Ticket ticket = ServiceCallbacks::Expect();
    Enqueue([this, done, ticket] {
        bool ok = false;
        std::vector<std::string> unlocked;
        if (EnsureOpen()) {
            StoreKept();
            Statement s(db_, "SELECT id FROM achievements");
            int rc;
            while ((rc = s.Step()) == SQLITE_ROW) unlocked.push_back(s.Text(0));
            ok = rc == SQLITE_DONE;
            if (!ok) QLOG_WARN("game service: achievements not read: %s", sqlite3_errmsg(db_));
        }
        std::function<void()> answer;
        if (done) answer = [done, ok, unlocked] { done(ok, unlocked); };
        ServiceCallbacks::Answer(ticket, std::move(answer));
    });
}

void LocalGameService::ShowLeaderboardUI() {
    if (!signedIn_) {
        ServiceCallbacks::Post(ServiceCallbacks::RequestFrame(), [this] {
            if (presenter_) presenter_->ShowSignedOut();
        });
        return;
    }
    const ServiceCallbacks::Ticket ticket = ServiceCallbacks::Expect();
    Enqueue([this, ticket] {
        auto tables = ReadLeaderboards();
        ServiceCallbacks::Answer(ticket, [this, tables = std::move(tables)] {
            if (presenter_) presenter_->ShowLeaderboards(tables);
        });
    });
}

void LocalGameService::ShowAchievementsUI() {
    if (!signedIn_) {
        ServiceCallbacks::Post(ServiceCallbacks::RequestFrame(), [this] {
            if (presenter_) presenter_->ShowSignedOut();
        });
        return;
    }
    const ServiceCallbacks::Ticket ticket = ServiceCallbacks::Expect();
    Enqueue([this, ticket] {
        auto rows = ReadAchievements();
        ServiceCallbacks::Answer(ticket, [this, rows = std::move(rows)] {
            if (presenter_) presenter_->ShowAchievements(rows);
        });
    });
}

// ---- Worker side -------------------------------------------------------------------------

bool LocalGameService::EnsureOpen() {
    if (db_) return true;
    std::string why;
    bool busy = false;
    Check check = OpenAndCheck(&why, &busy);
    if (check == Check::Damaged && MoveAside(why)) check = OpenAndCheck(&why, &busy);
    if (check == Check::Open) {
        if (!unavailable_.empty())
            QLOG_INFO("game service: %s can be used again", options_.databasePath.c_str());
        unavailable_.clear();
        return true;
    }
    // A damaged file that could not be moved aside has been reported by MoveAside.
    if (check == Check::NotNow) ReportUnavailable(why, busy);
    return false;
}

void LocalGameService::ReportUnavailable(const std::string& why, bool busy) {
    if (why == unavailable_) return;
    unavailable_ = why;
    if (busy) {
        QLOG_WARN("game service: %s is busy (%s); left as it is, trying again later",
                  options_.databasePath.c_str(), why.c_str());
    } else {
        QLOG_ERROR("game service: %s cannot be used now (%s); left as it is, trying again later",
                   options_.databasePath.c_str(), why.c_str());
    }
}

LocalGameService::Check LocalGameService::OpenAndCheck(std::string* why, bool* busy) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(options_.databasePath).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(options_.databasePath.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Only what the file itself says (not a database, damaged pages, tables of another shape)
    // counts as damage; a lock, the folder or the disk leave the file alone.
    auto fail = [&](int code, const std::string& message) {
        *why = message;
        *busy = IsBusy(code);
        sqlite3_close(db);
        return IsDamage(code) ? Check::Damaged : Check::NotNow;
    };
    auto foreign = [&](const std::string& message) {
        *why = message;
        *busy = false;
        sqlite3_close(db);
        return Check::Damaged;
    };
    if (rc != SQLITE_OK) return fail(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_busy_timeout(db, options_.busyTimeoutMs);
    {
        // A file that is not a database, or one whose pages are damaged, fails here.
        Statement check(db, "PRAGMA quick_check");
        rc = check.Step();
        if (rc != SQLITE_ROW) return fail(rc, sqlite3_errmsg(db));
        if (check.Text(0) != "ok") return foreign("integrity check: " + check.Text(0));
    }
    char* error = nullptr;
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        // A plain error here is a name taken by something else (an index, a view).
        if ((rc & 0xff) == SQLITE_ERROR) return foreign(message);
        return fail(rc, message);
    }
    // Tables of the same names but other columns are not ours.
    for (const char* probe : {"SELECT leaderboard, score, at FROM scores LIMIT 0",
                              "SELECT id, unlocked_at FROM achievements LIMIT 0"}) {
        Statement s(db, probe);
        if (!s.ok()) {
            rc = sqlite3_errcode(db);
            if ((rc & 0xff) == SQLITE_ERROR) return foreign(sqlite3_errmsg(db));
            return fail(rc, sqlite3_errmsg(db));
        }
    }
    db_ = db;
    return Check::Open;
}

std::string LocalGameService::AsideName() const {
    std::string stamp = options_.asideStamp();
    for (char& c : stamp)
        if (c == ':') c = '-';
    const std::string base =
        options_.databasePath + ".damaged-" + stamp + "-" + std::to_string(engine::os::ProcessId());
    // Never over an earlier one, nor over the journal of one.
    std::string name = base;
    for (int n = 2;; ++n) {
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(name, ec)) &&
            !std::filesystem::exists(std::filesystem::symlink_status(name + "-journal", ec)))
            return name;
        name = base + "-" + std::to_string(n);
    }
}

bool LocalGameService::MoveAside(const std::string& why) {
    const std::string aside = AsideName();
    std::error_code ec;
    std::filesystem::rename(options_.databasePath, aside, ec);
    if (ec) {
        const std::string reason = why + "; not moved aside: " + ec.message();
        if (reason != unavailable_)
            QLOG_ERROR("game service: %s is damaged (%s); nobody can sign in",
                       options_.databasePath.c_str(), reason.c_str());
        unavailable_ = reason;
        return false;
    }
    // A journal left beside the damaged file belongs to it.
    std::error_code ignored;
    if (std::filesystem::exists(options_.databasePath + "-journal", ignored))
        std::filesystem::rename(options_.databasePath + "-journal", aside + "-journal", ignored);
    QLOG_WARN("game service: %s was damaged (%s); moved aside to %s, starting afresh",
              options_.databasePath.c_str(), why.c_str(), aside.c_str());
    return true;
}

void LocalGameService::CloseDatabase() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

int LocalGameService::Execute(const Write& w) {
    if (w.isScore) {
        // The same best reported again (every game over reports the mode's best) is kept once,
        // with the time it was first reached.
        Statement insert(db_,
                         "INSERT INTO scores(leaderboard, score, at) SELECT ?1, ?2, ?3 "
                         "WHERE NOT EXISTS (SELECT 1 FROM scores WHERE leaderboard = ?1 "
                         "AND score = ?2)");
        insert.Bind(1, w.id);
        insert.Bind(2, w.score);
        insert.Bind(3, w.at);
        return insert.Step();
    }
    // An achievement keeps the time of its first unlock.
    Statement insert(db_, "INSERT OR IGNORE INTO achievements(id, unlocked_at) VALUES (?1, ?2)");
    insert.Bind(1, w.id);
    insert.Bind(2, w.at);
    return insert.Step();
}

void LocalGameService::WriteFailed(int rc) {
    ReportUnavailable(std::string("not written: ") + sqlite3_errmsg(db_), IsBusy(rc));
    // The file went bad under us: the next attempt checks it again, and moves it aside.
    if (IsDamage(rc)) CloseDatabase();
}

bool LocalGameService::StoreKept() {
    if (kept_.empty()) return true;
    while (!kept_.empty()) {
        const int rc = Execute(kept_.front());
        if (rc != SQLITE_DONE) {
            WriteFailed(rc);
            return false;
        }
        kept_.pop_front();
    }
    if (!unavailable_.empty())
        QLOG_INFO("game service: %s can be used again; the results kept meanwhile are written",
                  options_.databasePath.c_str());
    unavailable_.clear();
    return true;
}

bool LocalGameService::Store(Write w) {
    // The time it was reported, however late it is written.
    w.at = options_.now();
    auto keep = [&] {
        if (kept_.size() >= kMaxKept) kept_.pop_front();
        kept_.push_back(std::move(w));
        return false;
    };
    // Earlier writes first: the newest row stays the newest report.
    if (!EnsureOpen() || !StoreKept()) return keep();
    const int rc = Execute(w);
    if (rc == SQLITE_DONE) return true;
    WriteFailed(rc);
    return keep();
}

void LocalGameService::Retry() {
    if (!EnsureOpen()) return;
    StoreKept();
    if (signInWaiting_) {
        signInWaiting_ = false;
        QLOG_INFO("game service: signed in now that %s is open", options_.databasePath.c_str());
        ServiceCallbacks::Post(signInFrame_, [this] { signedIn_ = true; });
    }
}

std::vector<LeaderboardTable> LocalGameService::ReadLeaderboards() {
    std::vector<LeaderboardTable> tables;
    const bool open = EnsureOpen();
    if (open) StoreKept();
    for (const std::string& id : options_.leaderboards) {
        LeaderboardTable table;
        table.id = id;
        if (open) {
            // Only whole numbers are scores: a row edited into text, a blob or a real would show
            // as 0 or as a number wider than the card.
            std::int64_t newest = -1;
            {
                Statement last(db_,
                               "SELECT max(rowid) FROM scores WHERE leaderboard = ?1 "
                               "AND typeof(score) = 'integer'");
                last.Bind(1, id);
                if (last.Step() == SQLITE_ROW) newest = last.Int(0);
            }
            Statement top(db_,
                          "SELECT score, at, rowid FROM scores WHERE leaderboard = ?1 "
                          "AND typeof(score) = 'integer' ORDER BY score DESC, at ASC LIMIT 10");
            top.Bind(1, id);
            int rc;
            while ((rc = top.Step()) == SQLITE_ROW)
                table.top.push_back({top.Int(0), top.Text(1), top.Int(2) == newest});
            if (rc != SQLITE_DONE)
                QLOG_WARN("game service: leaderboard %s not read: %s", id.c_str(),
                          sqlite3_errmsg(db_));
        }
        tables.push_back(std::move(table));
    }
    return tables;
}

std::vector<AchievementRow> LocalGameService::ReadAchievements() {
    std::vector<AchievementRow> rows;
    const bool open = EnsureOpen();
    if (open) StoreKept();
    for (const std::string& id : options_.achievements) {
        AchievementRow row;
        row.id = id;
        if (open) {
            Statement s(db_, "SELECT unlocked_at FROM achievements WHERE id = ?1");
            s.Bind(1, id);
            if (s.Step() == SQLITE_ROW) row.unlockedAt = s.Text(0);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}
