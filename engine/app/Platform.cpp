#include "engine/app/Platform.h"

#include "engine/app/CommandLine.h"
#include "engine/app/DesktopPlatform.h"
#include "engine/app/HeadlessPlatform.h"

namespace engine {

std::unique_ptr<Platform> CreatePlatform(const AppOptions& options) {
    if (options.headless) return std::make_unique<HeadlessPlatform>(options);
    return std::make_unique<DesktopPlatform>(options);
}

}  // namespace engine
