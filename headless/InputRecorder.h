// Writes a session's input as an input script (--record), so that a windowed game can be
// replayed headless: comment lines with the seed and the command that replays it, then one line
// per piece of platform input at the world time it reached the game, and at the end an "end"
// line at the time of the last step so the replay stops where the session stopped. Lines are
// flushed as they are written; a crash keeps everything up to it.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "engine/input/Input.h"

class InputRecorder {
public:
    // Opens (truncates) the file; nullptr with `error` set when it cannot.
    static std::unique_ptr<InputRecorder> Open(const std::string& path, std::string* error);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Comment lines, each written as "# " + line.
    void Comment(const std::string& text);
    // One event at `time` seconds of world time. Pointer moves at one time are kept as the last.
    void Add(double time, const engine::InputRecord& record);
    // Writes the "end" line for a last step that began at `lastStepTime` and closes the file.
    void Finish(double lastStepTime);

    // The script line of an event (no line break). Times are cut, not rounded, to microseconds,
    // so an event is never read back as later than the step it reached.
    static std::string Line(double time, const engine::InputRecord& record);
    static std::string Time(double seconds);

private:
    explicit InputRecorder(std::FILE* file) : file_(file) {}
    void Write(const std::string& line);
    void FlushMove();

    std::FILE* file_ = nullptr;
    std::optional<std::string> pendingMove_;
    double pendingMoveTime_ = 0.0;
};
