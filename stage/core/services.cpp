/*
 * Keeps a bounded log: each line goes through write, which drops the oldest line at the limit,
 * stores the new one and then hands it to the sinks; searches see just the lines still kept.
 */
#include "stage/core/services.h"

namespace stage {

void Logger::info(std::string_view text) { write(Level::Info, text); }
void Logger::error(std::string_view text) { write(Level::Error, text); }

void Logger::write(Level level, std::string_view text) {
    if (lines_.size() >= keep_) lines_.pop_front();
    lines_.push_back({level, std::string(text)});
    for (const Sink& sink : sinks_) sink(level, text);
}

bool Logger::contains(std::string_view fragment) const { return count(fragment) > 0; }

size_t Logger::count(std::string_view fragment) const {
    size_t n = 0;
    for (const Line& line : lines_)
        if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace stage
