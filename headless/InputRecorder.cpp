/*
 * Turns live input events into script text and streams it to an output file that is put in place
 * only at the end. Add formats an event through Line and Time and hands it to Write, but holds a
 * move back in pendingMove_ so that a later move at the same time can replace it. Anything else
 * that writes a line or commits must therefore call FlushMove first, or the lines would come out
 * of order. Finish adds the end line and goes through Close, which drops the file; after that
 * Write does nothing.
 */
#include "headless/InputRecorder.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

std::unique_ptr<InputRecorder> InputRecorder::Open(const std::string& path, std::string* error) {
    engine::OutputError failure;
    std::unique_ptr<engine::OutputFile> file = engine::OutputFile::Create(path, &failure);
    if (!file) {
        if (error) *error = failure.message;
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<InputRecorder>(new InputRecorder(std::move(file)));
}

// Not finished: the session did not end as a session does (its start failed), and the temporary
// file goes with the recorder.
InputRecorder::~InputRecorder() = default;

std::string InputRecorder::Time(double seconds) {
    // Negative times become 0. 0.0078125 s is 7812.5 micros, cut to 7812 and printed as
    // "0.007812"; the %06 keeps the leading zeros of the fraction.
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
        case Kind::Back:
            word = "back";
            break;
        case Kind::Press:
            word = "press";
            withValue = true;
            break;
        case Kind::Move:
            word = "move";
            withValue = true;
            break;
        case Kind::Release:
            word = "release";
            withValue = true;
            break;
        case Kind::Swipe:
            word = "swipe";
            withValue = true;
            break;
        case Kind::Pause:
            word = "pause";
            break;
        case Kind::Resume:
            word = "resume";
            break;
        case Kind::Key:
            word = "key";
            break;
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
    // A failed write is kept by the file and reported when it is put in place.
    if (file_) file_->Write(line + "\n");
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
        // Moves at 2.0, 2.0 and 2.5 write nothing until the third arrives: the second has replaced
        // the first and is flushed now. Times are compared as exact doubles, not as the
        // microseconds printed.
        pendingMove_ = Line(time, record);
        pendingMoveTime_ = time;
        return;
    }
    // The held move came first and must stay first in the file, since the reader keeps file order
    // among equal times.
    FlushMove();
    Write(Line(time, record));
}

bool InputRecorder::Finish(double lastStepTime, std::string* error) {
    if (!file_) return true;
    FlushMove();
    Write(Time(lastStepTime) + " end");
    return Close(error);
}

bool InputRecorder::Close(std::string* error) {
    if (!file_) return true;
    FlushMove();
    engine::OutputError failure;
    const bool ok = file_->Commit(&failure);
    // The file is given up whether or not the commit worked, so only the first call reports a
    // failure; a later one returns true at once.
    file_.reset();
    if (!ok && error) *error = failure.message;
    return ok;
}
