// A run without a window: it draws into an offscreen EGL surface (no display server needed; on
// Windows, which has no EGL, into a hidden window), or not at all with --null-renderer. No sound
// device opens; the game controllers start with it, so that tests can drive them.
#pragma once

#include "engine/app/SdlPlatform.h"

namespace engine {

class HeadlessPlatform final : public SdlPlatform {
public:
    explicit HeadlessPlatform(const AppOptions& options) : SdlPlatform(options) {}

private:
    void PrepareSdl() override;
    void ConfigureWindow(Window::Settings& settings) override;
    bool PictureUnseen() const override;
    void SmoothEdgesWithoutMultisampling() override;
    void Started() override;
    bool OpensSoundDevice() const override { return false; }
    void ReportFailure(Failure what, const char* detail) override;
};

}  // namespace engine
