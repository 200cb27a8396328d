// Input as the game sees it: the back key and the primary pointer in this frame, and swipe
// notifications. The platform layer feeds raw events between frames (keys, mouse, touch) with
// their timestamps; the recogniser turns a press-move-release into at most one swipe. Arrow keys
// send the four swipes directly so the game plays on a keyboard.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "engine/core/InplaceFunction.h"
#include "engine/input/Keys.h"

namespace engine {

// One recognised swipe: its delta in screen pixels, x to the right, y upward.
struct Finger {
    glm::vec2 swipeDelta{0.0f};
};

struct SwipeSettings {
    // Shortest movement, in pixels, that counts as a swipe.
    float minDistancePixels = 40.0f;
    // Longest press, in seconds, that still counts as a swipe.
    float maxDurationSeconds = 0.6f;
};

// Pure recogniser step: the delta (pixels, y up) if a press from start to end lasting duration
// seconds is a swipe under settings.
std::optional<glm::vec2> RecogniseSwipe(glm::vec2 startYDown, glm::vec2 endYDown, float duration,
                                        const SwipeSettings& settings);

enum class SwipeKey { Left, Right, Up, Down };

// What the player last gave input with: screens that tell the controls name that device's.
enum class InputDevice { Pointer, Keyboard, Gamepad };

// One piece of the platform's input as it reached the game, for recording a session. Positions
// are window pixels (y down), swipe deltas pixels (y up).
struct InputRecord {
    enum class Kind { Back, Press, Move, Release, Swipe, Key, Pause, Resume };
    Kind kind = Kind::Back;
    glm::vec2 value{0.0f};
    // Kind::Key: the key, and whether Shift was held.
    engine::Key key = engine::Key::Return;
    bool shift = false;
};

class Input {
public:
    using SwipeHandler = InplaceFunction<void(const Finger&), 32>;

    // Queries for the current frame.
    // The back key, unless a modal screen has taken it (see TakeBackKey).
    static bool GetBackKeyDown() { return backDown_ && backOwners_.empty(); }
    // A modal screen over the scene takes the back key while it is open: everyone else reads it
    // as up, and only the newest owner sees it through GetBackKeyDownFor. Owners give it back
    // when they close (ReleaseBackKey), newest first or not.
    static void TakeBackKey(const void* owner) { backOwners_.push_back(owner); }
    static void ReleaseBackKey(const void* owner);
    static bool GetBackKeyDownFor(const void* owner) {
        return backDown_ && !backOwners_.empty() && backOwners_.back() == owner;
    }
    // The pause key (P, a pad's Start) in this frame.
    static bool GetPauseKeyDown() { return pauseDown_; }
    static bool GetPointerDown() { return pointerDown_; }
    static bool GetPointerUp() { return pointerUp_; }
    static bool pointerHeld() { return pointerHeld_; }
    // Pointer position in window pixels, y downward.
    static glm::vec2 pointerPosition() { return pointerPos_; }

    static SwipeSettings& settings() { return settings_; }

    // The device of the newest key, pad or pointer press (a pointer until any arrives). The
    // platform and scripts note it as each press arrives; it lasts from one scene to the next, as
    // the device stays in the player's hand, and Reset forgets it.
    static InputDevice lastDevice() { return lastDevice_; }
    static void NoteDevice(InputDevice device) { lastDevice_ = device; }

    // Swipe notifications; returns an id for Unsubscribe.
    static int SubscribeSwipe(SwipeHandler handler);
    static void UnsubscribeSwipe(int id);

    // Platform side. BeginEvents clears the per-frame flags before the frame's events arrive.
    static void BeginEvents();
    static void PressBack();
    static void PressPause();
    static void PointerPressed(glm::vec2 positionYDown, double timestampSeconds);
    static void PointerMoved(glm::vec2 positionYDown);
    static void PointerReleased(glm::vec2 positionYDown, double timestampSeconds);
    static void PressSwipeKey(SwipeKey key);
    // A swipe from outside the recogniser (keys, scripts): recorded, then delivered.
    static void PressSwipe(glm::vec2 deltaYUp);
    // Delivers a swipe to every subscriber (scripted input uses it too).
    static void SendSwipe(glm::vec2 deltaYUp);
    // The application-paused (true) or resumed (false) notification, as the platform sent it;
    // only recorded here, the shell delivers it to the world.
    static void NotifyApplicationPause(bool paused);
    static void Reset();

    // Receives every platform-side call above except SendSwipe, the recogniser's own delivery
    // (a swipe key arrives as its swipe; pointer moves only while the pointer is held; a key
    // pressed through engine/ui/KeyPress.h arrives as the key alone). Empty for none; Reset
    // keeps it.
    // A session recorded this way replays through the same calls.
    using Recorder = std::function<void(const InputRecord&)>;
    static void SetRecorder(Recorder recorder) { recorder_ = std::move(recorder); }
    // A key press as the keyboard mapping (engine/ui/KeyPress.h) receives it.
    static void RecordKey(Key key, bool shift) {
        if (recorder_ && quiet_ == 0)
            recorder_(InputRecord{InputRecord::Kind::Key, {}, key, shift});
    }
    // While one lives, nothing is recorded: what a recorded key does replays from the key.
    struct Unrecorded {
        Unrecorded() { ++quiet_; }
        ~Unrecorded() { --quiet_; }
        Unrecorded(const Unrecorded&) = delete;
        Unrecorded& operator=(const Unrecorded&) = delete;
    };

private:
    static void Record(InputRecord::Kind kind, glm::vec2 value = glm::vec2(0.0f)) {
        if (recorder_ && quiet_ == 0) recorder_(InputRecord{kind, value});
    }

    struct Subscriber {
        int id;
        SwipeHandler handler;
        bool removed = false;
    };
    // Drops the handlers marked removed and adds those subscribed during a delivery.
    static void Compact();
    static inline bool backDown_ = false;
    static inline bool pauseDown_ = false;
    static inline bool pointerDown_ = false;
    static inline bool pointerUp_ = false;
    static inline bool pointerHeld_ = false;
    static inline glm::vec2 pointerPos_{0.0f};
    static inline glm::vec2 pressPos_{0.0f};
    static inline double pressTime_ = 0.0;
    static inline SwipeSettings settings_{};
    static inline std::vector<Subscriber> subscribers_{};
    static inline std::vector<const void*> backOwners_{};
    // Subscribed while a delivery runs; they join the list when it ends.
    static inline std::vector<Subscriber> added_{};
    static inline int delivering_ = 0;
    static inline int nextId_ = 1;
    static inline Recorder recorder_{};
    static inline int quiet_ = 0;
    static inline InputDevice lastDevice_ = InputDevice::Pointer;
};

}  // namespace engine
