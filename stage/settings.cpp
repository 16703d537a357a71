#include "stage/settings.h"

#include <sqlite3.h>

#include "stage/services.h"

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

struct SqliteSettings::Impl {
    MemorySettings memory;
};

SqliteSettings::SqliteSettings(std::unique_ptr<Impl> impl, std::filesystem::path file)
    : impl_(std::move(impl)), file_(std::move(file)) {}

SqliteSettings::~SqliteSettings() = default;

std::unique_ptr<SqliteSettings> SqliteSettings::open(const std::filesystem::path& dataDir, Logger& log) {
    return std::unique_ptr<SqliteSettings>(
        new SqliteSettings(std::make_unique<Impl>(), dataDir / "settings.db"));
}

int SqliteSettings::getInt(std::string_view key) const { return impl_->memory.getInt(key); }
std::string SqliteSettings::getString(std::string_view key) const { return impl_->memory.getString(key); }
void SqliteSettings::setInt(std::string_view key, int value) { impl_->memory.setInt(key, value); }
void SqliteSettings::setString(std::string_view key, std::string_view value) {
    impl_->memory.setString(key, value);
}
void SqliteSettings::clearAll() { impl_->memory.clearAll(); }
std::map<std::string, SettingsStore::Entry> SqliteSettings::all() const { return impl_->memory.all(); }

}  // namespace stage
