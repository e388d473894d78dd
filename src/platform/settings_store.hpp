#pragma once
// Stored settings: integer values under string keys that persist between runs,
// in one JSON file. Writes are atomic (new file, then rename). A missing file is
// empty; an unreadable or corrupt one is reported once as a warning and treated
// as empty.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace Halvenmark::Fennick::Platform {

class Log;

class SettingsStore {
public:
    // The default directory: $XDG_CONFIG_HOME/fennick, else ~/.config/fennick.
    static std::filesystem::path defaultDirectory();

    void open(const std::filesystem::path& directory, Log* log);
    // In-memory only (tests); nothing is written.
    void openInMemory();

    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    int getInt(const std::string& key, int fallback = 0) const;
    void setInt(const std::string& key, int value);
    void deleteKey(const std::string& key);
    void deleteAll();
    const std::map<std::string, int>& values() const { return values_; }
    const std::filesystem::path& file() const { return file_; }

private:
    void save();
    std::map<std::string, int> values_;
    std::filesystem::path file_;
    Log* log_ = nullptr;
    bool persistent_ = false;
    bool warnedWrite_ = false;
};

}  // namespace Halvenmark::Fennick::Platform
