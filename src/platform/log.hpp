#pragma once
// The engine log: information, warning and error messages, each with an
// optional context object. Messages keep their rich-text mark-up; sinks decide
// how to show it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class Object;

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string message;
    std::string context;  // name of the context object, if any
    std::int64_t frame = 0;
};

std::string_view logLevelName(LogLevel level);
// "<color=red>x</color>" -> "x"; tags other than colour/b/i/size are kept.
std::string stripMarkup(std::string_view text);

class Log {
public:
    using Sink = std::function<void(const LogEntry&)>;

    void info(std::string message, const Object* context = nullptr) { write(LogLevel::Info, std::move(message), context); }
    void warning(std::string message, const Object* context = nullptr) { write(LogLevel::Warning, std::move(message), context); }
    void error(std::string message, const Object* context = nullptr) { write(LogLevel::Error, std::move(message), context); }
    void write(LogLevel level, std::string message, const Object* context = nullptr);

    // Entries since the last takeFrame(): the runner's trace reads them per frame.
    std::vector<LogEntry> takeFrame();
    const std::vector<LogEntry>& frameEntries() const { return frame_; }
    // Everything logged so far (kept for tests; bounded).
    const std::vector<LogEntry>& history() const { return history_; }
    bool contains(std::string_view text, LogLevel level) const;
    void clearHistory() { history_.clear(); }

    int count(LogLevel level) const { return counts_[static_cast<int>(level)]; }
    void setFrame(std::int64_t frame) { currentFrame_ = frame; }
    void addSink(Sink sink) { sinks_.push_back(std::move(sink)); }
    void clearSinks() { sinks_.clear(); }

    // ---- Timings ----------------------------------------------------------------
    // How long a piece of work took ("navigation bake"). Timings differ from run
    // to run, so they are not messages: they stay out of the history and the
    // trace and go only to the timing sink (the terminal, with --verbose).
    using TimingSink = std::function<void(std::string_view what, double milliseconds)>;
    void timing(std::string_view what, double milliseconds) const {
        if (timingSink_) timingSink_(what, milliseconds);
    }
    void setTimingSink(TimingSink sink) { timingSink_ = std::move(sink); }

private:
    std::vector<LogEntry> frame_;
    std::vector<LogEntry> history_;
    std::vector<Sink> sinks_;
    TimingSink timingSink_;
    int counts_[3] = {0, 0, 0};
    std::int64_t currentFrame_ = 0;
};

}  // namespace Halvenmark::Fennick::Platform
