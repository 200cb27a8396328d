#include "engine/app/App.h"

#include <chrono>
#include <system_error>

#include "engine/app/Platform.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/FileUtil.h"
#include "engine/ui/Font.h"

namespace engine {

namespace {

App* gCurrent = nullptr;

}  // namespace

App::App(int argc, char** argv)
    : line_(ParseCommandLine(argc, argv)),
      platform_(CreatePlatform(line_.options)),
      loop_(line_.options, *this) {
    gCurrent = this;
    if (!line_.error.empty()) QLOG_ERROR("%s", line_.error.c_str());
    // A seed from the clock keeps to 53 bits, so that it reads back exactly from a JSON number.
    seed_ = line_.options.seed
                ? *line_.options.seed
                : static_cast<std::uint64_t>(
                      std::chrono::high_resolution_clock::now().time_since_epoch().count()) &
                      ((std::uint64_t{1} << 53) - 1);
}

App::~App() {
    platform_->Stop();
    if (gCurrent == this) gCurrent = nullptr;
}

App* App::current() {
    return gCurrent;
}

std::optional<std::string> App::ExtraValue(std::string_view name) const {
    return OptionValue(line_.extra, name);
}

bool App::HasExtra(std::string_view name) const {
    return HasOption(line_.extra, name);
}

Renderer* App::renderer() const {
    return platform_->renderer();
}

void App::DrawableSize(int& width, int& height) const {
    platform_->DrawableSize(width, height);
}

bool App::SetFullscreen(bool fullscreen) {
    return platform_->SetFullscreen(fullscreen);
}

bool App::fullscreen() const {
    return platform_->fullscreen();
}

bool App::FindAssets() {
    const std::vector<std::string> candidates =
        platform_->AssetFolderCandidates(line_.options.assets);
    const std::optional<std::string> folder = Resources::FindAssetFolder(candidates);
    if (!folder) {
        std::string looked;
        for (const std::string& c : candidates) looked += (looked.empty() ? "" : ", ") + c;
        QLOG_ERROR("no game assets (a folder holding fonts/) in %s; --assets DIR names the folder",
                   looked.c_str());
        return false;
    }
    Resources::SetAssetRoot(*folder);
    return true;
}

int App::Start() {
    const AppOptions& options = line_.options;
    if (!line_.error.empty()) return 2;
    if (!options.dataDir.empty()) DataPath::SetPersistentDataPath(options.dataDir);
    Random::InitState(seed_);
    if (!FindAssets()) return 2;
    // Without a font that passes its check no text could draw: refuse, as without assets (the
    // check logged the one line saying why).
    if (!Font::ShippedFiles().error.empty()) return 2;
    if (!options.seed) {
        // An unseeded run says which seed it picked, so that it can be replayed.
        QLOG_INFO("random seed %llu (replay with --seed %llu)",
                  static_cast<unsigned long long>(seed_), static_cast<unsigned long long>(seed_));
    }
#if !defined(__EMSCRIPTEN__)
    // A page has no thread to spare: there the fonts load at the first frame.
    if (!options.nullRenderer) {
        // Text is drawn from the first frame: the fonts load on a worker while SDL and the
        // window start (Font::Get waits for a load still under way).
        try {
            fontsLoading_ = std::async(std::launch::async, [] {
                Font::Get(false);
                Font::Get(true);
            });
        } catch (const std::system_error&) {
            // No thread to spare: they load at the first frame.
        }
    }
#endif
    if (!platform_->Start()) {
        if (fontsLoading_.valid()) fontsLoading_.wait();
        platform_->Stop();
        return 1;
    }
    loop_.Begin(*platform_);
    return 0;
}

bool App::RunFrame() {
    return loop_.Step();
}

int App::Finish() {
    loop_.End();
    platform_->Stop();
    if (fontsLoading_.valid()) fontsLoading_.wait();
    return loop_.screenshotFailed() ? 1 : 0;
}

int App::Run() {
    if (const int code = Start(); code != 0) return code;
    while (RunFrame()) loop_.Pace();
    return Finish();
}

}  // namespace engine
