// libFuzzer entry for the preferences file's parser. Any text must be read without a memory fault
// or undefined behaviour; every line it skips must be a line of the text, named once, in order;
// and what is read must survive writing it out and reading it again, key for key and value for
// value, with nothing skipped. A broken promise aborts, which the fuzzer reports as a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<int> badLines;
    const auto values = engine::Preferences::Parse(text, &badLines);
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (std::size_t i = 0; i < badLines.size(); ++i) {
        if (badLines[i] < 1 || badLines[i] > lines) std::abort();
        if (i > 0 && badLines[i] <= badLines[i - 1]) std::abort();
    }
    const std::string written = engine::Preferences::Format(values);
    std::vector<int> badAgain;
    const auto again = engine::Preferences::Parse(written, &badAgain);
    if (!badAgain.empty() || again != values) std::abort();
    if (engine::Preferences::Format(again) != written) std::abort();
    return 0;
}
