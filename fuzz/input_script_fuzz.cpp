// libFuzzer entry for the input-script parser of the headless runs. Any text must be read or
// refused without a memory fault or undefined behaviour. A refusal must say why in a short line
// of printable characters only, since it goes to a terminal; what is read must be in time order,
// with finite, non-negative times and finite swipe deltas and tap points. A broken promise
// aborts, which the fuzzer reports as a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "headless/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = InputScript::Parse(text, &error);
    if (!script) {
        if (error.empty() || error.size() > 400) std::abort();
        for (const unsigned char c : error)
            if (c < 0x20 || c >= 0x7f) std::abort();
        return 0;
    }
    double last = 0.0;
    for (const ScriptEvent& e : script->events()) {
        if (!std::isfinite(e.time) || e.time < last) std::abort();
        last = e.time;
        if (!std::isfinite(e.delta.x) || !std::isfinite(e.delta.y)) std::abort();
        if (e.point && (!std::isfinite(e.point->x) || !std::isfinite(e.point->y))) std::abort();
    }
    return 0;
}
