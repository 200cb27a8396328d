#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

namespace {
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
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (Sink()) {
        Sink()(level, buffer);
        return;
    }
    std::fprintf(stderr, "quadrelle: [%s] %s\n", LevelName(level), buffer);
}

void SetLogSink(std::function<void(LogLevel, const std::string&)> sink) { Sink() = std::move(sink); }

}  // namespace engine
