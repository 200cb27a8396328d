// Running a script: each event, when its time comes, goes to the engine's input, the world or
// the application as a real one would.
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/ui/KeyPress.h"
#include "headless/InputScript.h"

// next_ lives on between calls, so each event goes out once and each call resumes where the last
// one stopped. With calls at 1.00 and 1.02, an event at 1.01 waits for the second, and a press or
// release is stamped 1.02, not 1.01.
void InputScript::Feed(double now, glm::vec2 tapPoint) {
    // The slack absorbs rounding in summed frame times: ten steps of 0.1 add up to just under 1,
    // and an event at 1 must still be due then.
    while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
        const ScriptEvent& e = events_[next_++];
        switch (e.kind) {
            case ScriptEventKind::Swipe:
                engine::Input::PressSwipe(e.delta);
                break;
            case ScriptEventKind::Back:
                engine::Input::PressBack();
                break;
            case ScriptEventKind::Tap: {
                // The script's own point wins over the caller's. Press and release share place and
                // time, so the pointer does not travel between them.
                const glm::vec2 p = e.point.value_or(tapPoint);
                engine::Input::PointerPressed(p, now);
                engine::Input::PointerReleased(p, now);
                break;
            }
            case ScriptEventKind::Key:
                engine::PressKey(
                    e.key, e.shift,
                    e.pad ? engine::InputDevice::Gamepad : engine::InputDevice::Keyboard);
                break;
            case ScriptEventKind::Press:
                engine::Input::PointerPressed(e.delta, now);
                break;
            case ScriptEventKind::Move:
                engine::Input::PointerMoved(e.delta);
                break;
            case ScriptEventKind::Release:
                engine::Input::PointerReleased(e.delta, now);
                break;
            case ScriptEventKind::Pause:
            case ScriptEventKind::Resume: {
                const bool paused = e.kind == ScriptEventKind::Pause;
                engine::Input::NotifyApplicationPause(paused);
                engine::World::Get().ApplicationPause(paused);
                break;
            }
            case ScriptEventKind::End:
                // Nothing here leaves the loop, so later events that are already due are still
                // sent in this call.
                engine::Application::Quit();
                break;
        }
    }
}
