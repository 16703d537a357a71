/*
 * Stores settings as int or text values under string keys, in a map (MemorySettings) or in the
 * SQLite file settings.db (SqliteSettings). SqliteSettings::open checks an existing file
 * read-only, then opens it for writing. A damaged file is renamed out of the way and a new one
 * started; if the disk cannot be used, the same object runs on a MemorySettings inside Impl. Each
 * getter and setter therefore tests impl_->db first. With a database, calls share prepared
 * statements, which must be reset after each use before they can be bound again.
 */
#include "stage/settings.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <set>
#include <system_error>

#include "stage/services.h"

namespace stage {

// ---- MemorySettings ----

int MemorySettings::getInt(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    // get_if gives null when the key was last set as text, so a value of the other type reads as
    // 0, just like an absent key.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : 0;
}

std::string MemorySettings::getString(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string();
}

// Lookups take the view as it is, but operator[] may insert and so needs an owned string.
// Assigning also replaces the type: an int written over a text leaves no text behind.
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

// The readers use column numbers, so this order matters: type is 0, int_value 1, text_value 2.
constexpr const char* kGet = "SELECT type, int_value, text_value FROM settings WHERE key = ?1";
// REPLACE swaps the whole row, so a key can change type and the unused value column goes back to
// NULL.
constexpr const char* kSetInt =
    "INSERT OR REPLACE INTO settings (key, type, int_value, text_value) VALUES (?1, 'int', ?2, NULL)";
constexpr const char* kSetText =
    "INSERT OR REPLACE INTO settings (key, type, int_value, text_value) VALUES (?1, 'text', NULL, ?2)";
constexpr const char* kClear = "DELETE FROM settings";
// Names each column of the table, which lets inspect() prepare it as a test that an existing table
// has our layout. Here key is column 0, so the others sit one further along than in kGet.
constexpr const char* kAll = "SELECT key, type, int_value, text_value FROM settings ORDER BY key";

// Owns one prepared statement. It can be moved but not copied, since two owners would finalize the
// same handle twice.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement() = default;
    // When preparing fails SQLite leaves stmt null, which is what operator bool reports; the error
    // itself has to be fetched from the connection.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& o) noexcept : stmt(o.stmt) { o.stmt = nullptr; }
    Statement& operator=(Statement&& o) noexcept {
        // Swapping hands the old statement to the right-hand side. With `x = {}` that is a
        // temporary, so the old statement is finalized by the end of that line.
        std::swap(stmt, o.stmt);
        return *this;
    }
    ~Statement() { sqlite3_finalize(stmt); }
    explicit operator bool() const { return stmt != nullptr; }
};

std::string columnText(sqlite3_stmt* stmt, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    // The byte count is asked for after the text, so that it refers to the same UTF-8 form, and it
    // keeps any embedded zero bytes. SQL NULL becomes an empty string.
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt, col))) : std::string();
}

void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // A string_view need not end in a zero, hence the explicit length. SQLITE_TRANSIENT makes
    // SQLite take its own copy, so the caller's text may go away before the step.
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
    // Sixteen characters without colons or spaces, so the stamp fits the buffer and can be part of
    // a file name.
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    // += joins plain text where / would add a path component: settings.db and "-wal" give
    // settings.db-wal.
    out += std::string(suffix);
    return out;
}

// The integrity report spans lines; the log takes one, and a short one.
std::string oneLine(std::string text) {
    constexpr size_t kMax = 100;
    // The header is 25 characters long, counting its newline.
    if (text.starts_with("*** in database main ***\n")) text.erase(0, 25);
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    // 100 characters pass unchanged; 101 or more become the first 100 plus three dots, 103 in all.
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

// Decides what open() does next: Damaged moves the file aside and starts a new one, Unusable
// leaves it in place and keeps settings in memory.
enum class OpenFault { None, Damaged, Unusable };

// From tryOpen, a non-null db belongs to the caller, who must close it; on a fault the connection
// is already closed. inspect() never sets db, so there only `fault` tells the outcome.
struct Opened {
    sqlite3* db = nullptr;
    OpenFault fault = OpenFault::None;
    std::string reason;
};

// Busy (another copy of the game holds it) and read-only say nothing about the
// file's health.
bool sayNothingAboutHealth(int rc) {
    // Extended codes keep the primary code in their low byte: SQLITE_BUSY_RECOVERY is 261, and 261
    // & 0xff is 5, SQLITE_BUSY.
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_READONLY;
}

// Looks at an existing file through a read-only connection, so that nothing beside it
// (a journal we may still need) is touched before we know whether it is sound.
Opened inspect(const fs::path& file) {
    Opened out;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    auto finish = [&](int code, std::string reason) {
        // Statements of this function may still be alive here; close_v2 then puts off the real
        // close until the last one is finalized. `reason` is a std::string, so the message was
        // copied out of the connection before this.
        sqlite3_close_v2(db);
        if (code != SQLITE_OK) {
            out.fault = sayNothingAboutHealth(code) ? OpenFault::Unusable : OpenFault::Damaged;
            out.reason = std::move(reason);
        }
        return out;
    };
    if (rc != SQLITE_OK) return finish(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db, 1);
    // Wait up to two seconds for another process's lock before reporting busy.
    sqlite3_busy_timeout(db, 2000);

    Statement check(db, "PRAGMA integrity_check");
    if (!check) return finish(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
    rc = sqlite3_step(check.stmt);
    if (rc != SQLITE_ROW) return finish(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
    // A sound database gives the single row "ok"; otherwise the first row already describes a
    // problem, and that one is enough for the log.
    std::string first = columnText(check.stmt, 0);
    check = {};
    if (first != "ok") return finish(SQLITE_CORRUPT, "integrity check: " + oneLine(first));

    // A table of our name with other columns is a database that is not ours.
    Statement ours(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'settings'");
    if (ours && sqlite3_step(ours.stmt) == SQLITE_ROW) {
        // Preparing is enough: a missing column fails here without reading a row. A file with no
        // settings table passes, since tryOpen creates the table.
        Statement probe(db, kAll);
        if (!probe) return finish(SQLITE_CORRUPT, sqlite3_errmsg(db));
    }
    return finish(SQLITE_OK, {});
}

// Opens the file for writing, after checking an existing one.
Opened tryOpen(const fs::path& file) {
    std::error_code ec;
    // A read-only connection cannot create a file, so a first start skips the inspection.
    if (fs::exists(file, ec)) {
        Opened checked = inspect(file);
        if (checked.fault != OpenFault::None) return checked;
    }
    Opened out;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](std::string reason) {
        sqlite3_close_v2(db);
        // An existing file has passed inspect() by now, so a failure from here on is put down to
        // access and never gets the file moved aside.
        out.fault = OpenFault::Unusable;
        out.reason = std::move(reason);
        return out;
    };
    if (rc != SQLITE_OK) return fail(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);

    std::string result, reason;
    if (!pragma(db, "PRAGMA journal_mode=WAL", result, reason)) return fail(reason);
    if (result != "wal") return fail("no write-ahead journal (" + result + ")");
    // SQLite may open a file read-only even though writing was asked for, and still report
    // success.
    if (sqlite3_db_readonly(db, "main") == 1) return fail("read-only");
    // Each write reaches the disk before it returns: an unlock must outlast a flat battery
    // too, not only a killed process. Writes are rare, so the sync costs nothing that shows.
    if (!pragma(db, "PRAGMA synchronous=FULL", result, reason)) return fail(reason);
    char* err = nullptr;
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, &err) != SQLITE_OK) {
        // Copy the message before freeing it; SQLite allocated `err`, so sqlite3_free must release
        // it.
        std::string why = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        return fail(why);
    }
    out.db = db;
    return out;
}

// Moves the damaged file and its journal files to one free name beside it.
bool setAside(const fs::path& file, fs::path& aside, std::string& reason) {
    std::error_code ec;
    const std::string stamp = utcStamp();
    aside = withSuffix(file, ".damaged-" + stamp);
    // Two moves within one second share a stamp, so the second name ends in -2, the next in -3. A
    // leftover -wal also counts as taken, or it would be paired with the wrong database.
    for (int n = 2; fs::exists(aside, ec) || fs::exists(withSuffix(aside, "-wal"), ec); ++n)
        aside = withSuffix(file, ".damaged-" + stamp + "-" + std::to_string(n));
    fs::rename(file, aside, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    // SQLite finds a journal by the database's name plus a suffix. Renaming these alike keeps them
    // with the damaged file and away from the new settings.db.
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        fs::path from = withSuffix(file, side);
        if (fs::exists(from, ec)) fs::rename(from, withSuffix(aside, side), ec);
    }
    return true;
}

}  // namespace

struct SqliteSettings::Impl {
    sqlite3* db = nullptr;  // null: the disk could not be used, values live in `memory`
    MemorySettings memory;
    Logger* log = nullptr;
    Statement get, setInt, setText, clear, all;
    // Holds SQLite's messages, not keys: ten keys failing for the same reason give one log line.
    std::set<std::string> reported;

    // Takes over the handle and closes it in the destructor. The logger is only pointed to and
    // must outlive this object.
    Impl(sqlite3* handle, Logger& logger) : db(handle), log(&logger) {
        if (!db) return;
        get = Statement(db, kGet);
        setInt = Statement(db, kSetInt);
        setText = Statement(db, kSetText);
        clear = Statement(db, kClear);
        all = Statement(db, kAll);
    }
    ~Impl() {
        // Members are destroyed after this body, so the statements are finalized by hand first;
        // then the close below takes effect at once.
        get = {}, setInt = {}, setText = {}, clear = {}, all = {};
        if (db) sqlite3_close_v2(db);
    }

    // Runs a write to the end; each one is its own transaction, committed here. A full
    // disk would fail every write: each distinct failure is reported once.
    void run(sqlite3_stmt* stmt, std::string_view what) {
        int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE && log && reported.insert(sqlite3_errmsg(db)).second)
            log->error("settings: cannot write " + std::string(what) + " (" + sqlite3_errmsg(db) + ")");
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }

    // Looks the key up; false when it is absent or unreadable.
    template <typename F>
    bool read(std::string_view key, F&& onRow) const {
        sqlite3_stmt* stmt = get.stmt;
        bindText(stmt, 1, key);
        bool found = sqlite3_step(stmt) == SQLITE_ROW;
        // onRow must copy what it needs, because the reset below invalidates the column data.
        if (found) onRow(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return found;
    }
};

SqliteSettings::SqliteSettings(std::unique_ptr<Impl> impl, std::filesystem::path file)
    : impl_(std::move(impl)), file_(std::move(file)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
SqliteSettings::~SqliteSettings() = default;

std::unique_ptr<SqliteSettings> SqliteSettings::open(const std::filesystem::path& dataDir, Logger& log) {
    const fs::path file = dataDir / "settings.db";
    auto make = [&](sqlite3* db) {
        return std::unique_ptr<SqliteSettings>(new SqliteSettings(std::make_unique<Impl>(db, log), file));
    };
    auto inMemory = [&](const std::string& reason) {
        log.error("settings: cannot use \"" + file.string() + "\" (" + reason +
                  "); settings are kept in memory for this run");
        return make(nullptr);
    };

    std::error_code ec;
    // The error is not checked here: without the folder, opening the file fails and open() falls
    // back to memory.
    fs::create_directories(dataDir, ec);

    Opened first = tryOpen(file);
    if (first.db) return make(first.db);
    if (first.fault == OpenFault::Unusable) return inMemory(first.reason);

    fs::path aside;
    std::string why;
    if (!setAside(file, aside, why))
        return inMemory("damaged (" + first.reason + ") and cannot be set aside: " + why);
    log.error("settings: \"" + file.string() + "\" is damaged (" + first.reason + "); kept as \"" +
              aside.string() + "\", starting with defaults");

    // Tried only once more: if the new file fails too, whatever the fault, settings stay in memory
    // rather than moving files again.
    Opened fresh = tryOpen(file);
    if (fresh.db) return make(fresh.db);
    return inMemory(fresh.reason);
}

int SqliteSettings::getInt(std::string_view key) const {
    if (!impl_->db) return impl_->memory.getInt(key);
    int value = 0;
    impl_->read(key, [&](sqlite3_stmt* s) {
        // Only a row marked 'int' counts; a text row or a missing key leaves the 0.
        if (columnText(s, 0) == "int") value = sqlite3_column_int(s, 1);
    });
    return value;
}

std::string SqliteSettings::getString(std::string_view key) const {
    if (!impl_->db) return impl_->memory.getString(key);
    std::string value;
    impl_->read(key, [&](sqlite3_stmt* s) {
        if (columnText(s, 0) == "text") value = columnText(s, 2);
    });
    return value;
}

void SqliteSettings::setInt(std::string_view key, int value) {
    if (!impl_->db) return impl_->memory.setInt(key, value);
    sqlite3_stmt* s = impl_->setInt.stmt;
    bindText(s, 1, key);
    sqlite3_bind_int(s, 2, value);
    impl_->run(s, "\"" + std::string(key) + "\"");
}

void SqliteSettings::setString(std::string_view key, std::string_view value) {
    if (!impl_->db) return impl_->memory.setString(key, value);
    sqlite3_stmt* s = impl_->setText.stmt;
    bindText(s, 1, key);
    bindText(s, 2, value);
    impl_->run(s, "\"" + std::string(key) + "\"");
}

void SqliteSettings::clearAll() {
    if (!impl_->db) return impl_->memory.clearAll();
    impl_->run(impl_->clear.stmt, "the cleared store");
}

std::map<std::string, SettingsStore::Entry> SqliteSettings::all() const {
    if (!impl_->db) return impl_->memory.all();
    std::map<std::string, Entry> out;
    sqlite3_stmt* s = impl_->all.stmt;
    while (sqlite3_step(s) == SQLITE_ROW) {
        // Columns follow kAll: key 0, type 1, int_value 2, text_value 3.
        if (columnText(s, 1) == "int")
            out[columnText(s, 0)] = sqlite3_column_int(s, 2);
        else
            out[columnText(s, 0)] = columnText(s, 3);
    }
    // Ends the read, so the statement can run again and no longer holds a snapshot of the
    // database.
    sqlite3_reset(s);
    return out;
}

}  // namespace stage
