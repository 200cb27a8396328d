/*
 * Turns SDL controller events into GamepadAction values while tracking which pads are open and in
 * what order they were used. Init comes first, HandleEvent then opens pads as they are added and
 * closes them as they go, and Shutdown closes what is left. Pads are matched by instance id, and
 * button or stick events from a pad that is not open are ignored.
 */
#include "engine/platform/Gamepad.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {

// From the centre, (21000, 5000) fires Right and disarms; (12000, 0) then does nothing, (9000, 0)
// rearms without firing, and the next push past kFire fires again. The position is stored even
// while disarmed, so UpdateX and UpdateY pair a new value with the other axis's latest one.
std::optional<GamepadAction> StickLatch::Update(int x, int y) {
    x_ = x;
    y_ = y;
    const int ax = std::abs(x_), ay = std::abs(y_);
    if (!armed_) {
        // Both axes must be inside the limit: (9000, 9000) rearms, (10000, 0) does not.
        if (ax < kRelease && ay < kRelease) armed_ = true;
        return std::nullopt;
    }
    if (std::max(ax, ay) < kFire) return std::nullopt;
    armed_ = false;
    // The axis pushed further decides; SDL's y axis points down.
    if (ax >= ay) return x_ < 0 ? GamepadAction::Left : GamepadAction::Right;
    // Reached only when y is strictly further out; a tie goes to the x axis.
    return y_ < 0 ? GamepadAction::Up : GamepadAction::Down;
}

bool Gamepads::Init() {
    // SDL counts subsystem starts, and Shutdown quits just once, so a repeated Init must not start
    // it again.
    if (started_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        QLOG_INFO("no game controllers (%s)", SDL_GetError());
        return false;
    }
    started_ = true;
    return true;
}

void Gamepads::Shutdown() {
    // Controllers are closed before their subsystem quits.
    for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
    pads_.clear();
    recent_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

int Gamepads::count() {
    return static_cast<int>(pads_.size());
}

SDL_JoystickID Gamepads::active() {
    return recent_.empty() ? -1 : recent_.back();
}

// The pointer leads into pads_, so it holds only until a pad is added or removed.
Gamepads::Pad* Gamepads::Find(SDL_JoystickID id) {
    for (Pad& pad : pads_)
        if (pad.id == id) return &pad;
    return nullptr;
}

void Gamepads::Use(SDL_JoystickID id) {
    // Erasing first keeps each id in the list once, with the active pad at the back.
    std::erase(recent_, id);
    recent_.push_back(id);
}

std::optional<GamepadAction> Gamepads::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is a device index here; pads present at start arrive this way too.
            SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which);
            if (!controller) {
                QLOG_WARN("game controller %d could not be opened: %s", e.cdevice.which,
                          SDL_GetError());
                return std::nullopt;
            }
            const SDL_JoystickID id =
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            // SDL counts opens of one device, so closing here drops the extra open and leaves the
            // stored controller usable.
            if (Find(id)) {
                SDL_GameControllerClose(controller);  // opened once already
                return std::nullopt;
            }
            pads_.push_back({id, controller, {}});
            // A new pad counts as used: plugging it in is how a player picks it up.
            Use(id);
            QLOG_INFO("game controller connected: %s", SDL_GameControllerName(controller));
            return std::nullopt;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            // Here `which` is an instance id, unlike in the added event.
            const SDL_JoystickID id = e.cdevice.which;
            Pad* pad = Find(id);
            if (!pad) return std::nullopt;
            SDL_GameControllerClose(pad->controller);
            // pad dangles after this erase, so the steps below use the copied id.
            std::erase_if(pads_, [id](const Pad& p) { return p.id == id; });
            // If this was the active pad, the one used before it becomes active again.
            std::erase(recent_, id);
            QLOG_INFO("game controller disconnected");
            return std::nullopt;
        }
        case SDL_CONTROLLERBUTTONDOWN: {
            if (!Find(e.cbutton.which)) return std::nullopt;
            // A button without an action still makes its pad the active one.
            Use(e.cbutton.which);
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_UP:
                    return GamepadAction::Up;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                    return GamepadAction::Down;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                    return GamepadAction::Left;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                    return GamepadAction::Right;
                case SDL_CONTROLLER_BUTTON_A:
                    return GamepadAction::Press;
                case SDL_CONTROLLER_BUTTON_B:
                    return GamepadAction::Back;
                case SDL_CONTROLLER_BUTTON_START:
                    return GamepadAction::Pause;
                default:
                    return std::nullopt;
            }
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad* pad = Find(e.caxis.which);
            if (!pad) return std::nullopt;
            if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX &&
                e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)
                return std::nullopt;
            // The event's own value: the pad's current state may already be further on.
            const std::optional<GamepadAction> fired = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX
                                                           ? pad->stick.UpdateX(e.caxis.value)
                                                           : pad->stick.UpdateY(e.caxis.value);
            // Only a fired direction counts as use, so small stick drift does not take over from
            // another pad.
            if (fired) Use(pad->id);
            return fired;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace engine
