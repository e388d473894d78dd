#include "platform/settings_store.hpp"

#include "platform/log.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Halvenmark::Fennick::Platform {

namespace fs = std::filesystem;

fs::path SettingsStore::defaultDirectory() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return fs::path(xdg) / "fennick";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".config" / "fennick";
    return fs::current_path() / ".fennick";
}

void SettingsStore::openInMemory() {
    values_.clear();
    file_.clear();
    persistent_ = false;
}

void SettingsStore::open(const fs::path& directory, Log* log) {
    log_ = log;
    values_.clear();
    persistent_ = true;
    file_ = directory / "settings.json";
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    std::ifstream in(file_);
    auto warn = [&](const std::string& why) {
        if (log_) log_->warning("Stored settings " + file_.string() + " ignored: " + why);
        values_.clear();
    };
    if (!in) return warn("cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return warn("not a JSON object");
    for (auto& [key, value] : j.items()) {
        if (!value.is_number_integer()) return warn("value of \"" + key + "\" is not an integer");
        std::int64_t v = value.get<std::int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return warn("value of \"" + key + "\" is out of range");
        values_[key] = static_cast<int>(v);
    }
}

int SettingsStore::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void SettingsStore::setInt(const std::string& key, int value) {
    values_[key] = value;
    save();
}

void SettingsStore::deleteKey(const std::string& key) {
    if (values_.erase(key)) save();
}

void SettingsStore::deleteAll() {
    values_.clear();
    save();
}

void SettingsStore::save() {
    if (!persistent_) return;
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) j[k] = v;
    fs::path tmp = file_;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << j.dump(2) << '\n';
        out.flush();
        if (!out) {
            if (log_ && !warnedWrite_) log_->warning("Stored settings could not be written to " + tmp.string());
            warnedWrite_ = true;
            return;
        }
    }
    fs::rename(tmp, file_, ec);
    if (ec && log_ && !warnedWrite_) {
        log_->warning("Stored settings could not be saved to " + file_.string() + ": " + ec.message());
        warnedWrite_ = true;
    }
}

}  // namespace Halvenmark::Fennick::Platform
