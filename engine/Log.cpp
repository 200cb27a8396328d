/*
 * Formats log messages and sends each to the installed sink, or to stderr when there is none.
 * Printable is a separate helper that turns arbitrary bytes into plain ASCII.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

namespace {
// Built on first use, so logging works even during static initialisation.
std::function<void(LogLevel, const std::string&)>& Sink() {
    static std::function<void(LogLevel, const std::string&)> sink;
    return sink;
}
const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

void Log(LogLevel level, const char* fmt, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    // Longer messages are cut to 1023 characters plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (Sink()) {
        Sink()(level, buffer);
        return;
    }
    std::fprintf(stderr, "quadrelle: [%s] %s\n", LevelName(level), buffer);
}

// An empty function brings back the stderr output.
void SetLogSink(std::function<void(LogLevel, const std::string&)> sink) { Sink() = std::move(sink); }

// maxLength counts input bytes, and an escaped byte takes four characters: a newline becomes \x0a.
// Cut text ends in three extra dots.
std::string Printable(std::string_view text, std::size_t maxLength) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    const std::size_t shown = text.size() < maxLength ? text.size() : maxLength;
    out.reserve(shown + 3);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
    if (shown < text.size()) out += "...";
    return out;
}

}  // namespace engine
