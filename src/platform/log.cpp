/*
 * Stamps each message with the current frame and passes it to the sinks, the per-frame list and a
 * bounded history. write() is the single way in; takeFrame() empties the frame list, while
 * contains() searches only the history. An entry carries the frame number given to setFrame()
 * last, so that call has to come before the frame's messages.
 */
#include "platform/log.hpp"

#include "platform/scene_object.hpp"

namespace Halvenmark::Fennick::Platform {

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

std::string stripMarkup(std::string_view text) {
    static constexpr std::string_view kTags[] = {"color", "b", "i", "size"};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                // "<color=red>" and "</color>" both reduce to "color" and are dropped. For an
                // unknown tag only the '<' is copied and the scan goes on right after it, so
                // "<<b>x" gives "<x".
                std::string_view inner = text.substr(i + 1, close - i - 1);
                if (!inner.empty() && inner[0] == '/') inner.remove_prefix(1);
                std::string_view tag = inner.substr(0, inner.find('='));
                bool known = false;
                for (std::string_view t : kTags) known = known || tag == t;
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

void Log::write(LogLevel level, std::string message, const Object* context) {
    LogEntry entry{level, std::move(message), {}, currentFrame_};
    if (context) {
        // The name is copied, so the entry stays readable after the object is gone.
        if (auto* obj = dynamic_cast<const SceneObject*>(context)) entry.context = obj->name();
        else if (auto* comp = dynamic_cast<const Component*>(context)) entry.context = comp->object().name();
    }
    ++counts_[static_cast<int>(level)];
    for (const Sink& sink : sinks_) sink(entry);
    // Past the cap new entries still reach the counts, the sinks and the frame list, but
    // contains() will not find them.
    if (history_.size() < 100000) history_.push_back(entry);
    frame_.push_back(std::move(entry));
}

std::vector<LogEntry> Log::takeFrame() {
    std::vector<LogEntry> out;
    out.swap(frame_);
    return out;
}

bool Log::contains(std::string_view text, LogLevel level) const {
    for (const LogEntry& e : history_)
        if (e.level == level && e.message.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace Halvenmark::Fennick::Platform
