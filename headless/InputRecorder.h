// Writes a session's input as an input script (--record), so that a windowed game can be
// replayed headless: comment lines with the seed and the command that replays it, then one line
// per piece of platform input at the world time it reached the game, and at the end an "end"
// line at the time of the last step so the replay stops where the session stopped. The file is
// put in place whole when the session ends (engine/platform/OutputFile.h): until then the lines
// go, each as it is made, to a temporary file beside it (FILE.tmp.PID), which a crash leaves
// behind with everything up to the crash.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/input/Input.h"
#include "engine/platform/OutputFile.h"

class InputRecorder {
public:
    // Checks the path and opens the temporary file; nullptr with `error` set when it cannot
    // (the path is refused, as OutputFile refuses it, or the folder takes no file).
    static std::unique_ptr<InputRecorder> Open(const std::string& path, std::string* error);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Comment lines, each written as "# " + line.
    void Comment(const std::string& text);
    // One event at `time` seconds of world time. Pointer moves at one time are kept as the last.
    void Add(double time, const engine::InputRecord& record);
    // Writes the "end" line for a last step that began at `lastStepTime` and puts the file in
    // place. False, with `error` set and the old file (if any) untouched, when any line, the
    // flush or the close failed (a full disk).
    bool Finish(double lastStepTime, std::string* error);
    // Puts the file in place without an end line (a session that ran no step).
    bool Close(std::string* error);

    // The script line of an event (no line break). Times are cut, not rounded, to microseconds,
    // so an event is never read back as later than the step it reached.
    static std::string Line(double time, const engine::InputRecord& record);
    static std::string Time(double seconds);

private:
    explicit InputRecorder(std::unique_ptr<engine::OutputFile> file) : file_(std::move(file)) {}
    void Write(const std::string& line);
    void FlushMove();

    std::unique_ptr<engine::OutputFile> file_;
    std::optional<std::string> pendingMove_;
    double pendingMoveTime_ = 0.0;
};
