// Game controllers through SDL. Every pad SDL knows as a game controller is opened, also when it
// is plugged in while the game runs, and closed when it is unplugged; several may be connected
// and the one used last is the active pad. What a pad does:
//   d-pad and left stick  the four directions (a stick move counts once, until the stick comes
//                         back near the centre)
//   A                     press          B      back          Start   pause
// The shell turns these into the game's input (GamepadAction); the mapping of an action to
// swipes or menu moves lives there, not here.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

namespace engine {

enum class GamepadAction { Up, Down, Left, Right, Press, Back, Pause };

// The left stick's direction latch: a direction fires when the stick leaves the centre far
// enough, and nothing more fires until it has come back inside the release radius.
class StickLatch {
public:
    // Axis values as SDL reports them (-32768..32767, y downward).
    static constexpr int kFire = 20000;
    static constexpr int kRelease = 10000;

    // The new direction, if this position fires one.
    std::optional<GamepadAction> Update(int x, int y);
    // One axis moved (the other keeps its last value), as SDL reports axis events.
    std::optional<GamepadAction> UpdateX(int x) { return Update(x, y_); }
    std::optional<GamepadAction> UpdateY(int y) { return Update(x_, y); }
    bool armed() const { return armed_; }

private:
    int x_ = 0;
    int y_ = 0;
    bool armed_ = true;
};

class Gamepads {
public:
    // Starts SDL's game-controller subsystem (pads already connected arrive as added events).
    // False, with a log line, when there is none; the game then plays without pads.
    static bool Init();
    static void Shutdown();

    // Handles one SDL event: plugging, unplugging, buttons and the left stick. Returns the
    // action the event stands for, if any; a pad that acts becomes the active one.
    static std::optional<GamepadAction> HandleEvent(const SDL_Event& e);

    // Open pads, and the instance id of the active one (-1 when none is connected).
    static int count();
    static SDL_JoystickID active();

private:
    struct Pad {
        SDL_JoystickID id = -1;
        SDL_GameController* controller = nullptr;
        StickLatch stick;
    };
    static Pad* Find(SDL_JoystickID id);
    static void Use(SDL_JoystickID id);

    static inline std::vector<Pad> pads_{};
    // Instance ids, the one used most recently last.
    static inline std::vector<SDL_JoystickID> recent_{};
    static inline bool started_ = false;
};

}  // namespace engine
