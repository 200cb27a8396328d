/*
 * Formats log lines and passes them to an installed sink, or to stderr when there is none, and
 * escapes raw bytes into printable text. Logging and swapping the sink share one slot and its
 * mutex; the slot is created on first use, so it is ready even during static initialisation.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
// Worker threads log too (the game service's, the device opening): the sink is swapped and
// called under one lock, so a sink sees one line at a time and never while it is replaced.
struct SinkSlot {
    // Not recursive, and held while the sink runs, so a sink must not call Log or SetLogSink.
    std::mutex lock;
    std::function<void(LogLevel, const std::string&)> sink;
};
SinkSlot& Slot() {
    static SinkSlot slot;
    return slot;
}
const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}
}  // namespace

void Log(LogLevel level, const char* fmt, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    // Cuts longer messages to 1023 characters and the terminator.
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    {
        SinkSlot& slot = Slot();
        const std::lock_guard<std::mutex> guard(slot.lock);
        if (slot.sink) {
            slot.sink(level, buffer);
            return;
        }
    }
    std::fprintf(stderr, "quadrelle: [%s] %s\n", LevelName(level), buffer);
}

void SetLogSink(std::function<void(LogLevel, const std::string&)> sink) {
    SinkSlot& slot = Slot();
    const std::lock_guard<std::mutex> guard(slot.lock);
    slot.sink = std::move(sink);
}

// maxLength bounds the escaped text, not the input; the closing dots come on top of it.
std::string Printable(std::string_view text, std::size_t maxLength) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        char escaped[4] = {static_cast<char>(c), 0, 0, 0};
        std::size_t length = 1;
        if (c == '\\') {
            escaped[1] = '\\';
            length = 2;
        } else if (c < 0x20 || c >= 0x7f) {
            escaped[0] = '\\';
            escaped[1] = 'x';
            escaped[2] = kHex[c >> 4];
            escaped[3] = kHex[c & 0xf];
            length = 4;
        }
        // Stops before an escape that would not fit whole: with a limit of 4, "ab" and a newline
        // give "ab...", as \x0a would bring the length to 6.
        if (out.size() + length > maxLength) break;
        out.append(escaped, length);
    }
    if (i < text.size()) out += "...";
    return out;
}

}  // namespace engine
