// Sharing: the share texts, the capture around the share card, the image file written once per
// capture series, failures that start no share, the pictures-folder rule and the social link.
#include <gtest/gtest.h>
#include <stb_image.h>

#if !defined(_WIN32)
// A size limit (setrlimit) and a run of the binary through a POSIX shell's command line make
// two of the cases here: those tests are for POSIX systems.
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/render/Render.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "services/SharePlatform.h"
#include "tests/TestWorld.h"
#include "ui/ServiceToast.h"
#include "ui/ShareUtils.h"

namespace {

// A backend whose frame is one colour: red while the watched object is shown, grey otherwise.
// It reads the object's state when the frame is drawn, as a real backend would.
struct CardRenderer : engine::Renderer {
    engine::GameObject* card = nullptr;
    bool cardDrawn = false;
    int width = 12, height = 20;
    bool readable = true;
    void Render(engine::World&, int, int) override {
        cardDrawn = card && card->activeInHierarchy();
    }
    engine::RenderStats stats() const override { return {}; }
    bool ReadPixelsRGB(std::vector<std::uint8_t>& rgb, int& w, int& h) override {
        if (!readable) return false;
        w = width;
        h = height;
        rgb.clear();
        for (int i = 0; i < w * h; ++i) {
            rgb.push_back(cardDrawn ? 220 : 90);
            rgb.push_back(cardDrawn ? 30 : 90);
            rgb.push_back(cardDrawn ? 30 : 90);
        }
        return true;
    }
    const char* name() const override { return "card"; }
};

class ShareTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        pictures = dataDir + "/Pictures";
        platform.SetFolder(pictures);
        SharePlatform::Install(&platform);
        engine::GameObject* screen = engine::GameObject::Create("Screen");
        card = engine::GameObject::Create("ShareCard", screen);
        card->SetActive(false);
        renderer.card = card;
        share = screen->AddComponent<ShareUtils>();
        share->screenShotStartEvent.push_back([this] {
            events.push_back("start");
            card->SetActive(true);
        });
        share->screenShotEndEvent.push_back([this] {
            events.push_back("end");
            card->SetActive(false);
        });
    }
    void TearDown() override {
        engine::World::Get().Shutdown();
        SharePlatform::Install(nullptr);
        engine::ScreenCapture::Reset();
        WorldTest::TearDown();
    }
    // One frame as the loop runs it: update, draw, end of frame, captures served.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine::World::Get().BeginFrame(1.0f / 60.0f);
            renderer.Render(engine::World::Get(), renderer.width, renderer.height);
            framesWithCard += renderer.cardDrawn ? 1 : 0;
            engine::World::Get().EndFrame();
            engine::ScreenCapture::ServePending(renderer);
        }
    }
    std::string ImagePath() const { return pictures + "/tessellon3d.png"; }
    // The red channel of the stored image's first pixel, and its size.
    std::array<int, 3> StoredImage() const {
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(ImagePath().c_str(), &w, &h, &n, 3);
        if (!data) return {-1, 0, 0};
        const int red = data[0];
        stbi_image_free(data);
        return {red, w, h};
    }

    RecordingSharePlatform platform;
    CardRenderer renderer;
    engine::GameObject* card = nullptr;
    ShareUtils* share = nullptr;
    std::vector<std::string> events;
    int framesWithCard = 0;
    std::string pictures;
};

TEST_F(ShareTest, ShareTexts) {
    const std::string link = "https://play.google.com/store/apps/details?id=com.quadrelle.game";
    EXPECT_EQ(ShareUtils::ShareText(-1), "Check out Quadrelle at " + link);
    EXPECT_EQ(ShareUtils::ShareText(0), "Check out Quadrelle at " + link);
    EXPECT_EQ(ShareUtils::ShareText(1500),
              "Wow! I scored 1500 points at Quadrelle! Can you beat my score? " + link);
    EXPECT_EQ(share->getExternalAndroidPath(), pictures + "/tessellon3d.png");
}

TEST_F(ShareTest, TheImageIsTheFrameThatShowedTheShareCardAndOnlyThatOne) {
    Frame();
    share->ScreenshotEncodeAndShare(1500);
    EXPECT_EQ(events, (std::vector<std::string>{"start"}));
    Frame(3);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(framesWithCard, 1);
    EXPECT_EQ(StoredImage(), (std::array<int, 3>{220, renderer.width, renderer.height}));
    ASSERT_EQ(platform.sent.size(), 1u);
    EXPECT_EQ(platform.sent[0].first, ImagePath());
    EXPECT_EQ(platform.sent[0].second, ShareUtils::ShareText(1500));
    EXPECT_TRUE(share->HasSavedPng());
    EXPECT_TRUE(share->mScreenImage.empty());  // released once written
    std::string line, detail;
    EXPECT_TRUE(ServiceToastShown(&line, &detail));
    EXPECT_EQ(detail, ImagePath());
}

TEST_F(ShareTest, OneFilePerCaptureSeries) {
    share->ScreenshotEncodeAndShare(10);
    Frame(3);
    const auto first = std::filesystem::last_write_time(ImagePath());
    // Same series: captured again (both events again), the file written first is sent.
    renderer.width = 30;
    share->ScreenshotEncodeAndShare(20);
    Frame(3);
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(std::filesystem::last_write_time(ImagePath()), first);
    EXPECT_EQ(StoredImage()[1], 12);
    ASSERT_EQ(platform.sent.size(), 2u);
    EXPECT_EQ(platform.sent[1].second, ShareUtils::ShareText(20));
    // A new series writes the file anew.
    share->Reset();
    EXPECT_FALSE(share->HasSavedPng());
    share->ScreenshotEncodeAndShare(30);
    Frame(3);
    EXPECT_EQ(StoredImage()[1], 30);
}

// Each failure starts no share, logs one error and tells the player why in a toast.
TEST_F(ShareTest, AFailedCaptureOrWriteStartsNoShareAndSaysWhy) {
    const std::string blocker = dataDir + "/blocker";
    struct Case {
        const char* what;
        bool readable;
        // Puts something in the way of the image file; returns the pictures folder to use.
        std::function<std::string()> block;
        bool sendWorks;
        std::string toast;
        bool saved;
    } cases[] = {
        {"unreadable frame", false, nullptr, true, "IMAGE NOT SAVED: SCREEN NOT CAPTURED", false},
        // A file where the folder should be stops root as well as anyone.
        {"pictures folder is a file", true,
         [&] {
             std::ofstream(pictures) << "a file where the folder should be";
             return pictures;
         },
         true, "IMAGE NOT SAVED: NOT A FOLDER", false},
        {"pictures folder under a file", true,
         [&] {
             std::ofstream(blocker) << "x";
             return blocker + "/Pictures";
         },
#if defined(_WIN32)
         // Windows tells a path through a file as a path not found.
         true, "IMAGE NOT SAVED: NO SUCH FOLDER", false},
#else
         true, "IMAGE NOT SAVED: NOT A FOLDER", false},
#endif
        {"image name taken by a folder", true,
         [&] {
             std::filesystem::create_directories(pictures + "/tessellon3d.png");
             return pictures;
         },
         true, "IMAGE NOT SAVED: A FOLDER HAS ITS NAME", false},
        {"no pictures folder at all", true, [] { return std::string(); }, true,
         "IMAGE NOT SAVED: NO PICTURES FOLDER", false},
        {"platform refuses", true, nullptr, false, "IMAGE SAVED · NOT SHARED", true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(pictures);
        std::filesystem::remove_all(blocker);
        const std::string folder = c.block ? c.block() : pictures;
        platform.SetFolder(folder);
        renderer.readable = c.readable;
        platform.sendWorks = c.sendWorks;
        platform.sent.clear();
        share->Reset();
        int errors = 0;
        engine::SetLogSink([&](engine::LogLevel level, const std::string&) {
            errors += level == engine::LogLevel::Error;
        });
        share->ScreenshotEncodeAndShare(5);
        Frame(3);
        engine::SetLogSink(nullptr);
        EXPECT_TRUE(platform.sent.empty()) << c.what;
        EXPECT_EQ(errors, 1) << c.what;
        EXPECT_EQ(share->sendsMade, 0) << c.what;
        // A file never written is not taken for written.
        EXPECT_EQ(share->HasSavedPng(), c.saved) << c.what;
        std::string line, detail;
        EXPECT_TRUE(ServiceToastShown(&line, &detail)) << c.what;
        EXPECT_EQ(line, c.toast) << c.what;
        if (!folder.empty()) {
            EXPECT_EQ(detail, folder + "/tessellon3d.png") << c.what;
        }
        std::filesystem::remove_all(pictures);
    }
}

#if !defined(_WIN32)
// A write that the system stops part-way (a full disk; here a file size limit, which stops root
// as well) names the reason, and no image file is left behind as if written.
TEST_F(ShareTest, AWriteCutShortSaysSoAndLeavesNoFile) {
    {
        const testing_support::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.set());
        share->ScreenshotEncodeAndShare(5);
        Frame(3);
    }
    std::string line;
    EXPECT_TRUE(ServiceToastShown(&line));
    EXPECT_EQ(line, "IMAGE NOT SAVED: FILE TOO LARGE");
    EXPECT_FALSE(share->HasSavedPng());
    EXPECT_TRUE(platform.sent.empty());
    // Nothing at the image's name, not even the temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(pictures));
}
#endif

TEST(ShareReasons, CommonFailuresHaveShortReasons) {
    EXPECT_EQ(ShareUtils::NotSavedReason(EACCES), "FOLDER NOT WRITABLE");
    EXPECT_EQ(ShareUtils::NotSavedReason(EROFS), "READ-ONLY DISK");
    EXPECT_EQ(ShareUtils::NotSavedReason(ENOSPC), "DISK FULL");
#ifdef EDQUOT
    EXPECT_EQ(ShareUtils::NotSavedReason(EDQUOT), "DISK FULL");
#endif
    EXPECT_EQ(ShareUtils::NotSavedReason(ENOENT), "NO SUCH FOLDER");
    EXPECT_EQ(ShareUtils::NotSavedReason(EBADF), "WRITE FAILED");
}

// The real loop, with frames of four steps: a share asked for in any step of a frame, the last
// one that draws or a catch-up step before it, is captured from a picture of that step (the card
// shown) and sent.
TEST_F(ShareTest, AShareInAnyStepOfAFrameOfSeveralStepsIsCapturedAndSent) {
    auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    const engine::Color grey{0.35f, 0.35f, 0.35f, 1.0f}, red{0.86f, 0.12f, 0.12f, 1.0f};
    camera->clearColor = grey;
    share->screenShotStartEvent.push_back([camera, red] { camera->clearColor = red; });
    share->screenShotEndEvent.push_back([camera, grey] { camera->clearColor = grey; });
    std::vector<std::string> words = {"quadrelle", "--headless", "--null-renderer",
                                      "--frames",  "48",         "--width",
                                      "16",        "--height",   "24"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    engine::App app(static_cast<int>(argv.size()), argv.data());
    app.frameSteps = [] { return engine::App::kMaxCatchUpSteps; };
    // The first, second, third and last step of four frames.
    const std::vector<long long> startAt = {8, 17, 26, 35};
    std::vector<int> reds;
    app.beforeFrame = [&] {
        if (std::find(startAt.begin(), startAt.end(), app.framesRun()) == startAt.end()) return;
        share->Reset();
        share->ScreenshotEncodeAndShare(100);
    };
    app.afterFrame = [&] {
        if (platform.sent.size() > reds.size()) reds.push_back(StoredImage()[0]);
    };
    // The run's end takes the scene down with the component: its counts are read before.
    int started = 0, sent = 0;
    app.onExit = [&] {
        started = share->sharesStarted;
        sent = share->sendsMade;
    };
    ASSERT_EQ(app.Run(), 0);
    EXPECT_EQ(started, 4);
    EXPECT_EQ(sent, 4);
    EXPECT_EQ(reds, (std::vector<int>{219, 219, 219, 219}));
}

TEST_F(ShareTest, LikeAppFallsBackToTheWebPage) {
    share->LikeApp();
    EXPECT_EQ(platform.refused, (std::vector<std::string>{"fb://page/quadrellegame"}));
    EXPECT_EQ(platform.opened,
              (std::vector<std::string>{"https://www.facebook.com/quadrellegame"}));
    platform.opened.clear();
    platform.opens = [](const std::string&) { return true; };
    share->LikeApp();
    EXPECT_EQ(platform.opened, (std::vector<std::string>{"fb://page/quadrellegame"}));
}

TEST(PicturesFolder, EnvironmentThenUserDirsThenHome) {
    struct Case {
        std::map<std::string, std::string> env;
        std::map<std::string, std::string> files;
        std::string expected;
    } cases[] = {
        {{{"HOME", "/home/ann"}, {"XDG_PICTURES_DIR", "/data/pics/"}}, {}, "/data/pics"},
        {{{"HOME", "/home/ann"}},
         {{"/home/ann/.config/user-dirs.dirs",
           "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n"}},
         "/home/ann/Bilder"},
        {{{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/cfg"}},
         {{"/cfg/user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/shots\"\n"}},
         "/srv/shots"},
        // Relative values are not taken.
        {{{"HOME", "/home/ann"}, {"XDG_PICTURES_DIR", "pics"}},
         {{"/home/ann/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"Pictures/x\"\n"}},
         "/home/ann/Pictures"},
        {{{"HOME", "/home/ann"}}, {}, "/home/ann/Pictures"},
    };
    for (const auto& c : cases) {
        const std::string found = FindPicturesFolder(
            [&](const char* name) -> std::optional<std::string> {
                auto it = c.env.find(name);
                if (it == c.env.end()) return std::nullopt;
                return it->second;
            },
            [&](const std::string& path) -> std::optional<std::string> {
                auto it = c.files.find(path);
                if (it == c.files.end()) return std::nullopt;
                return it->second;
            });
        EXPECT_EQ(found, c.expected);
    }
}

}  // namespace

namespace {

#if !defined(_WIN32)
// Share of the fraction of dark pixels (the REPLAY button's fill) in a rectangle of a PNG.
double DarkShare(const std::string& png, int x0, int y0, int x1, int y1, int* w, int* h) {
    int n = 0;
    stbi_uc* p = stbi_load(png.c_str(), w, h, &n, 3);
    if (!p) return -1.0;
    int dark = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) {
            const stbi_uc* c = p + (static_cast<std::size_t>(y) * *w + x) * 3;
            dark += c[0] + c[1] + c[2] < 200 ? 1 : 0;
        }
    stbi_image_free(p);
    return static_cast<double>(dark) / all;
}

// A real game over, drawn by the GL backend: SHARE leaves a picture of the whole window that
// shows the share card where the controls were, while the screen itself keeps its controls.
TEST(ShareRun, TheSharedPictureIsTheWindowWithTheShareCard) {
    const std::string dir = testing_support::MakeTempDir("share-run");
    const std::string script = dir + "/taps.txt";
    // The countdown ends at 20 s; a tap skips the wait; then SHARE (window pixels at 450 x 800).
    std::ofstream(script) << "21.5 tap\n22.5 tap 161 548\n";
    const std::string command = std::string("SDL_AUDIODRIVER=dummy '") + QUADRELLE_BINARY +
                                "' --headless --mode time-trial --seconds 23.5 --seed 3 --width "
                                "450 --height 800 --script '" +
                                script + "' --data-dir '" + dir + "/data' --pictures-dir '" + dir +
                                "/pics' --screenshot '" + dir + "/last.png' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int w = 0, h = 0;
    // Where REPLAY sits: dark on the screen, the card's white with one line of text when shared.
    const double shared = DarkShare(dir + "/pics/tessellon3d.png", 117, 463, 333, 496, &w, &h);
    EXPECT_EQ(w, 450);
    EXPECT_EQ(h, 800);
    EXPECT_LT(shared, 0.3);
    EXPECT_GT(DarkShare(dir + "/last.png", 117, 463, 333, 496, &w, &h), 0.9);
    std::filesystem::remove_all(dir);
}
#endif

}  // namespace

namespace {

// The desktop's platform claims nothing it did not do: without a display there is no clipboard,
// and an app link has nothing to open it.
TEST(DesktopSharePlatform, ReportsWhatItCouldNotDo) {
    DesktopSharePlatform desktop("/tmp");
    std::string why;
    EXPECT_FALSE(desktop.SendImage("/tmp/tessellon3d.png", "text", &why));
    EXPECT_NE(why.find("clipboard"), std::string::npos) << why;
    why.clear();
    EXPECT_FALSE(desktop.OpenURL("fb://page/quadrellegame", &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(desktop.ImageFolder(), "/tmp");
}

}  // namespace
