// Timed input for headless runs: one event per line, "TIME swipe DX DY", "TIME back",
// "TIME tap" or "TIME pause", TIME in seconds from the start of the run, DX/DY in pixels (x right,
// y up). Blank lines and lines starting with '#' are skipped. Events are delivered in time order
// before the frame whose time reaches them.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

enum class ScriptEventKind { Swipe, Back, Tap, Pause };

struct ScriptEvent {
    double time = 0.0;
    ScriptEventKind kind = ScriptEventKind::Tap;
    glm::vec2 delta{0.0f};
};

class InputScript {
public:
    // Parses the text; on a bad line returns nothing and names the line in `error`.
    static std::optional<InputScript> Parse(const std::string& text, std::string* error);
    static std::optional<InputScript> Load(const std::string& path, std::string* error);

    const std::vector<ScriptEvent>& events() const { return events_; }

    // Sends every event due by `now` (seconds of frame time): swipes and the back key through the
    // engine's input, taps as a press and release at `tapPoint` (window pixels, y down), and a
    // pause as the platform's application-paused notification.
    void Feed(double now, glm::vec2 tapPoint);
    bool finished() const { return next_ >= events_.size(); }

private:
    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
};
