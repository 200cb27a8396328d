/*
 * Settles how many samples per pixel to draw and how many threads a software rasterizer may start.
 * Samples tries an explicit request, then the stored preference, then the driver, and
 * DependsOnDriver is true just when the first two leave it open and the run is seen. Samples'
 * result then feeds LimitSoftwareThreads, which touches the environment only for a count of zero
 * or less.
 */
#include "engine/render/RenderQuality.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "engine/platform/Preferences.h"

namespace engine {

namespace {

// Only `text` is lowered, so `word` must already be lower case: "LLVMpipe" matches "llvmpipe", but
// a capital in `word` would never match.
bool ContainsNoCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) return false;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        bool match = true;
        for (std::size_t k = 0; k < word.size() && match; ++k)
            match = std::tolower(static_cast<unsigned char>(text[i + k])) == word[k];
        if (match) return true;
    }
    return false;
}

}  // namespace

bool RenderQuality::IsSoftware(std::string_view glRenderer) {
    for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "swiftshader"})
        if (ContainsNoCase(glRenderer, name)) return true;
    return false;
}

QualityPreference RenderQuality::Preference() {
    const int value = Preferences::GetInt(kPreferenceKey, 0);
    if (value == static_cast<int>(QualityPreference::Fast)) return QualityPreference::Fast;
    if (value == static_cast<int>(QualityPreference::Smooth)) return QualityPreference::Smooth;
    return QualityPreference::Auto;
}

int RenderQuality::Samples(int requested, QualityPreference preference, bool unseen,
                           bool software) {
    // Zero is a real request: it turns multisampling off even when the preference is Smooth.
    if (requested >= 0) return requested;
    if (preference == QualityPreference::Fast) return 0;
    if (preference == QualityPreference::Smooth) return kGpuSamples;
    if (unseen || software) return 0;
    return kGpuSamples;
}

bool RenderQuality::DependsOnDriver(int requested, QualityPreference preference, bool unseen) {
    return requested < 0 && preference == QualityPreference::Auto && !unseen;
}

const char* RenderQuality::SoftwareThreadsValue(const char* current, int samples) {
    if (current != nullptr || samples > 0) return nullptr;
    // Static storage keeps the returned pointer valid after the call.
    static const std::string value = std::to_string(kSoftwareThreads);
    return value.c_str();
}

void RenderQuality::LimitSoftwareThreads(int samples) {
    if (const char* value = SoftwareThreadsValue(std::getenv(kSoftwareThreadsVariable), samples))
        SDL_setenv(kSoftwareThreadsVariable, value, 0);
}

}  // namespace engine
