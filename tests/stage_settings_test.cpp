// The settings store: defaults and types, literal keys, persistence, a writer killed
// mid-write, and damaged files set aside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "stage/core/services.h"
#include "stage/store/settings.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::TempDir;
using stage::Logger;
using stage::MemorySettings;
using stage::SettingsStore;
using stage::SqliteSettings;

namespace {

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<fs::path> damagedCopies(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
    {
        std::string name = e.path().filename().string();
        if (name.starts_with("settings.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
            out.push_back(e.path());
    }
    return out;
}

size_t errorLines(const Logger& log) {
    size_t n = 0;
    for (const auto& line : log.lines()) n += line.level == Logger::Level::Error;
    return n;
}

// The same behaviour is asked of both stores.
struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<SettingsStore>(const fs::path&, Logger&)> make;
};

const StoreKind kStores[] = {
    {"memory", [](const fs::path&, Logger&) { return std::make_unique<MemorySettings>(); }},
    {"sqlite", [](const fs::path& dir, Logger& log) { return SqliteSettings::open(dir, log); }},
};

}  // namespace

TEST(Settings, AbsentKeysAndTheOtherTypeReadAsDefaults) {
    for (const auto& kind : kStores) {
        SCOPED_TRACE(kind.name);
        TempDir dir("settings");
        Logger log;
        auto store = kind.make(dir.path(), log);

        EXPECT_EQ(store->getInt("sounds"), 0);
        EXPECT_EQ(store->getString("ObjectToFind"), "");

        store->setInt("sounds", 1);
        store->setString("ObjectToFind", "lock3");
        store->setInt("negative", -7);
        EXPECT_EQ(store->getInt("sounds"), 1);
        EXPECT_EQ(store->getString("ObjectToFind"), "lock3");
        EXPECT_EQ(store->getInt("negative"), -7);
        // A key written as one type reads as the default of the other.
        EXPECT_EQ(store->getString("sounds"), "");
        EXPECT_EQ(store->getInt("ObjectToFind"), 0);

        // Writing the other type replaces the value and its type.
        store->setString("sounds", "loud");
        EXPECT_EQ(store->getInt("sounds"), 0);
        EXPECT_EQ(store->getString("sounds"), "loud");

        auto all = store->all();
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(all["sounds"], SettingsStore::Entry(std::string("loud")));
        EXPECT_EQ(all["negative"], SettingsStore::Entry(-7));

        store->clearAll();
        EXPECT_TRUE(store->all().empty());
        EXPECT_EQ(store->getString("ObjectToFind"), "");
        EXPECT_EQ(store->getInt("negative"), 0);
        EXPECT_FALSE(log.contains("settings:")) << "nothing to report on a healthy store";
    }
}

TEST(Settings, KeysAndValuesAreStoredLiterally) {
    const std::string kTricky[] = {
        "it's",
        "\"quoted\"",
        "x'); DROP TABLE settings; --",
        "' OR '1'='1",
        "%",
        "_",
        "",
        "caf\xc3\xa9 \xf0\x9f\x8d\xac",
        std::string("nul\0inside", 10),
    };
    for (const auto& kind : kStores) {
        SCOPED_TRACE(kind.name);
        TempDir dir("settings");
        Logger log;
        {
            auto store = kind.make(dir.path(), log);
            int i = 0;
            for (const auto& key : kTricky) {
                store->setInt(key, ++i);
                store->setString("text:" + key, key);
            }
            store->setInt("plain", 42);
        }
        // Memory stores forget; the file store must give everything back after a reopen.
        auto store = std::string(kind.name) == "sqlite" ? kind.make(dir.path(), log) : nullptr;
        if (!store) continue;
        int i = 0;
        for (const auto& key : kTricky) {
            SCOPED_TRACE(key);
            EXPECT_EQ(store->getInt(key), ++i);
            EXPECT_EQ(store->getString("text:" + key), key);
        }
        EXPECT_EQ(store->getInt("plain"), 42);
        // Near-misses of a key are different keys, not patterns.
        EXPECT_EQ(store->getInt("it"), 0);
        EXPECT_EQ(store->getInt("a"), 0);
        EXPECT_EQ(store->all().size(), 2 * std::size(kTricky) + 1);
    }
}

TEST(SqliteSettings, ValuesAndClearingSurviveReopening) {
    TempDir dir("settings");
    Logger log;
    {
        auto store = SqliteSettings::open(dir.path() / "nested" / "data", log);
        EXPECT_EQ(store->file(), dir.path() / "nested" / "data" / "settings.db");
        store->setInt("RateUs", 1);
        store->setInt("ratecount", 3);
        store->setString("ObjectToFind", "eyeLock");
        store->setInt("ratecount", 4);
    }
    EXPECT_TRUE(fs::exists(dir.path() / "nested" / "data" / "settings.db"));
    {
        auto store = SqliteSettings::open(dir.path() / "nested" / "data", log);
        EXPECT_EQ(store->getInt("RateUs"), 1);
        EXPECT_EQ(store->getInt("ratecount"), 4);
        EXPECT_EQ(store->getString("ObjectToFind"), "eyeLock");
        store->clearAll();
        store->setInt("sounds", 1);
    }
    auto store = SqliteSettings::open(dir.path() / "nested" / "data", log);
    EXPECT_EQ(store->all(), (std::map<std::string, SettingsStore::Entry>{{"sounds", 1}}));
    EXPECT_EQ(errorLines(log), 0u);
}

// A child writes key after key and reports each one after its write returned; the
// parent kills it mid-stream. Every reported write must be there afterwards.
TEST(SqliteSettings, WritesReportedBeforeAKillAreKept) {
    TempDir dir("settings");
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFd[0]);
        Logger log;
        auto store = SqliteSettings::open(dir.path(), log);
        for (int i = 1;; ++i) {
            store->setInt("k" + std::to_string(i), i);
            store->setString("last", std::to_string(i));
            if (write(pipeFd[1], &i, sizeof i) != sizeof i) _exit(1);
        }
    }
    close(pipeFd[1]);
    int last = 0, got = 0;
    while (last < 300 && read(pipeFd[0], &got, sizeof got) == sizeof got) last = got;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";
    // Reports already in the pipe were written before the kill too.
    while (read(pipeFd[0], &got, sizeof got) == sizeof got) last = got;
    close(pipeFd[0]);
    ASSERT_GE(last, 300);

    Logger log;
    auto store = SqliteSettings::open(dir.path(), log);
    EXPECT_EQ(errorLines(log), 0u) << "a killed writer must not leave a damaged file";
    for (int i = 1; i <= last; ++i) ASSERT_EQ(store->getInt("k" + std::to_string(i)), i) << "k" << i;
    EXPECT_GE(std::stoi(store->getString("last")), last - 1);
}

namespace {

// Makes a healthy settings database with a few rows, to be cut or spoilt.
std::string healthyDatabaseBytes(const fs::path& dir) {
    fs::path sub = dir / "healthy";
    Logger log;
    {
        auto store = SqliteSettings::open(sub, log);
        for (int i = 0; i < 400; ++i) store->setString("item" + std::to_string(i), std::string(200, 'x'));
    }
    return readBytes(sub / "settings.db");
}

// A file made by running `sql` on a new database.
std::function<void(const fs::path&, const fs::path&)> madeWith(std::string sql) {
    return [sql](const fs::path&, const fs::path& file) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
}

struct DamageCase {
    const char* name;
    std::function<void(const fs::path& dir, const fs::path& file)> spoil;
    const char* reasonFragment;  // part of the reason the log line gives
    const char* says = "is damaged";
};

}  // namespace

TEST(SqliteSettings, DamagedFileIsSetAsideReportedOnceAndDefaultsFollow) {
    const DamageCase kCases[] = {
        {"garbage bytes",
         [](const fs::path&, const fs::path& file) {
             std::string junk;
             for (int i = 0; i < 4096; ++i) junk += char((i * 131 + 7) & 0xff);
             writeBytes(file, junk);
         },
         "not a database"},
        {"text file", [](const fs::path&, const fs::path& file) { writeBytes(file, "sounds=1\nRateUs=0\n"); },
         "not a database"},
        {"truncated database",
         [](const fs::path& dir, const fs::path& file) {
             std::string bytes = healthyDatabaseBytes(dir);
             ASSERT_GT(bytes.size(), 8192u);
             writeBytes(file, bytes.substr(0, bytes.size() / 2));
         },
         ""},
        {"spoilt pages",
         [](const fs::path& dir, const fs::path& file) {
             std::string bytes = healthyDatabaseBytes(dir);
             for (size_t i = 4096 + 100; i < bytes.size(); i += 4096) bytes.replace(i, 64, 64, '\x5a');
             writeBytes(file, bytes);
         },
         ""},
        {"someone else's table",
         [](const fs::path&, const fs::path& file) {
             sqlite3* db = nullptr;
             sqlite3_open(file.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE settings (name TEXT, colour TEXT)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         ""},
        // Our statements cannot write through these: the store is not ours, however it reads.
        {"a view of our name",
         madeWith("CREATE VIEW settings AS SELECT 'escbtn' AS key, 'int' AS type, 7 AS int_value, NULL AS text_value"),
         "not ours"},
        {"a computed value column",
         madeWith("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, int_value INTEGER "
                  "GENERATED ALWAYS AS (7), text_value TEXT)"),
         "not ours"},
        {"a folder in its place", [](const fs::path&, const fs::path& file) { fs::create_directory(file); },
         "", "is a folder, not a settings file"},
        // Opening a pipe waits for a writer that never comes.
        {"a pipe in its place",
         [](const fs::path&, const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "",
         "is a pipe, not a settings file"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir("settings");
        const fs::path file = dir.path() / "settings.db";
        c.spoil(dir.path(), file);
        const fs::file_type typeBefore = fs::status(file).type();
        const bool regular = typeBefore == fs::file_type::regular;
        const std::string before = regular ? readBytes(file) : "";
        writeBytes(dir.path() / "settings.db-wal", "leftover journal");

        Logger log;
        {
            auto store = SqliteSettings::open(dir.path(), log);
            EXPECT_EQ(store->all().size(), 0u);
            EXPECT_EQ(store->getInt("RateUs"), 0);
            store->setInt("RateUs", 1);
        }

        // Exactly one error line, naming the file, the reason and where it went.
        ASSERT_EQ(errorLines(log), 1u);
        const std::string& line = log.lines().at(0).text;
        auto aside = damagedCopies(dir.path());
        ASSERT_EQ(aside.size(), 1u) << line;
        EXPECT_NE(line.find("\"" + file.string() + "\" " + c.says), std::string::npos) << line;
        EXPECT_NE(line.find("kept as \"" + aside[0].string() + "\""), std::string::npos) << line;
        EXPECT_NE(line.find(c.reasonFragment), std::string::npos) << line;
        EXPECT_NE(line.find("starting with defaults"), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one line, even for a long integrity report";

        // Nothing is lost: the old bytes and their journal sit beside the new file.
        EXPECT_EQ(fs::status(aside[0]).type(), typeBefore);
        if (regular) {
            EXPECT_EQ(readBytes(aside[0]), before);
        }
        EXPECT_EQ(readBytes(fs::path(aside[0].string() + "-wal")), "leftover journal");

        // The fresh file works and needs no further reports.
        Logger again;
        auto store = SqliteSettings::open(dir.path(), again);
        EXPECT_EQ(store->getInt("RateUs"), 1);
        EXPECT_EQ(errorLines(again), 0u);
    }
}

// A link in the store's place, or in a journal's, is set aside itself: what it points to
// is neither made nor changed.
TEST(SqliteSettings, LinksAreSetAsideAndTheirTargetsLeftAlone) {
    const char* kSides[] = {"", "-wal", "-shm", "-journal"};
    for (const char* side : kSides) {
        for (const bool dangling : {true, false}) {
            SCOPED_TRACE(std::string("settings.db") + side + (dangling ? " dangling" : " to a database"));
            TempDir dir("settings");
            const fs::path file = dir.path() / "settings.db", target = dir.path() / "other.db";
            if (*side) {
                Logger log;
                SqliteSettings::open(dir.path(), log)->setInt("RateUs", 1);
            }
            if (!dangling) {
                sqlite3* db = nullptr;
                sqlite3_open(target.c_str(), &db);
                sqlite3_exec(db, "CREATE TABLE other (x)", nullptr, nullptr, nullptr);
                sqlite3_close(db);
            }
            const std::string before = dangling ? "" : readBytes(target);
            fs::create_symlink(target, file.string() + side);

            Logger log;
            {
                auto store = SqliteSettings::open(dir.path(), log);
                store->setInt("sounds", 1);
            }
            ASSERT_EQ(errorLines(log), 1u);
            const std::string& line = log.lines().at(0).text;
            EXPECT_NE(line.find("a link"), std::string::npos) << line;
            EXPECT_EQ(line.find(" is \""), std::string::npos) << line;
            EXPECT_NE(line.find("kept as"), std::string::npos) << line;
            EXPECT_EQ(fs::exists(target), !dangling) << "the link's target is not made";
            if (!dangling) {
                EXPECT_EQ(readBytes(target), before) << "nor changed";
            }
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "a fresh file of our own";
        }
    }
}

namespace {

// Runs `look` in a child process as another user (root writes anywhere) and gives its
// exit code: 10 when there is no other user to be.
int asAnotherUser(const std::function<int()>& look) {
    pid_t child = fork();
    if (child == 0) {
        if (getuid() == 0 && setuid(65534) != 0) _exit(10);
        _exit(look());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Faults that are not damage: nothing is renamed, and the line says what it is.
TEST(SqliteSettings, StoresThatCannotBeUsedAreLeftInPlaceAndSaidSo) {
    // Another user's store that cannot be read: left where it is, the run goes on in memory.
    {
        TempDir dir("settings");
        {
            Logger log;
            SqliteSettings::open(dir.path(), log)->setInt("RateUs", 1);
        }
        ASSERT_EQ(chmod((dir.path() / "settings.db").c_str(), 0600), 0);
        ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
        EXPECT_EQ(asAnotherUser([&] {
                      Logger log;
                      auto store = SqliteSettings::open(dir.path(), log);
                      store->setInt("sounds", 1);
                      if (store->getInt("sounds") != 1) return 11;
                      return errorLines(log) == 1 && log.contains("cannot be read") && !log.contains("damaged") &&
                                     log.contains("in memory")
                                 ? 0
                                 : 12;
                  }),
                  0)
            << "10: no other user; 11: not kept in memory; 12: not one line saying so";
        EXPECT_TRUE(damagedCopies(dir.path()).empty());
        Logger log;
        EXPECT_EQ(SqliteSettings::open(dir.path(), log)->getInt("RateUs"), 1) << "its owner still has it";
    }
    // A folder that takes no file, and there is no store yet: nothing is damaged.
    {
        TempDir dir("settings");
        ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
        const int code = asAnotherUser([&] {
            Logger log;
            auto store = SqliteSettings::open(dir.path(), log);
            return errorLines(log) == 1 && log.contains("cannot be made") && !log.contains("damaged") &&
                           !log.contains("set aside")
                       ? 0
                       : 12;
        });
        chmod(dir.path().c_str(), 0755);
        EXPECT_EQ(code, 0) << "10: no other user; 12: not one line saying what it is";
    }
}

// A write-ahead journal whose database is gone may hold the last unlock: it is kept
// aside and said so, never deleted.
TEST(SqliteSettings, JournalWithoutItsDatabaseIsKeptAndSaidSo) {
    TempDir dir("settings");
    const fs::path file = dir.path() / "settings.db";
    writeBytes(file.string() + "-wal", "the last unlock, maybe");
    Logger log;
    auto store = SqliteSettings::open(dir.path(), log);
    ASSERT_EQ(errorLines(log), 1u);
    const std::string& line = log.lines().at(0).text;
    EXPECT_NE(line.find("journal"), std::string::npos) << line;
    EXPECT_NE(line.find("kept as"), std::string::npos) << line;
    const size_t from = line.find("kept as \"") + 9;
    const fs::path kept = line.substr(from, line.find('"', from) - from);
    EXPECT_TRUE(kept.string().ends_with("-wal")) << line;
    EXPECT_EQ(readBytes(kept), "the last unlock, maybe") << line;
}

// A pipe beside the store is named once, in words that read.
TEST(SqliteSettings, PipeForAJournalIsNamedPlainly) {
    TempDir dir("settings");
    const fs::path file = dir.path() / "settings.db";
    ASSERT_EQ(mkfifo((file.string() + "-wal").c_str(), 0600), 0);
    Logger log;
    SqliteSettings::open(dir.path(), log);
    ASSERT_EQ(errorLines(log), 1u);
    const std::string& line = log.lines().at(0).text;
    EXPECT_NE(line.find("\"" + file.string() + "\" has \"settings.db-wal\" beside it, which is a pipe"),
              std::string::npos)
        << line;
}

// Values far beyond what the game writes are neither kept nor read back.
TEST(SqliteSettings, HugeValuesAreLeftOut) {
    TempDir dir("settings");
    {
        Logger log;
        auto store = SqliteSettings::open(dir.path(), log);
        store->setString("big", std::string(100'000, 'x'));
        store->setString(std::string(1000, 'k'), "v");
        store->setString("ObjectToFind", "lock");
        EXPECT_EQ(store->getString("big"), "");
        EXPECT_EQ(errorLines(log), 2u);
    }
    sqlite3* db = nullptr;
    sqlite3_open((dir.path() / "settings.db").c_str(), &db);
    const std::string sql = "INSERT INTO settings VALUES ('big', 'text', NULL, '" + std::string(100'000, 'y') + "')";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Logger log;
    auto store = SqliteSettings::open(dir.path(), log);
    EXPECT_EQ(store->getString("big"), "");
    EXPECT_EQ(store->getString("ObjectToFind"), "lock");
    EXPECT_EQ(errorLines(log), 1u);
    EXPECT_TRUE(log.contains("left in the file"));
}

TEST(SqliteSettings, SecondDamageInTheSameSecondKeepsBothCopies) {
    TempDir dir("settings");
    Logger log;
    for (int round = 0; round < 2; ++round) {
        writeBytes(dir.path() / "settings.db", "not sqlite " + std::to_string(round) + std::string(600, '!'));
        SqliteSettings::open(dir.path(), log);
    }
    auto aside = damagedCopies(dir.path());
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_NE(readBytes(aside[0]), readBytes(aside[1]));
    EXPECT_EQ(errorLines(log), 2u);
}

TEST(SqliteSettings, UnusableFolderFallsBackToMemory) {
    TempDir dir("settings");
    // A file where the data folder should be: nothing can be created under it.
    writeBytes(dir.path() / "blocked", "a file, not a folder");
    Logger log;
    auto store = SqliteSettings::open(dir.path() / "blocked" / "data", log);
    ASSERT_TRUE(store);
    ASSERT_EQ(errorLines(log), 1u);
    EXPECT_TRUE(log.contains("in memory")) << log.lines().at(0).text;
    EXPECT_TRUE(log.contains((dir.path() / "blocked" / "data" / "settings.db").string()));

    store->setInt("sounds", 1);
    store->setString("ObjectToFind", "lock");
    EXPECT_EQ(store->getInt("sounds"), 1);
    EXPECT_EQ(store->getString("ObjectToFind"), "lock");
    EXPECT_EQ(store->getString("sounds"), "");
    EXPECT_EQ(store->all().size(), 2u);
    EXPECT_EQ(readBytes(dir.path() / "blocked"), "a file, not a folder");
}

namespace {

sqlite3* rawOpen(const fs::path& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    return db;
}

void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
        << (err ? err : "") << " in " << sql;
    sqlite3_free(err);
}

}  // namespace

// A start killed in the middle of a transaction leaves a hot journal beside the file:
// the next start rolls it back, keeps what was committed and goes on saving.
TEST(SqliteSettings, HotJournalIsRolledBackAndCommittedValuesKept) {
    TempDir dir("settings");
    const fs::path live = dir.path() / "live.db", file = dir.path() / "settings.db";
    sqlite3* db = rawOpen(live);
    exec(db, "PRAGMA journal_mode=DELETE");
    exec(db, "PRAGMA cache_size=1");  // spill the half-made changes into the file itself
    exec(db,
         "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK (type IN ('int', "
         "'text')), int_value INTEGER, text_value TEXT)");
    exec(db,
         "INSERT INTO settings VALUES ('RateUs', 'int', 1, NULL), ('ObjectToFind', 'text', NULL, 'lock2')");
    exec(db, "BEGIN");
    for (int i = 0; i < 300; ++i)
        exec(db, "INSERT INTO settings VALUES ('half" + std::to_string(i) + "', 'text', NULL, '" +
                     std::string(500, 'h') + "')");
    exec(db, "UPDATE settings SET int_value = 7 WHERE key = 'RateUs'");
    // What a kill leaves: the file with changed pages and the journal that undoes them.
    fs::copy_file(live, file);
    fs::copy_file(fs::path(live.string() + "-journal"), fs::path(file.string() + "-journal"));
    exec(db, "ROLLBACK");
    sqlite3_close(db);
    ASSERT_GT(fs::file_size(file.string() + "-journal"), 0u);

    Logger log;
    {
        auto store = SqliteSettings::open(dir.path(), log);
        EXPECT_EQ(store->getInt("RateUs"), 1);
        EXPECT_EQ(store->getString("ObjectToFind"), "lock2");
        EXPECT_EQ(store->getString("half0"), "");
        store->setInt("sounds", 1);
    }
    EXPECT_EQ(errorLines(log), 0u) << log.lines().at(0).text;
    EXPECT_TRUE(damagedCopies(dir.path()).empty());
    auto again = SqliteSettings::open(dir.path(), log);
    EXPECT_EQ(again->getInt("sounds"), 1) << "the store saves again";
    EXPECT_EQ(again->getInt("RateUs"), 1);
}

// A healthy store in a folder or file that cannot be written: what was saved is read,
// one line says that changes will not be kept, and the run goes on in memory.
TEST(SqliteSettings, ReadOnlyStoreIsReadAndSaysChangesWillNotBeKept) {
    const struct {
        const char* what;
        mode_t folder, file;
        const char* name;
    } cases[] = {{"read-only folder", 0555, 0666, "data"},
                 {"read-only file", 0777, 0444, "data"},
                 {"read-only folder named like an address", 0555, 0666, "da#t?a%41"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("settings");
        const fs::path data = dir.path() / c.name;
        {
            Logger log;
            auto store = SqliteSettings::open(data, log);
            store->setInt("RateUs", 1);
            store->setString("ObjectToFind", "lock4");
        }
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        ASSERT_EQ(chmod((data / "settings.db").c_str(), c.file), 0);
        ASSERT_EQ(chmod(data.c_str(), c.folder), 0);
        const std::string before = readBytes(data / "settings.db");

        // Root writes anywhere: the look at the store is taken as another user.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (getuid() == 0 && setuid(65534) != 0) _exit(10);
            Logger log;
            auto store = SqliteSettings::open(data, log);
            if (store->getInt("RateUs") != 1 || store->getString("ObjectToFind") != "lock4") _exit(11);
            store->setInt("RateUs", 5);
            store->setInt("sounds", 0);
            if (store->getInt("RateUs") != 5) _exit(12);
            if (errorLines(log) != 1 || !log.contains("changes will not be kept") ||
                !log.contains((data / "settings.db").string()))
                _exit(13);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "10: no other user; 11: values not read; 12: changes not kept in "
               "memory; 13: not one line saying so";
        chmod(data.c_str(), 0755);
        EXPECT_EQ(readBytes(data / "settings.db"), before);
    }
}

// Another copy of the game holds the write lock: writes return at once, are kept and
// reach the file once the lock is free; nothing written before is lost.
TEST(SqliteSettings, LockedStoreKeepsWritesAndMakesThemLater) {
    TempDir dir("settings");
    Logger log;
    auto store = SqliteSettings::open(dir.path(), log);
    store->setInt("RateUs", 1);

    sqlite3* other = rawOpen(store->file());
    exec(other, "BEGIN IMMEDIATE");
    store->setInt("ratecount", 2);
    store->setString("ObjectToFind", "lock1");
    EXPECT_EQ(store->getInt("ratecount"), 2) << "the game sees its own change at once";
    EXPECT_FALSE(store->flush());
    exec(other, "COMMIT");

    EXPECT_TRUE(store->flush());
    EXPECT_EQ(errorLines(log), 0u) << "a busy store is no fault to report: " << log.lines().at(0).text;
    sqlite3_close(other);
    store.reset();
    auto again = SqliteSettings::open(dir.path(), log);
    EXPECT_EQ(again->getInt("RateUs"), 1);
    EXPECT_EQ(again->getInt("ratecount"), 2);
    EXPECT_EQ(again->getString("ObjectToFind"), "lock1");
}

// Two copies of the game on one data folder both go on working and both save.
TEST(SqliteSettings, SecondCopyOfTheGameWorksOn) {
    TempDir dir("settings");
    Logger log;
    auto first = SqliteSettings::open(dir.path(), log);
    auto second = SqliteSettings::open(dir.path(), log);
    for (int i = 0; i < 20; ++i) {
        first->setInt("a" + std::to_string(i), i);
        second->setInt("b" + std::to_string(i), i);
    }
    EXPECT_TRUE(first->flush());
    EXPECT_TRUE(second->flush());
    first.reset();
    second.reset();
    auto again = SqliteSettings::open(dir.path(), log);
    EXPECT_EQ(again->all().size(), 40u);
    EXPECT_EQ(errorLines(log), 0u);
}

// Changes that never got past another copy's lock are said at the close of the game, and
// with --log-times that line carries the time the game ended at, not a time of nothing.
TEST(SqliteSettings, TheClosingLineOfAGameKeepsItsTime) {
    const fs::path app = fs::path(SWEETLAB_BUILD_DIR) / "sweetlab";
    if (!fs::exists(app)) GTEST_SKIP() << "no " << app;
    TempDir dir("settings");
    {
        Logger log;
        SqliteSettings::open(dir.path(), log)->setInt("RateUs", 1);
    }
    sqlite3* other = rawOpen(dir.path() / "settings.db");
    exec(other, "BEGIN IMMEDIATE");
    const fs::path out = dir.path() / "run.log";
    // The splash writes its settings at once; they wait for the lock until the end.
    const std::string command = "SDL_AUDIODRIVER=dummy '" + app.string() + "' --headless --seconds 0.5 --log-times" +
                                " --data-dir '" + dir.path().string() + "' 2> '" + out.string() + "'";
    std::system(command.c_str());
    exec(other, "COMMIT");
    sqlite3_close(other);
    const std::string text = readBytes(out);
    ASSERT_NE(text.find("could not be saved before closing"), std::string::npos) << text;
    const size_t lineStart = text.rfind('\n', text.find("could not be saved")) + 1;
    EXPECT_EQ(text.substr(lineStart, 4), "[0.5") << text.substr(lineStart, 80);
}

// A tampered value beyond the integer range reads as the nearest integer, not wrapped.
TEST(SqliteSettings, TamperedHugeIntegersAreClamped) {
    TempDir dir("settings");
    Logger log;
    SqliteSettings::open(dir.path(), log)->setInt("ratecount", 1);
    sqlite3* db = rawOpen(dir.path() / "settings.db");
    exec(db, "UPDATE settings SET int_value = 1099511627776 WHERE key = 'ratecount'");
    exec(db, "INSERT INTO settings VALUES ('RateUs', 'int', -1099511627776, NULL)");
    sqlite3_close(db);
    auto store = SqliteSettings::open(dir.path(), log);
    EXPECT_EQ(store->getInt("ratecount"), INT_MAX);
    EXPECT_EQ(store->getInt("RateUs"), INT_MIN);
}

TEST(Logger, KeepsLinesInOrderAndPassesThemToSinks) {
    Logger log;
    std::vector<std::string> seen;
    log.addSink([&](Logger::Level level, std::string_view text) {
        seen.push_back((level == Logger::Level::Error ? "E " : "I ") + std::string(text));
    });
    log.info("Reward Received");
    log.error("The ad failed to be shown.");
    log.info("hasVideoWatched : 0");
    log.info("hasVideoWatched : 1");

    EXPECT_EQ(seen, (std::vector<std::string>{"I Reward Received", "E The ad failed to be shown.",
                                              "I hasVideoWatched : 0", "I hasVideoWatched : 1"}));
    ASSERT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(log.lines()[1].level, Logger::Level::Error);
    EXPECT_EQ(log.count("hasVideoWatched : "), 2u);
    EXPECT_EQ(log.count("hasVideoWatched : 1"), 1u);
    EXPECT_TRUE(log.contains("failed to be"));
    EXPECT_FALSE(log.contains("Sorry,No Internet"));
    log.clear();
    EXPECT_FALSE(log.contains("Reward"));
    log.info("after");
    EXPECT_EQ(seen.size(), 5u) << "clearing the kept lines leaves the sinks in place";
}
