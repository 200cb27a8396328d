// Logging for the engine and the game: one line per message on stderr, with a tag.
// Tests can capture lines through a sink to check that a fault was reported once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Writes one line "quadrelle: [level] message". printf-style formatting.
// mingw checks "printf" against the Windows C library's formats; the build uses its own
// standard ones (__USE_MINGW_ANSI_STDIO).
#if defined(__MINGW32__)
void Log(LogLevel level, const char* fmt, ...) __attribute__((format(gnu_printf, 2, 3)));
#else
void Log(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
#endif

// Replaces the destination of log lines (nullptr restores stderr). Used by tests. Any thread
// may log; the sink is called for one line at a time and must not log itself.
void SetLogSink(std::function<void(LogLevel, const std::string&)> sink);

// Outside text made safe to show on a terminal: printable ASCII as it is, a backslash doubled,
// every other byte as \xNN; at most maxLength characters, with "..." after them when cut.
std::string Printable(std::string_view text, std::size_t maxLength = 120);

}  // namespace engine

#define QLOG_INFO(...) ::engine::Log(::engine::LogLevel::Info, __VA_ARGS__)
#define QLOG_WARN(...) ::engine::Log(::engine::LogLevel::Warning, __VA_ARGS__)
#define QLOG_ERROR(...) ::engine::Log(::engine::LogLevel::Error, __VA_ARGS__)
