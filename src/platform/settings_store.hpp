#pragma once
// Stored settings: integer values under string keys that persist between runs,
// in one JSON file. A write goes to a temporary file of this process, flushed
// to disk, then renamed over the file (and the folder flushed), so a program
// killed while writing leaves the old or the new complete file; temporaries a
// killed writer left are removed on open. A missing file is empty; one that is
// not a regular file, is larger than 1 MiB, is not JSON or holds a value that
// is no 32-bit integer is reported once as a warning and treated as empty. A
// folder that cannot be written (read-only) is a warning too, never a failure.

#include <cstddef>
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

    static constexpr std::size_t kMaxFileBytes = std::size_t(1) << 20;

private:
    void save();
    void removeStaleTemporaries() const;
    std::map<std::string, int> values_;
    std::filesystem::path file_;
    Log* log_ = nullptr;
    bool persistent_ = false;
    bool warnedWrite_ = false;
};

}  // namespace Halvenmark::Fennick::Platform
