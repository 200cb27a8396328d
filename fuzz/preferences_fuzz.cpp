// libFuzzer entry for the preferences file's parser. Any text must be read or refused without a
// memory fault or undefined behaviour; a refusal must name a line of the text; and what is read
// must survive writing it out and reading it again, key for key and value for value. A broken
// promise aborts, which the fuzzer reports as a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int badLine = 0;
    const auto values = engine::Preferences::Parse(text, &badLine);
    if (!values) {
        const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (badLine < 1 || badLine > lines) std::abort();
        return 0;
    }
    const std::string written = engine::Preferences::Format(*values);
    const auto again = engine::Preferences::Parse(written);
    if (!again || *again != *values) std::abort();
    if (engine::Preferences::Format(*again) != written) std::abort();
    return 0;
}
