// The input-script fuzzer links the script's file and the key names, which beside parsing also
// deliver events to the engine's input, world and UI navigation. The fuzzer only parses, so it
// links these stand-ins instead of the engine: each one aborts, and a parse that reached one
// would be reported as a finding.
#include <cstdlib>

#include "engine/Input.h"
#include "engine/UINavigation.h"
#include "engine/World.h"

namespace engine {

World& World::Get() { std::abort(); }
void World::ApplicationPause(bool) { std::abort(); }
void Input::PressBack() { std::abort(); }
void Input::PointerPressed(glm::vec2, double) { std::abort(); }
void Input::PointerReleased(glm::vec2, double) { std::abort(); }
void Input::PressSwipeKey(SwipeKey) { std::abort(); }
void Input::SendSwipe(glm::vec2) { std::abort(); }
void UINavigation::Navigate(NavAction) { std::abort(); }

}  // namespace engine
