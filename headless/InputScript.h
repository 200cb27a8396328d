// Timed input for headless runs: one event per line, TIME in seconds from the start of the run.
//   TIME swipe DX DY     a swipe of DX, DY pixels (x right, y up)
//   TIME back            the back key
//   TIME tap             a press and release at the window's centre
//   TIME tap X Y         a press and release at window pixel X, Y (origin top-left, y down)
//   TIME key NAME        a key press by its platform name: Return, Escape, Up, Down, Left, Right,
//                        Tab, Space, P (engine/input/Keys.h says what each does)
//   TIME key NAME shift  the same with Shift held
//   TIME key NAME pad    the pad's button that stands for that key (Up/Down/Left/Right the
//                        d-pad, Space A, Escape B, P Start)
//   TIME press X Y       the pointer goes down at window pixel X, Y
//   TIME move X Y        the held pointer moves to X, Y
//   TIME release X Y     the pointer comes up at X, Y (a press and release may form a swipe)
//   TIME pause           the platform's application-paused notification
//   TIME resume          the platform's application-resumed notification
//   TIME end             the run ends after this frame
// Blank lines and lines starting with '#' are skipped. Events are delivered in time order before
// the frame whose time reaches them. A session recorded with --record is such a script.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Keys.h"

enum class ScriptEventKind { Swipe, Back, Tap, Key, Press, Move, Release, Pause, Resume, End };

struct ScriptEvent {
    double time = 0.0;
    ScriptEventKind kind = ScriptEventKind::Tap;
    // A swipe's delta (y up), or the pointer's position (y down) of a press, move or release.
    glm::vec2 delta{0.0f};
    // Where a tap lands (window pixels, y down); none for the window's centre.
    std::optional<glm::vec2> point;
    engine::Key key = engine::Key::Return;
    bool shift = false;
    // Pressed on a pad rather than the keyboard.
    bool pad = false;
};

class InputScript {
public:
    // Parses the text; on a bad line returns nothing and names the line in `error`.
    static std::optional<InputScript> Parse(const std::string& text, std::string* error);
    static std::optional<InputScript> Load(const std::string& path, std::string* error);

    const std::vector<ScriptEvent>& events() const { return events_; }

    // Sends every event due by `now` (seconds of frame time): swipes, the back key and the
    // pointer through the engine's input, taps as a press and release at their point or else at
    // `tapPoint` (window pixels, y down), keys through engine::PressKey, a pause or resume as the
    // platform's notification, and an end as a quit.
    void Feed(double now, glm::vec2 tapPoint);
    bool finished() const { return next_ >= events_.size(); }

private:
    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
};
