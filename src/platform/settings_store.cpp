/*
 * Keeps integer settings in a map and mirrors them to settings.json in the opened folder. open()
 * fills the map from that file or leaves it empty; later changes go to the map first and then
 * rewrite the whole file through save(). Problems are logged, if there is a log, rather than
 * returned to the caller. Writing is on only after open() and is turned off by openInMemory().
 */
#include "platform/settings_store.hpp"

#include "platform/field_io.hpp"
#include "platform/json_text.hpp"
#include "platform/log.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Halvenmark::Fennick::Platform {

namespace fs = std::filesystem;

namespace {

// "settings.json.<pid>.tmp": one temporary per writing process.
fs::path temporaryOf(const fs::path& file, long pid) {
    fs::path tmp = file;
    tmp += "." + std::to_string(pid) + ".tmp";
    return tmp;
}

// The writer's process id of a temporary of `file`, 0 for the old fixed name,
// -1 for anything else.
long writerOf(const fs::path& candidate, const fs::path& file) {
    const std::string name = candidate.filename().string();
    const std::string base = file.filename().string() + ".";
    // Must come before the general test: here the prefix and ".tmp" share one dot, so the length
    // computed below would wrap around.
    if (name == base + "tmp") return 0;
    if (!name.starts_with(base) || !name.ends_with(".tmp")) return -1;
    // For "settings.json.123.tmp" the prefix takes 14 of 21 characters and the ending 4, which
    // leaves the 3 digits "123".
    const std::string digits = name.substr(base.size(), name.size() - base.size() - 4);
    // Nine digits at most keep the number within a 32-bit long, so stol cannot throw.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stol(digits);
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // write() may take only part of the text, so each round continues at `done`; an
        // interrupted call is simply repeated.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

fs::path SettingsStore::defaultDirectory() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return fs::path(xdg) / "fennick";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".config" / "fennick";
    return fs::current_path() / ".fennick";
}

void SettingsStore::openInMemory() {
    values_.clear();
    file_.clear();
    persistent_ = false;
}

void SettingsStore::removeStaleTemporaries() const {
    std::error_code ec;
    for (fs::directory_iterator it(file_.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        // Signal 0 sends nothing and only tests whether the process exists. Just ESRCH proves it
        // gone; EPERM, for one, means it runs under another user. Pid 0 skips the test, since
        // kill(0, ...) would address the whole process group.
        const long pid = writerOf(it->path(), file_);
        // A temporary of a process that still runs is its write in progress.
        if (pid < 0 || (pid > 0 && pid != static_cast<long>(::getpid()) &&
                        (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)))
            continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);  // a read-only folder keeps it; nothing is lost
    }
}

void SettingsStore::open(const fs::path& directory, Log* log) {
    log_ = log;
    values_.clear();
    persistent_ = true;
    warnedWrite_ = false;
    file_ = directory / "settings.json";
    removeStaleTemporaries();
    auto warn = [&](const std::string& why) {
        if (log_) log_->warning("Stored settings " + file_.string() + " ignored: " + why);
        // Entries read before the bad one are dropped too, so a file is taken whole or not at all.
        values_.clear();
    };
    std::string text, why;
    if (!readFileBounded(file_, kMaxFileBytes, text, why)) {
        // A missing file is the normal state before the first save and gets no warning.
        if (why != "file not found") warn(why);
        return;
    }
    nlohmann::json j;
    JsonTextProblem problem;
    if (!parseJsonDocument(text, j, problem)) return warn(problem.place + ": " + problem.message);
    if (!j.is_object()) return warn("not a JSON object");
    for (auto& [key, value] : j.items()) {
        if (!value.is_number_integer()) return warn("value of \"" + key + "\" is not an integer");
        std::int64_t v = 0;
        if (!detail::integerIn(value, INT32_MIN, INT32_MAX, v))
            return warn("value " + value.dump() + " of \"" + key + "\" is out of range (a 32-bit integer)");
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
    // Deleting an unknown key leaves the file untouched.
    if (values_.erase(key)) save();
}

void SettingsStore::deleteAll() {
    values_.clear();
    save();
}

void SettingsStore::save() {
    if (!persistent_) return;
    auto failed = [&](const std::string& why) {
        // One warning is enough until the next open() resets the flag; otherwise each setInt() on
        // a read-only folder would repeat it.
        if (log_ && !warnedWrite_) log_->warning("Stored settings could not be saved to " + file_.string() + ": " + why);
        warnedWrite_ = true;
    };
    std::error_code ec;
    // A failure here is not tested, as it shows up when the temporary cannot be opened.
    fs::create_directories(file_.parent_path(), ec);
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) j[k] = v;
    const std::string text = j.dump(2) + "\n";
    // The temporary sits in the same folder as its target, because a rename cannot cross file
    // systems.
    const fs::path tmp = temporaryOf(file_, static_cast<long>(::getpid()));
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failed(std::strerror(errno));
    // On disk before the rename: a crash after it must not find an empty file.
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    // Saved at once, since close() and remove() may overwrite errno before the message is built.
    const int writeErrno = errno;
    ::close(fd);
    if (!written) {
        fs::remove(tmp, ec);
        return failed(std::strerror(writeErrno));
    }
    fs::rename(tmp, file_, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return failed(ec.message());
    }
    // The rename itself is made durable by flushing the folder.
    const int dir = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace Halvenmark::Fennick::Platform
