// The persistent settings store: integer and string values by key, on SQLite.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace stage {

class Logger;

class SettingsStore {
public:
    using Entry = std::variant<int, std::string>;

    virtual ~SettingsStore() = default;
    virtual int getInt(std::string_view key) const = 0;             // absent: 0
    virtual std::string getString(std::string_view key) const = 0;  // absent: ""
    virtual void setInt(std::string_view key, int value) = 0;       // committed at once
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual void clearAll() = 0;
    virtual std::map<std::string, Entry> all() const = 0;
};

// In memory only: tests and runs that must not touch the disk.
class MemorySettings : public SettingsStore {
public:
    int getInt(std::string_view key) const override;
    std::string getString(std::string_view key) const override;
    void setInt(std::string_view key, int value) override;
    void setString(std::string_view key, std::string_view value) override;
    void clearAll() override;
    std::map<std::string, Entry> all() const override { return {values_.begin(), values_.end()}; }

private:
    std::map<std::string, Entry, std::less<>> values_;
};

// One database file "settings.db" in the data folder. A file that cannot be opened or
// fails its integrity check, or something that is not a file at all, is renamed aside
// (never deleted), one error line is logged and the game goes on with defaults in a
// fresh file. A file that can be read but not written is read, and said so once.
// Values are read once at the start; a write that finds the file locked by another
// copy of the game is kept and made at a later read or write, never waited for.
class SqliteSettings : public SettingsStore {
public:
    // `log` must outlive the store: later write failures are reported there too.
    static std::unique_ptr<SqliteSettings> open(const std::filesystem::path& dataDir, Logger& log);
    ~SqliteSettings() override;

    int getInt(std::string_view key) const override;
    std::string getString(std::string_view key) const override;
    void setInt(std::string_view key, int value) override;
    void setString(std::string_view key, std::string_view value) override;
    void clearAll() override;
    std::map<std::string, Entry> all() const override;

    // Writes what is still pending now; true when nothing is left.
    bool flush();

    const std::filesystem::path& file() const { return file_; }

private:
    struct Impl;
    SqliteSettings(std::unique_ptr<Impl> impl, std::filesystem::path file);
    std::unique_ptr<Impl> impl_;
    std::filesystem::path file_;
};

}  // namespace stage
