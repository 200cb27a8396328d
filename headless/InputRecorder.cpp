#include "headless/InputRecorder.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>

std::unique_ptr<InputRecorder> InputRecorder::Open(const std::string& path, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        if (error) *error = "cannot write " + path;
        return nullptr;
    }
    return std::unique_ptr<InputRecorder>(new InputRecorder(f));
}

InputRecorder::~InputRecorder() {
    if (!file_) return;
    FlushMove();
    std::fclose(file_);
}

std::string InputRecorder::Time(double seconds) {
    const double micros = std::floor(std::max(0.0, seconds) * 1e6);
    const auto whole = static_cast<std::int64_t>(micros);
    char text[48];
    std::snprintf(text, sizeof text, "%" PRId64 ".%06" PRId64, whole / 1000000, whole % 1000000);
    return text;
}

std::string InputRecorder::Line(double time, const engine::InputRecord& record) {
    using Kind = engine::InputRecord::Kind;
    const char* word = "back";
    bool withValue = false;
    switch (record.kind) {
        case Kind::Back: word = "back"; break;
        case Kind::Press: word = "press"; withValue = true; break;
        case Kind::Move: word = "move"; withValue = true; break;
        case Kind::Release: word = "release"; withValue = true; break;
        case Kind::Swipe: word = "swipe"; withValue = true; break;
        case Kind::Pause: word = "pause"; break;
        case Kind::Resume: word = "resume"; break;
        case Kind::Key: word = "key"; break;
    }
    std::string line = Time(time) + " " + word;
    if (record.kind == Kind::Key) {
        line += std::string(" ") + engine::KeyName(record.key);
        if (record.shift) line += " shift";
    }
    if (withValue) {
        // Nine significant digits give back the same float.
        char value[64];
        std::snprintf(value, sizeof value, " %.9g %.9g", static_cast<double>(record.value.x),
                      static_cast<double>(record.value.y));
        line += value;
    }
    return line;
}

void InputRecorder::Write(const std::string& line) {
    if (!file_) return;
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

void InputRecorder::FlushMove() {
    if (!pendingMove_) return;
    Write(*pendingMove_);
    pendingMove_.reset();
}

void InputRecorder::Comment(const std::string& text) {
    FlushMove();
    Write("# " + text);
}

void InputRecorder::Add(double time, const engine::InputRecord& record) {
    if (record.kind == engine::InputRecord::Kind::Move) {
        // Only where the pointer is when something reads it counts: the last move of a time.
        if (pendingMove_ && pendingMoveTime_ != time) FlushMove();
        pendingMove_ = Line(time, record);
        pendingMoveTime_ = time;
        return;
    }
    FlushMove();
    Write(Line(time, record));
}

void InputRecorder::Finish(double lastStepTime) {
    if (!file_) return;
    FlushMove();
    Write(Time(lastStepTime) + " end");
    std::fclose(file_);
    file_ = nullptr;
}
