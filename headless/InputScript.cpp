#include "headless/InputScript.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/FileUtil.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/World.h"

std::optional<InputScript> InputScript::Parse(const std::string& text, std::string* error) {
    InputScript script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream in(line);
        ScriptEvent e;
        std::string word;
        bool ok = static_cast<bool>(in >> e.time >> word) && std::isfinite(e.time) && e.time >= 0;
        if (ok) {
            if (word == "swipe") {
                e.kind = ScriptEventKind::Swipe;
                ok = static_cast<bool>(in >> e.delta.x >> e.delta.y) &&
                     std::isfinite(e.delta.x) && std::isfinite(e.delta.y);
            } else if (word == "press" || word == "move" || word == "release") {
                e.kind = word == "press" ? ScriptEventKind::Press
                         : word == "move" ? ScriptEventKind::Move
                                          : ScriptEventKind::Release;
                ok = static_cast<bool>(in >> e.delta.x >> e.delta.y) &&
                     std::isfinite(e.delta.x) && std::isfinite(e.delta.y);
            } else if (word == "back") {
                e.kind = ScriptEventKind::Back;
            } else if (word == "tap") {
                e.kind = ScriptEventKind::Tap;
                glm::vec2 p;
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
                const std::optional<engine::Key> key =
                    (in >> name) ? engine::KeyFromName(name) : std::nullopt;
                ok = key.has_value();
                if (key) e.key = *key;
                std::string modifier;
                if (ok && in >> modifier) {
                    ok = modifier == "shift";
                    e.shift = ok;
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
        std::string rest;
        if (ok && (in >> rest)) ok = false;
        if (!ok) {
            if (error) *error = "line " + std::to_string(number) + ": cannot read '" + line + "'";
            return std::nullopt;
        }
        script.events_.push_back(e);
    }
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string* error) {
    auto bytes = engine::ReadFileBytes(path);
    if (!bytes) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    return Parse(std::string(bytes->begin(), bytes->end()), error);
}

void InputScript::Feed(double now, glm::vec2 tapPoint) {
    while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
        const ScriptEvent& e = events_[next_++];
        switch (e.kind) {
            case ScriptEventKind::Swipe: engine::Input::PressSwipe(e.delta); break;
            case ScriptEventKind::Back: engine::Input::PressBack(); break;
            case ScriptEventKind::Tap: {
                const glm::vec2 p = e.point.value_or(tapPoint);
                engine::Input::PointerPressed(p, now);
                engine::Input::PointerReleased(p, now);
                break;
            }
            case ScriptEventKind::Key: engine::PressKey(e.key, e.shift); break;
            case ScriptEventKind::Press: engine::Input::PointerPressed(e.delta, now); break;
            case ScriptEventKind::Move: engine::Input::PointerMoved(e.delta); break;
            case ScriptEventKind::Release: engine::Input::PointerReleased(e.delta, now); break;
            case ScriptEventKind::Pause:
            case ScriptEventKind::Resume: {
                const bool paused = e.kind == ScriptEventKind::Pause;
                engine::Input::NotifyApplicationPause(paused);
                engine::World::Get().ApplicationPause(paused);
                break;
            }
            case ScriptEventKind::End: engine::Application::Quit(); break;
        }
    }
}
