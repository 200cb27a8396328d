// Timed input for headless runs: one event per line, TIME in seconds from the start of the run.
//   TIME swipe DX DY   a swipe of DX, DY pixels (x right, y up)
//   TIME back          the back key
//   TIME tap           a press and release at the window's centre
//   TIME tap X Y       a press and release at window pixel X, Y (origin top-left, y down)
//   TIME key NAME      a key press by its platform name: Return, Escape, Up, Down, Left, Right,
//                      Tab, Space (engine/Keys.h says what each does)
//   TIME pause         the platform's application-paused notification
// Blank lines and lines starting with '#' are skipped. Events are delivered in time order before
// the frame whose time reaches them.
#pragma once

#include <glm/glm.hpp>
#include <optional>

#include "engine/Keys.h"
#include <string>
#include <vector>

enum class ScriptEventKind { Swipe, Back, Tap, Key, Pause };

struct ScriptEvent {
    double time = 0.0;
    ScriptEventKind kind = ScriptEventKind::Tap;
    glm::vec2 delta{0.0f};
    // Where a tap lands (window pixels, y down); none for the window's centre.
    std::optional<glm::vec2> point;
    engine::Key key = engine::Key::Return;
};

class InputScript {
public:
    // Parses the text; on a bad line returns nothing and names the line in `error`.
    static std::optional<InputScript> Parse(const std::string& text, std::string* error);
    static std::optional<InputScript> Load(const std::string& path, std::string* error);

    const std::vector<ScriptEvent>& events() const { return events_; }

    // Sends every event due by `now` (seconds of frame time): swipes and the back key through the
    // engine's input, taps as a press and release at their point or else at `tapPoint` (window
    // pixels, y down), keys through engine::PressKey, and a pause as the platform's
    // application-paused notification.
    void Feed(double now, glm::vec2 tapPoint);
    bool finished() const { return next_ >= events_.size(); }

private:
    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
};
