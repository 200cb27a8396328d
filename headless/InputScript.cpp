// Reading a script. What a script does when it runs is in InputScriptFeed.cpp: the reading
// stays free of the engine's input and world, so the parser can be fuzzed on its own.
#include "headless/InputScript.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/input/Keys.h"
#include "engine/platform/FileUtil.h"

namespace {
// Far more than hours of recorded play; a bigger file is not a script.
constexpr std::size_t kMaxScriptSize = std::size_t{16} << 20;
}  // namespace

// Each line gets a stream of its own, and ok carries its verdict down to one shared check; the
// first bad line discards the whole script. Skipped lines are counted too, so the number in the
// error matches the line in the file. A text without events gives an empty script, not an error.
std::optional<InputScript> InputScript::Parse(const std::string& text, std::string* error) {
    InputScript script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // A file with CRLF line ends leaves the '\r' here. Kept, it would make a blank line look
        // like text, as only spaces and tabs are skipped below, and the script would be refused.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream in(line);
        // Made anew for each line, so a shift or a tap point never carries over to the next event.
        ScriptEvent e;
        std::string word;
        bool ok = static_cast<bool>(in >> e.time >> word) && std::isfinite(e.time) && e.time >= 0;
        if (ok) {
            if (word == "swipe") {
                e.kind = ScriptEventKind::Swipe;
                ok = static_cast<bool>(in >> e.delta.x >> e.delta.y) && std::isfinite(e.delta.x) &&
                     std::isfinite(e.delta.y);
            } else if (word == "press" || word == "move" || word == "release") {
                e.kind = word == "press"  ? ScriptEventKind::Press
                         : word == "move" ? ScriptEventKind::Move
                                          : ScriptEventKind::Release;
                ok = static_cast<bool>(in >> e.delta.x >> e.delta.y) && std::isfinite(e.delta.x) &&
                     std::isfinite(e.delta.y);
            } else if (word == "back") {
                e.kind = ScriptEventKind::Back;
            } else if (word == "tap") {
                e.kind = ScriptEventKind::Tap;
                glm::vec2 p;
                // The point is optional. "1 tap" runs into the end of the line and leaves e.point
                // unset; "1 tap left" fails before the end and is refused; "1 tap 5" has an x
                // without a y and is refused too.
                if (in >> p.x) {
                    ok = static_cast<bool>(in >> p.y) && std::isfinite(p.x) && std::isfinite(p.y);
                    e.point = p;
                } else if (!in.eof()) {
                    ok = false;
                }
                in.clear();
            } else if (word == "key") {
                e.kind = ScriptEventKind::Key;
                std::string name;
                // A missing name and an unknown one both give nullopt, and so a bad line.
                const std::optional<engine::Key> key =
                    (in >> name) ? engine::KeyFromName(name) : std::nullopt;
                ok = key.has_value();
                if (key) e.key = *key;
                std::string modifier;
                // At most one modifier is read, so "1 key Return shift pad" leaves "pad" over and
                // fails the check for leftovers below.
                if (ok && in >> modifier) {
                    ok = modifier == "shift" || modifier == "pad";
                    e.shift = modifier == "shift";
                    e.pad = modifier == "pad";
                }
                in.clear();
            } else if (word == "pause") {
                e.kind = ScriptEventKind::Pause;
            } else if (word == "resume") {
                e.kind = ScriptEventKind::Resume;
            } else if (word == "end") {
                e.kind = ScriptEventKind::End;
            } else {
                ok = false;
            }
        }
        // Any word left after the arguments makes the line bad: "3 back now" is refused rather
        // than read as "3 back".
        std::string rest;
        if (ok && (in >> rest)) ok = false;
        if (!ok) {
            // The line is shown on a terminal: a binary file must not reach it raw.
            if (error)
                *error = "line " + std::to_string(number) + ": cannot read '" +
                         engine::Printable(line) + "'";
            return std::nullopt;
        }
        script.events_.push_back(e);
    }
    // Feed only walks forward, so the events must be in time order. The sort has to be stable: a
    // press and a release at the same time must stay in the order they were written, or the
    // release could come first.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return script;
}

// A failed read and a bad line both come back as nullopt with the reason in error. The reason for
// a failed read is put in brackets only when there is one.
std::optional<InputScript> InputScript::Load(const std::string& path, std::string* error) {
    std::string why;
    auto bytes = engine::ReadFileBytes(path, kMaxScriptSize, &why);
    if (!bytes) {
        if (error) *error = "cannot read " + path + (why.empty() ? "" : " (" + why + ")");
        return std::nullopt;
    }
    return Parse(std::string(bytes->begin(), bytes->end()), error);
}
