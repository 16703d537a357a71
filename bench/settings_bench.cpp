// A settings write is made in a frame: it must cost little on a free store and must not
// wait when another copy of the game holds the lock.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "stage/core/services.h"
#include "stage/store/settings.h"

namespace {

struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "sweetlab-bench-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

void WriteOnAFreeStore(benchmark::State& state) {
    Folder dir;
    stage::Logger log;
    auto store = stage::SqliteSettings::open(dir.path, log);
    int i = 0;
    for (auto _ : state) store->setInt("ratecount", ++i);
}
BENCHMARK(WriteOnAFreeStore)->Unit(benchmark::kMicrosecond);

// Another connection holds the write lock for the whole run: each write is kept for later.
void WriteWhileAnotherCopyHoldsTheLock(benchmark::State& state) {
    Folder dir;
    stage::Logger log;
    auto store = stage::SqliteSettings::open(dir.path, log);
    sqlite3* other = nullptr;
    sqlite3_open(store->file().c_str(), &other);
    sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    int i = 0;
    for (auto _ : state) store->setInt("ratecount", ++i);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    if (!store->flush()) state.SkipWithError("the kept writes were not made once the lock was free");
}
BENCHMARK(WriteWhileAnotherCopyHoldsTheLock)->Unit(benchmark::kMicrosecond);

}  // namespace
