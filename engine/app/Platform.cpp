/*
 * Picks the platform: a headless request wins in every build, otherwise the browser build gets the
 * page and the other builds get the desktop window.
 */
#include "engine/app/Platform.h"

#include "engine/app/CommandLine.h"
#include "engine/app/DesktopPlatform.h"
#include "engine/app/HeadlessPlatform.h"
#include "engine/app/WebPlatform.h"

namespace engine {

std::unique_ptr<Platform> CreatePlatform(const AppOptions& options) {
    if (options.headless) return std::make_unique<HeadlessPlatform>(options);
#if defined(__EMSCRIPTEN__)
    return std::make_unique<WebPlatform>(options);
#else
    return std::make_unique<DesktopPlatform>(options);
#endif
}

}  // namespace engine
