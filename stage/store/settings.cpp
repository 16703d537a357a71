#include "stage/store/settings.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>
#include <system_error>

#include <unistd.h>

#include "stage/core/services.h"

namespace stage {

// ---- MemorySettings ----

int MemorySettings::getInt(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : 0;
}

std::string MemorySettings::getString(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string();
}

void MemorySettings::setInt(std::string_view key, int value) { values_[std::string(key)] = value; }

void MemorySettings::setString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
}

void MemorySettings::clearAll() { values_.clear(); }

// ---- SqliteSettings ----

namespace {

namespace fs = std::filesystem;

// One row per key; `type` says which of the two value columns holds the value, so a
// key written as an integer reads as "" when asked for a string, and the other way.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'text')),"
    " int_value INTEGER,"
    " text_value TEXT)";

constexpr const char* kGet = "SELECT type, int_value, text_value FROM settings WHERE key = ?1";
constexpr const char* kSetInt =
    "INSERT OR REPLACE INTO settings (key, type, int_value, text_value) VALUES (?1, 'int', ?2, NULL)";
constexpr const char* kSetText =
    "INSERT OR REPLACE INTO settings (key, type, int_value, text_value) VALUES (?1, 'text', NULL, ?2)";
constexpr const char* kClear = "DELETE FROM settings";
constexpr const char* kAll = "SELECT key, type, int_value, text_value FROM settings ORDER BY key";
// What the store keeps: the game's keys and values are short, so anything far beyond
// them was put there by something else and is left in the file, unread.
constexpr size_t kMaxKeyBytes = 256, kMaxTextBytes = 64 * 1024, kMaxRows = 10'000;
const std::string kKept = "SELECT key, type, int_value, text_value FROM settings WHERE length(CAST(key AS BLOB)) <= " +
                          std::to_string(kMaxKeyBytes) + " AND (text_value IS NULL OR length(CAST(text_value AS BLOB)) <= " +
                          std::to_string(kMaxTextBytes) + ") ORDER BY key LIMIT " + std::to_string(kMaxRows);
constexpr const char* kCount = "SELECT count(*) FROM settings";

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement() = default;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& o) noexcept : stmt(o.stmt) { o.stmt = nullptr; }
    Statement& operator=(Statement&& o) noexcept {
        std::swap(stmt, o.stmt);
        return *this;
    }
    ~Statement() { sqlite3_finalize(stmt); }
    explicit operator bool() const { return stmt != nullptr; }
};

std::string columnText(sqlite3_stmt* stmt, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt, col))) : std::string();
}

void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// Runs one statement that returns at most one interesting text row (pragmas).
bool pragma(sqlite3* db, const char* sql, std::string& result, std::string& reason) {
    Statement s(db, sql);
    if (!s) {
        reason = sqlite3_errmsg(db);
        return false;
    }
    int rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_ROW) {
        result = columnText(s.stmt, 0);
        return true;
    }
    if (rc == SQLITE_DONE) {
        result.clear();
        return true;
    }
    reason = sqlite3_errmsg(db);
    return false;
}

std::string utcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += std::string(suffix);
    return out;
}

// The integrity report spans lines; the log takes one, and a short one.
std::string oneLine(std::string text) {
    constexpr size_t kMax = 100;
    if (text.starts_with("*** in database main ***\n")) text.erase(0, 25);
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

enum class OpenFault { None, Damaged, ReadOnly, Busy };

struct Opened {
    sqlite3* db = nullptr;
    OpenFault fault = OpenFault::None;
    std::string reason;
};

// A start should not hang on another copy of the game; a write in a frame never waits.
constexpr int kOpenWaitMs = 1000;

OpenFault faultOf(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return OpenFault::Busy;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return OpenFault::ReadOnly;
        default:
            return OpenFault::Damaged;
    }
}

// What stands at `file`, when it is something SQLite must not be handed: opening a
// pipe blocks for ever, a folder is no database at all, and a link leads to a file that
// is not ours (or makes one wherever it points).
std::optional<std::string> notAFile(const fs::path& file) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(file, ec);
    if (ec || !fs::exists(st) || fs::is_regular_file(st)) return std::nullopt;
    switch (st.type()) {
        case fs::file_type::symlink:
            return "a link";
        case fs::file_type::directory:
            return "a folder";
        case fs::file_type::fifo:
            return "a pipe";
        case fs::file_type::socket:
            return "a socket";
        case fs::file_type::block:
        case fs::file_type::character:
            return "a device";
        default:
            return "not a regular file";
    }
}

// The whole fault, as it follows the file's name in the log line.
std::optional<std::string> notAFileWithSides(const fs::path& file) {
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
        auto what = notAFile(withSuffix(file, side));
        if (!what) continue;
        if (!*side) return "is " + *what + ", not a settings file";
        return "has \"" + withSuffix(file, side).filename().string() + "\" beside it, which is " + *what +
               ", not its journal";
    }
    return std::nullopt;
}

// SQLite must not follow a link either, should one appear after the look above.
constexpr int kNoFollow = SQLITE_OPEN_NOFOLLOW;

// A read-only connection; where not even the shared-memory file can be made (a
// read-only folder), the file is read as it stands.
int openForReading(const fs::path& file, sqlite3** db) {
    int rc = sqlite3_open_v2(file.c_str(), db, SQLITE_OPEN_READONLY | kNoFollow, nullptr);
    if (rc == SQLITE_OK) {
        // Opening is lazy: the first read shows whether it can be read.
        rc = sqlite3_exec(*db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return rc;
    }
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
        return rc;
    sqlite3_close_v2(*db);
    *db = nullptr;
    std::string uri = "file:";
    for (char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    return sqlite3_open_v2(uri.c_str(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | kNoFollow, nullptr);
}

// A start killed in the middle of a transaction leaves a hot journal. Only a writing
// connection can roll it back, and it must be rolled back before anything reads the
// file, or the half-written pages look like damage.
void rollBackHotJournal(const fs::path& file) {
    std::error_code ec;
    const fs::path journal = withSuffix(file, "-journal");
    if (!fs::is_regular_file(journal, ec) || fs::file_size(journal, ec) == 0) return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | kNoFollow, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, kOpenWaitMs);
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
}

// Why one of the statements the store runs cannot be prepared on `db`, if one cannot.
std::optional<std::string> unusable(sqlite3* db) {
    for (const char* sql : {kGet, kSetInt, kSetText, kClear, kAll})
        if (!Statement(db, sql)) return oneLine(sqlite3_errmsg(db));
    return std::nullopt;
}

// Looks at an existing file through a read-only connection, so that nothing beside it
// is touched before we know whether it is sound.
Opened inspect(const fs::path& file) {
    Opened out;
    sqlite3* db = nullptr;
    int rc = openForReading(file, &db);
    auto finish = [&](int code, std::string reason) {
        sqlite3_close_v2(db);
        if (code != SQLITE_OK) {
            out.fault = faultOf(code);
            out.reason = std::move(reason);
        }
        return out;
    };
    if (rc != SQLITE_OK) return finish(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kOpenWaitMs);

    Statement check(db, "PRAGMA integrity_check");
    if (!check) return finish(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
    rc = sqlite3_step(check.stmt);
    if (rc != SQLITE_ROW) return finish(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
    std::string first = columnText(check.stmt, 0);
    check = {};
    if (first != "ok") return finish(SQLITE_CORRUPT, "integrity check: " + oneLine(first));

    // Anything of our name that our statements cannot use (other columns, a view, a
    // computed column) is a database that is not ours.
    Statement ours(db, "SELECT 1 FROM sqlite_master WHERE name = 'settings'");
    if (ours && sqlite3_step(ours.stmt) == SQLITE_ROW)
        if (auto why = unusable(db)) return finish(SQLITE_CORRUPT, "not ours: " + *why);
    return finish(SQLITE_OK, {});
}

// Opens the file for writing, after checking an existing one.
Opened tryOpen(const fs::path& file) {
    std::error_code ec;
    if (fs::exists(file, ec)) {
        rollBackHotJournal(file);
        Opened checked = inspect(file);
        if (checked.fault != OpenFault::None) return checked;
    }
    Opened out;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kNoFollow, nullptr);
    auto fail = [&](OpenFault fault, std::string reason) {
        sqlite3_close_v2(db);
        out.fault = fault;
        out.reason = std::move(reason);
        return out;
    };
    auto failWith = [&](std::string reason) {
        return fail(faultOf(sqlite3_extended_errcode(db)), std::move(reason));
    };
    if (rc != SQLITE_OK) return fail(faultOf(rc), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kOpenWaitMs);

    if (sqlite3_db_readonly(db, "main") == 1) return fail(OpenFault::ReadOnly, "the file is read-only");
    std::string result, reason;
    if (!pragma(db, "PRAGMA journal_mode=WAL", result, reason)) return failWith(reason);
    if (result != "wal")
        return fail(OpenFault::ReadOnly, "no write-ahead journal beside it (" + result + ")");
    // Each write reaches the disk before it returns: an unlock must outlast a flat battery
    // too, not only a killed process. Writes are rare, so the sync costs nothing that shows.
    if (!pragma(db, "PRAGMA synchronous=FULL", result, reason)) return failWith(reason);
    char* err = nullptr;
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string why = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        return failWith(why);
    }
    if (auto why = unusable(db)) return fail(OpenFault::Damaged, "not ours: " + *why);
    out.db = db;
    return out;
}

// Every row of the file, for a store that reads once and then keeps what it holds.
// A tampered integer beyond the int range is clamped, never wrapped.
std::map<std::string, SettingsStore::Entry, std::less<>> readAll(sqlite3* db, size_t& leftOut) {
    std::map<std::string, SettingsStore::Entry, std::less<>> out;
    leftOut = 0;
    Statement s(db, kKept.c_str()), count(db, kCount);
    if (!s) return out;
    if (count && sqlite3_step(count.stmt) == SQLITE_ROW) leftOut = size_t(sqlite3_column_int64(count.stmt, 0));
    while (sqlite3_step(s.stmt) == SQLITE_ROW) {
        if (columnText(s.stmt, 1) == "int") {
            const int64_t v = sqlite3_column_int64(s.stmt, 2);
            out[columnText(s.stmt, 0)] = int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
        } else {
            out[columnText(s.stmt, 0)] = columnText(s.stmt, 3);
        }
    }
    leftOut = leftOut > out.size() ? leftOut - out.size() : 0;
    return out;
}

// Moves the file that is in the way and its journal files to one free name beside it.
bool setAside(const fs::path& file, fs::path& aside, std::string& reason) {
    std::error_code ec;
    const std::string stamp = utcStamp();
    aside = withSuffix(file, ".damaged-" + stamp);
    for (int n = 2; fs::exists(aside, ec) || fs::exists(withSuffix(aside, "-wal"), ec); ++n)
        aside = withSuffix(file, ".damaged-" + stamp + "-" + std::to_string(n));
    if (fs::exists(fs::symlink_status(file, ec))) {
        fs::rename(file, aside, ec);
        if (ec) {
            reason = ec.message();
            return false;
        }
    }
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        fs::path from = withSuffix(file, side);
        if (fs::exists(fs::symlink_status(from, ec))) fs::rename(from, withSuffix(aside, side), ec);
    }
    return true;
}

}  // namespace

// Reads come from `values`, loaded once at the start. Writes go there at once and into
// `pending`, which is written to the file in one transaction that never waits for a lock:
// when another copy of the game holds it, the changes stay pending and go with the next
// try, so no frame stalls and nothing is dropped.
struct SqliteSettings::Impl {
    enum class Mode { Disk, ReadOnly, Memory };
    using Clock = std::chrono::steady_clock;
    static constexpr auto kRetryEvery = std::chrono::milliseconds(250);

    sqlite3* db = nullptr;
    Mode mode = Mode::Memory;
    Logger* log = nullptr;
    std::map<std::string, Entry, std::less<>> values;
    std::map<std::string, Entry, std::less<>> pending;
    bool clearPending = false;
    Clock::time_point nextTry{};
    std::set<std::string> reported;
    Statement setInt, setText, clear;

    Impl(sqlite3* handle, Mode m, Logger& logger) : db(handle), mode(m), log(&logger) {
        if (!db) return;
        size_t leftOut = 0;
        values = readAll(db, leftOut);
        if (leftOut)
            log->error("settings: " + std::to_string(leftOut) + " values in the store are too long or too many (keys of " +
                       std::to_string(kMaxKeyBytes) + " bytes, texts of " + std::to_string(kMaxTextBytes) +
                       " bytes, " + std::to_string(kMaxRows) + " values at most); they are left in the file, unread");
        if (mode != Mode::Disk) {
            sqlite3_close_v2(db);
            db = nullptr;
            return;
        }
        sqlite3_busy_timeout(db, 0);
        setInt = Statement(db, kSetInt);
        setText = Statement(db, kSetText);
        clear = Statement(db, kClear);
    }
    ~Impl() {
        if (db && (clearPending || !pending.empty())) {
            // The last chance: a short wait is fine when the game is closing.
            sqlite3_busy_timeout(db, kOpenWaitMs);
            write();
            if (clearPending || !pending.empty())
                log->error("settings: " + std::to_string(pending.size() + clearPending) +
                           " changes could not be saved before closing");
        }
        setInt = {}, setText = {}, clear = {};
        if (db) sqlite3_close_v2(db);
    }

    void change(const std::string& key, Entry value) {
        const std::string* text = std::get_if<std::string>(&value);
        if (key.size() > kMaxKeyBytes || (text && text->size() > kMaxTextBytes) ||
            (values.size() >= kMaxRows && !values.count(key))) {
            if (reported.insert("too long " + key.substr(0, 40)).second)
                log->error("settings: \"" + key.substr(0, 40) + (key.size() > 40 ? "..." : "") +
                           "\" not kept: too long or too many for the store");
            return;
        }
        values[key] = value;
        if (mode != Mode::Disk) return;
        pending[key] = std::move(value);
        nextTry = {};
        write();
    }
    void clearAll() {
        values.clear();
        if (mode != Mode::Disk) return;
        pending.clear();
        clearPending = true;
        nextTry = {};
        write();
    }
    // Pending changes are tried again on reads too, at most every kRetryEvery.
    void retry() {
        if ((clearPending || !pending.empty()) && Clock::now() >= nextTry) write();
    }

    void write() {
        if (!db || (!clearPending && pending.empty())) return;
        auto failed = [&](std::string_view what) {
            const std::string why = sqlite3_errmsg(db);
            const int primary = sqlite3_extended_errcode(db) & 0xff;
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            nextTry = Clock::now() + kRetryEvery;
            if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return;  // another copy: try later
            if (reported.insert(why).second)
                log->error("settings: cannot write " + std::string(what) + " (" + why + "); will try again");
        };
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return failed("now");
        if (clearPending && !step(clear.stmt)) return failed("the cleared store");
        for (const auto& [key, value] : pending) {
            sqlite3_stmt* s = nullptr;
            if (const int* i = std::get_if<int>(&value)) {
                s = setInt.stmt;
                bindText(s, 1, key);
                sqlite3_bind_int(s, 2, *i);
            } else {
                s = setText.stmt;
                bindText(s, 1, key);
                bindText(s, 2, std::get<std::string>(value));
            }
            if (!step(s)) return failed("\"" + key + "\"");
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed("now");
        pending.clear();
        clearPending = false;
    }
    static bool step(sqlite3_stmt* stmt) {
        if (!stmt) return false;  // never prepared: the store was checked, but be safe
        const bool done = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return done;
    }
};

SqliteSettings::SqliteSettings(std::unique_ptr<Impl> impl, std::filesystem::path file)
    : impl_(std::move(impl)), file_(std::move(file)) {}

SqliteSettings::~SqliteSettings() = default;

std::unique_ptr<SqliteSettings> SqliteSettings::open(const std::filesystem::path& dataDir, Logger& log) {
    const fs::path file = dataDir / "settings.db";
    using Mode = Impl::Mode;
    auto make = [&](sqlite3* db, Mode mode) {
        return std::unique_ptr<SqliteSettings>(
            new SqliteSettings(std::make_unique<Impl>(db, mode, log), file));
    };
    auto inMemory = [&](const std::string& reason) {
        log.error("settings: cannot use \"" + file.string() + "\" (" + reason +
                  "); settings are kept in memory for this run");
        return make(nullptr, Mode::Memory);
    };
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    // SQLite is handed the folder's real path, so that it can refuse a link in the last step.
    fs::path real = fs::weakly_canonical(dataDir, ec);
    real = ec ? file : real / "settings.db";

    // A healthy file that cannot be written is still read: the player keeps what was saved.
    auto readOnly = [&](const std::string& reason) {
        sqlite3* db = nullptr;
        if (openForReading(real, &db) != SQLITE_OK) {
            sqlite3_close_v2(db);
            return inMemory(reason);
        }
        log.error("settings: \"" + file.string() + "\" cannot be written (" + reason +
                  "); its settings are read, but changes will not be kept");
        return make(db, Mode::ReadOnly);
    };

    std::string fault;
    const bool existed = fs::exists(fs::symlink_status(file, ec));
    if (auto what = notAFileWithSides(file)) {
        fault = *what;
    } else if (existed && ::access(file.c_str(), R_OK) != 0) {
        // Another user's file, say: not damaged, only not ours to read. It stays as it is.
        return inMemory("it cannot be read: " + std::string(std::strerror(errno)) + "; it is left as it is");
    } else if (!existed && fs::is_regular_file(withSuffix(file, "-wal"), ec) &&
               fs::file_size(withSuffix(file, "-wal"), ec) > 0) {
        // SQLite would delete a journal whose database is gone, and what it holds with it.
        fault = "is missing, but its journal \"" + withSuffix(file, "-wal").filename().string() + "\" is there";
    } else {
        Opened first = tryOpen(real);
        if (first.db) return make(first.db, Mode::Disk);
        if (first.fault == OpenFault::ReadOnly) return readOnly(first.reason);
        if (first.fault != OpenFault::Damaged) return inMemory(first.reason);
        // Nothing was there to be damaged: the folder takes no new file.
        if (!existed) return inMemory("it cannot be made: " + first.reason);
        fault = "is damaged (" + first.reason + ")";
    }

    fs::path aside;
    std::string why;
    if (!setAside(file, aside, why)) return inMemory("it " + fault + " and cannot be set aside: " + why);
    // With no database, what was kept is its journal.
    if (!existed) aside = withSuffix(aside, "-wal");
    log.error("settings: \"" + file.string() + "\" " + fault + "; kept as \"" + aside.string() +
              "\", starting with defaults");

    Opened fresh = tryOpen(real);
    if (fresh.db) return make(fresh.db, Mode::Disk);
    return inMemory(fresh.reason);
}

namespace {

template <class T>
T entryAs(const std::map<std::string, SettingsStore::Entry, std::less<>>& values, std::string_view key) {
    auto it = values.find(key);
    if (it == values.end()) return T();
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : T();
}

}  // namespace

int SqliteSettings::getInt(std::string_view key) const {
    impl_->retry();
    return entryAs<int>(impl_->values, key);
}

std::string SqliteSettings::getString(std::string_view key) const {
    impl_->retry();
    return entryAs<std::string>(impl_->values, key);
}

void SqliteSettings::setInt(std::string_view key, int value) { impl_->change(std::string(key), value); }

void SqliteSettings::setString(std::string_view key, std::string_view value) {
    impl_->change(std::string(key), std::string(value));
}

void SqliteSettings::clearAll() { impl_->clearAll(); }

std::map<std::string, SettingsStore::Entry> SqliteSettings::all() const {
    impl_->retry();
    return {impl_->values.begin(), impl_->values.end()};
}

bool SqliteSettings::flush() {
    impl_->write();
    return !impl_->clearPending && impl_->pending.empty();
}

}  // namespace stage
