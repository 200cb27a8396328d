// The UI without a GPU: layout for different window shapes, button presses through the input
// pass, animator clips, text measuring, and the app shell's command line.
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/app/App.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/DistanceField.h"
#include "engine/ui/Font.h"
#include "engine/ui/UISystem.h"
#include "headless/GameRun.h"

namespace {

using engine::GameObject;
using engine::UIRect;

UIRect* MakeRect(GameObject* parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                 glm::vec2 position, glm::vec2 size) {
    GameObject* object = GameObject::Create("rect", parent);
    auto* rect = object->AddComponent<UIRect>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->pivot = pivot;
    rect->anchoredPosition = position;
    rect->size = size;
    return rect;
}

void ExpectRect(const UIRect& rect, glm::vec2 min, glm::vec2 size) {
    EXPECT_NEAR(rect.screenMin.x, min.x, 1e-3f);
    EXPECT_NEAR(rect.screenMin.y, min.y, 1e-3f);
    EXPECT_NEAR(rect.screenSize.x, size.x, 1e-3f);
    EXPECT_NEAR(rect.screenSize.y, size.y, 1e-3f);
}

using UITest = testing_support::WorldTest;

// Anchored rects keep their reference-pixel offsets from their corner, scaled by
// min(w / 540, h / 960), whatever the window's shape; stretched ones follow the window.
TEST_F(UITest, AnchorsHoldInPortraitAndLandscapeWindows) {
    struct Shape {
        int w, h;
        float k;
    };
    for (const Shape& shape :
         {Shape{540, 960, 1.0f}, Shape{1920, 1080, 1.125f}, Shape{1080, 2400, 2.0f}}) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        engine::World::Get().Shutdown();
        const float W = static_cast<float>(shape.w), H = static_cast<float>(shape.h), k = shape.k;
        UIRect* topLeft = MakeRect(nullptr, {0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 50});
        UIRect* bottomRight = MakeRect(nullptr, {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 40});
        UIRect* inset = MakeRect(nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40});
        UIRect* topBand = MakeRect(nullptr, {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {0, 60});
        // A child centred in the band, and one in the top-left rect's right half.
        UIRect* inBand = MakeRect(topBand->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                  {0, 0}, {30, 30});
        UIRect* half =
            MakeRect(topLeft->gameObject(), {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        engine::UISystem::Layout(shape.w, shape.h);

        EXPECT_FLOAT_EQ(engine::UISystem::ScaleFactor(shape.w, shape.h), k);
        ExpectRect(*topLeft, {20 * k, 30 * k}, {200 * k, 50 * k});
        ExpectRect(*bottomRight, {W - 110 * k, H - 50 * k}, {100 * k, 40 * k});
        ExpectRect(*inset, {20 * k, 20 * k}, {W - 40 * k, H - 40 * k});
        ExpectRect(*topBand, {0, 5 * k}, {W, 60 * k});
        ExpectRect(*inBand, {0.5f * W - 15 * k, 35 * k - 15 * k}, {30 * k, 30 * k});
        ExpectRect(*half, {120 * k, 30 * k}, {100 * k, 50 * k});
    }
}

// A rect's scale grows it and its children about its pivot; alpha multiplies down the chain.
TEST_F(UITest, ScaleAndAlphaApplyToChildren) {
    UIRect* parent =
        MakeRect(nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    parent->scale = {2.0f, 2.0f};
    parent->alpha = 0.5f;
    UIRect* child = MakeRect(parent->gameObject(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {20, 20});
    child->alpha = 0.5f;
    child->gameObject()->AddComponent<engine::UIImage>();
    engine::UISystem::Layout(540, 960);
    ExpectRect(*parent, {170, 380}, {200, 200});
    // The child's bottom-left corner sits 10 reference pixels in, doubled.
    ExpectRect(*child, {190, 520}, {40, 40});
    EXPECT_FLOAT_EQ(child->pixelScale, 2.0f);
    ASSERT_EQ(engine::UISystem::drawList().size(), 1u);
    EXPECT_FLOAT_EQ(engine::UISystem::drawList()[0].alpha, 0.25f);

    // Switched-off branches neither draw nor take space in the draw list.
    parent->gameObject()->SetActive(false);
    engine::UISystem::Layout(540, 960);
    EXPECT_TRUE(engine::UISystem::drawList().empty());
}

class ButtonTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        engine::UISystem::Reset();
        UIRect* rect =
            MakeRect(nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
        rect->gameObject()->AddComponent<engine::UIImage>();
        button = rect->gameObject()->AddComponent<engine::UIButton>();
        button->onClick = [this] { ++clicks; };
        button->onPointerDown = [this] { ++downs; };
        engine::UISystem::Layout(540, 960);
    }
    // One press and release, each in a frame of its own.
    void Tap(glm::vec2 down, glm::vec2 up) {
        engine::Input::BeginEvents();
        engine::Input::PointerPressed(down, 1.0);
        engine::UISystem::HandleInput();
        engine::Input::BeginEvents();
        engine::Input::PointerReleased(up, 1.1);
        engine::UISystem::HandleInput();
    }
    UIRect* Cover(glm::vec2 size) {
        UIRect* cover = MakeRect(nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
        cover->gameObject()->AddComponent<engine::UIImage>();
        return cover;
    }

    engine::UIButton* button = nullptr;
    int clicks = 0;
    int downs = 0;
    const glm::vec2 inside{270, 480};
    const glm::vec2 outside{270, 600};
};

TEST_F(ButtonTest, ClickNeedsPressAndReleaseInside) {
    Tap(inside, inside);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
    Tap(inside, outside);
    Tap(outside, inside);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 2);
    // A press and release in the same frame (a scripted tap) counts too.
    engine::Input::BeginEvents();
    engine::Input::PointerPressed(inside, 2.0);
    engine::Input::PointerReleased(inside, 2.05);
    engine::UISystem::HandleInput();
    EXPECT_EQ(clicks, 2);
    button->interactable = false;
    Tap(inside, inside);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, PanelsAboveBlockUnlessInvisibleOrTransparentToThePointer) {
    UIRect* cover = Cover({540, 960});
    Tap(inside, inside);
    EXPECT_EQ(clicks, 0);
    cover->gameObject()->GetComponent<engine::UIImage>()->raycastTarget = false;
    Tap(inside, inside);
    EXPECT_EQ(clicks, 1);
    cover->gameObject()->GetComponent<engine::UIImage>()->raycastTarget = true;
    cover->alpha = 0.0f;
    Tap(inside, inside);
    EXPECT_EQ(clicks, 2);
    // Drawn below (lower order), it no longer covers the button.
    cover->alpha = 1.0f;
    cover->order = -1;
    Tap(inside, inside);
    EXPECT_EQ(clicks, 3);
}

TEST_F(ButtonTest, AnIconOnTheButtonPressesIt) {
    UIRect* icon =
        MakeRect(button->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40});
    icon->gameObject()->AddComponent<engine::UIImage>();
    Tap(inside, inside);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ObjectsMadeOrDestroyedSinceTheLastDrawAreSeen) {
    // The button moves away and a new object is made between frames; the press follows the
    // state of now, not of the last drawn frame.
    button->gameObject()->GetComponent<UIRect>()->anchoredPosition = {0, 300};
    Tap(inside, inside);
    EXPECT_EQ(clicks, 0);
    Tap({270, 180}, {270, 180});
    EXPECT_EQ(clicks, 1);
    GameObject::Destroy(button->gameObject());
    testing_support::StepFrames(1);
    Tap({270, 180}, {270, 180});
    EXPECT_EQ(clicks, 1);
}

// ---------------------------------------------------------------------------------------------

TEST_F(UITest, AnimatorPlaysClipsFromTheirBaseAndEndsOnce) {
    UIRect* rect = MakeRect(nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {50, 50});
    auto* animator = rect->gameObject()->AddComponent<engine::Animator>();
    int ends = 0;
    animator->AddClip({"enter",
                       {{0.0f, {0, -100}, {0.5f, 0.5f}, 0.0f}, {0.5f, {0, 0}, {1, 1}, 1.0f}},
                       false,
                       [&] { ++ends; }});
    animator->AddClip(
        {"pulse", {{0.0f, {0, 0}, {1, 1}, 1.0f}, {1.0f, {0, 0}, {2, 2}, 1.0f}}, true, nullptr});
    testing_support::StepFrames(1, 0.0f);

    animator->SetTrigger("enter");
    // The first key shows at once.
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(10, -80));
    EXPECT_FLOAT_EQ(rect->alpha, 0.0f);
    testing_support::StepFrames(1, 0.25f);
    EXPECT_NEAR(rect->anchoredPosition.y, -30.0f, 1e-4f);
    EXPECT_NEAR(rect->scale.x, 0.75f, 1e-5f);
    EXPECT_NEAR(rect->alpha, 0.5f, 1e-5f);
    testing_support::StepFrames(3, 0.25f);
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(10, 20));
    EXPECT_FLOAT_EQ(rect->alpha, 1.0f);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(animator->playing());

    animator->SetTrigger("pulse");
    testing_support::StepFrames(5, 0.25f);  // 1.25 s into a 1 s loop
    EXPECT_NEAR(rect->scale.x, 1.25f, 1e-4f);
    EXPECT_TRUE(animator->playing());
    EXPECT_EQ(animator->current(), "pulse");

    animator->SetTrigger("no such clip");
    EXPECT_EQ(animator->current(), "pulse");
    EXPECT_EQ(ends, 1);
}

// ---------------------------------------------------------------------------------------------

TEST(FontTest, MeasuresLinesAtAnySize) {
    const engine::Font& bold = engine::Font::Get(true);
    const engine::Font& regular = engine::Font::Get(false);
    ASSERT_TRUE(bold.loaded());
    ASSERT_TRUE(regular.loaded());
    EXPECT_EQ(bold.MeasureWidth("", 32), 0.0f);
    const float score = bold.MeasureWidth("SCORE", 32);
    EXPECT_GT(score, 60.0f);
    EXPECT_LT(score, 200.0f);
    EXPECT_NEAR(bold.MeasureWidth("SCORE", 64), 2 * score, 1e-3f);
    EXPECT_GT(bold.MeasureWidth("WWW", 32), bold.MeasureWidth("iii", 32));
    EXPECT_FLOAT_EQ(bold.MeasureWidth("ab\nSCORE\nc", 32), score);
    EXPECT_NE(bold.MeasureWidth("SCORE", 32), regular.MeasureWidth("SCORE", 32));

    engine::UIText text;
    text.text = "SCORE";
    text.fontSize = 32;
    EXPECT_FLOAT_EQ(text.PreferredWidth(), score);

    // Glyphs missing from the atlas draw as '?'.
    EXPECT_EQ(bold.Find(0x4E00).codepoint, static_cast<std::uint32_t>('?'));
    EXPECT_EQ(bold.Find(0xE9).codepoint, 0xE9u);
}

// The baked atlas is kept in the data folder and read back on the next start; a cache that does
// not belong to the font file or the baker, or is damaged, is baked anew and rewritten.
class FontCacheTest : public testing_support::WorldTest {
protected:
    // A copy of the asset font in the test's own folder, where no shipped bake lies beside it
    // unless the test writes one.
    std::string FontFile(const char* name) const {
        const std::filesystem::path folder = std::filesystem::path(dataDir) / "fonts";
        std::filesystem::create_directories(folder);
        const std::filesystem::path copy = folder / name;
        if (!std::filesystem::exists(copy))
            std::filesystem::copy_file(engine::Resources::assetRoot() + "/fonts/" + name, copy);
        return copy.string();
    }
    static void ExpectSameFont(const engine::Font& a, const engine::Font& b) {
        ASSERT_TRUE(a.loaded());
        ASSERT_TRUE(b.loaded());
        EXPECT_EQ(a.atlasWidth(), b.atlasWidth());
        EXPECT_EQ(a.atlasHeight(), b.atlasHeight());
        EXPECT_TRUE(a.atlas() == b.atlas());
        EXPECT_FLOAT_EQ(a.MeasureWidth("AVATAR Wo 1234", 40), b.MeasureWidth("AVATAR Wo 1234", 40));
        EXPECT_FLOAT_EQ(a.LineHeight(40), b.LineHeight(40));
        for (std::uint32_t cp : {0x41u, 0x67u, 0x3Fu, 0xE9u, 0x2026u}) {
            const engine::Font::Glyph& ga = a.Find(cp);
            const engine::Font::Glyph& gb = b.Find(cp);
            EXPECT_EQ(ga.codepoint, gb.codepoint);
            EXPECT_EQ(ga.atlasX, gb.atlasX);
            EXPECT_EQ(ga.atlasY, gb.atlasY);
            EXPECT_EQ(ga.width, gb.width);
            EXPECT_FLOAT_EQ(ga.advance, gb.advance);
        }
        EXPECT_FLOAT_EQ(a.Kerning('A', 'V'), b.Kerning('A', 'V'));
    }
};

TEST_F(FontCacheTest, SecondLoadReadsTheBakeBack) {
    const std::string file = FontFile("Quicksand-Bold.ttf");
    const auto baked = engine::Font::Load(file);
    EXPECT_FALSE(baked->fromCache());
    EXPECT_TRUE(std::filesystem::exists(engine::Font::CachePath(file)));
    const auto cached = engine::Font::Load(file);
    EXPECT_TRUE(cached->fromCache());
    ExpectSameFont(*baked, *cached);
}

// The build's bake beside the font file is read before the data folder's cache, which then is
// not written; one that does not check out is passed over for the cache or a bake.
TEST_F(FontCacheTest, AShippedBakeIsReadFirstAndABadOneIsPassedOver) {
    const std::string file = FontFile("Quicksand-Bold.ttf");
    const std::string cache = engine::Font::CachePath(file);
    const std::string shipped = engine::Font::ShippedBakePath(file);
    EXPECT_EQ(std::filesystem::path(shipped).filename(), "Quicksand-Bold.atlas");
    const auto reference = engine::Font::Load(file);
    ASSERT_FALSE(reference->fromCache());
    std::filesystem::remove(cache);

    ASSERT_TRUE(engine::Font::WriteBake(file, shipped));
    const auto fromShipped = engine::Font::Load(file);
    EXPECT_TRUE(fromShipped->fromCache());
    EXPECT_FALSE(std::filesystem::exists(cache));
    ExpectSameFont(*reference, *fromShipped);

    {
        // One byte of the atlas flipped.
        std::fstream bake(shipped, std::ios::binary | std::ios::in | std::ios::out);
        bake.seekg(-300, std::ios::end);
        const char byte = static_cast<char>(bake.get() ^ 0x40);
        bake.seekp(-300, std::ios::end);
        bake.put(byte);
    }
    const auto rebaked = engine::Font::Load(file);
    EXPECT_FALSE(rebaked->fromCache());
    ExpectSameFont(*reference, *rebaked);
    EXPECT_TRUE(std::filesystem::exists(cache));
    EXPECT_TRUE(engine::Font::Load(file)->fromCache());

    EXPECT_FALSE(engine::Font::WriteBake(dataDir + "/missing.ttf", dataDir + "/missing.atlas"));
    EXPECT_FALSE(engine::Font::WriteBake(file, dataDir + "/no-such-folder/x.atlas"));
}

// The atlas is dropped once uploaded; a later upload (a new renderer) gets it back whole, from
// the cache or, with the cache gone, by baking again.
TEST_F(FontCacheTest, AReleasedAtlasComesBackForTheNextUpload) {
    const std::string file = FontFile("Quicksand-Bold.ttf");
    const auto reference = engine::Font::Load(file);
    const auto font = engine::Font::Load(file);
    for (bool dropCache : {false, true}) {
        font->ReleaseAtlas();
        EXPECT_TRUE(font->atlas().empty());
        if (dropCache) std::filesystem::remove(engine::Font::CachePath(file));
        ASSERT_TRUE(font->EnsureAtlas()) << "cache dropped " << dropCache;
        ExpectSameFont(*reference, *font);
    }
}

TEST_F(FontCacheTest, ForeignOrDamagedCachesAreBakedAgain) {
    const std::string file = FontFile("Quicksand-Regular.ttf");
    const std::string cache = engine::Font::CachePath(file);
    const auto reference = engine::Font::Load(file);
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string good = bytesOf(cache);
    ASSERT_GT(good.size(), 100u);
    // The bold font's cache stands in for one made from another file.
    engine::Font::Load(FontFile("Quicksand-Bold.ttf"));
    const std::string other = bytesOf(engine::Font::CachePath(FontFile("Quicksand-Bold.ttf")));

    struct Case {
        const char* name;
        std::function<std::string(std::string)> damage;
    };
    const Case cases[] = {
        {"another font file", [&](std::string) { return other; }},
        {"empty", [](std::string) { return std::string(); }},
        {"cut short", [](std::string b) { return b.substr(0, b.size() / 2); }},
        {"a byte of the atlas flipped",
         [](std::string b) {
             b[b.size() - 300] ^= 0x40;
             return b;
         }},
        {"another baker",
         [](std::string b) {
             b[8] ^= 0x01;
             return b;
         }},
        {"not a cache", [](std::string b) { return std::string(b.size(), 'x'); }},
    };
    for (const Case& c : cases) {
        {
            std::ofstream out(cache, std::ios::binary | std::ios::trunc);
            const std::string damaged = c.damage(good);
            out.write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
        }
        const auto font = engine::Font::Load(file);
        EXPECT_FALSE(font->fromCache()) << c.name;
        ExpectSameFont(*reference, *font);
        EXPECT_EQ(bytesOf(cache), good) << c.name << ": the cache is not rewritten";
    }
}

// A filled 8 x 8 block and one half-covered pixel on a 20 x 20 field: the value is the edge value
// plus the scale times the distance to the nearest pixel of the other side (inside positive), and
// stops at 0 and 255.
TEST(FontTest, CoverageBecomesSignedDistance) {
    constexpr int kSide = 20, kOnEdge = 128;
    constexpr float kScale = 16.0f;
    std::vector<std::uint8_t> pixels(kSide * kSide, 0);
    for (int y = 6; y < 14; ++y)
        for (int x = 6; x < 14; ++x) pixels[y * kSide + x] = 255;
    pixels[18 * kSide + 18] = 128;
    engine::CoverageToDistance(pixels, kSide, kSide, kOnEdge, kScale);
    struct Case {
        int x, y, value;
    };
    for (const Case& c : {Case{10, 10, 128 + 4 * 16}, Case{6, 10, 128 + 16}, Case{5, 10, 128 - 16},
                          Case{2, 10, 128 - 4 * 16}, Case{18, 18, 128}, Case{0, 0, 0}}) {
        EXPECT_EQ(pixels[c.y * kSide + c.x], c.value) << c.x << ", " << c.y;
    }
}

TEST(FontTest, DecodesUtf8AndSurvivesBrokenBytes) {
    struct Case {
        std::string text;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {"A\xC3\xA9", {'A', 0xE9}},
        {"\xE2\x80\xA6!", {0x2026, '!'}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},                       // cut short
        {"\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}},  // bad continuation
        {"\xFF"
         "a",
         {0xFFFD, 'a'}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> got;
        for (std::size_t i = 0; i < c.text.size();) got.push_back(engine::DecodeUtf8(c.text, i));
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

// ---------------------------------------------------------------------------------------------

struct Args {
    std::vector<std::string> words;
    std::vector<char*> argv;
    explicit Args(std::vector<std::string> w) : words(std::move(w)) {
        argv.push_back(const_cast<char*>("quadrelle"));
        for (auto& word : words) argv.push_back(word.data());
    }
    int argc() const { return static_cast<int>(argv.size()); }
};

TEST(AppOptions, ParsesTheShellsOptionsAndKeepsTheRest) {
    Args args({"--headless", "--frames", "120", "--mode", "2", "--seed=7", "--bot", "--screenshot",
               "out.png", "--width=720", "--summary=s.json", "--seconds", "2.5", "--null-renderer",
               "--data-dir", "/tmp/q", "--msaa", "0"});
    engine::App app(args.argc(), args.argv.data());
    EXPECT_TRUE(app.error().empty()) << app.error();
    const engine::AppOptions& o = app.options();
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.nullRenderer);
    EXPECT_EQ(o.frames, 120);
    EXPECT_DOUBLE_EQ(o.seconds, 2.5);
    ASSERT_TRUE(o.seed);
    EXPECT_EQ(*o.seed, 7u);
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.dataDir, "/tmp/q");
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 960);
    EXPECT_EQ(o.msaa, 0);
    EXPECT_EQ(app.extraArgs(),
              (std::vector<std::string>{"--mode", "2", "--bot", "--summary=s.json"}));
    EXPECT_EQ(app.ExtraValue("--mode"), "2");
    EXPECT_EQ(app.ExtraValue("--summary"), "s.json");
    EXPECT_TRUE(app.HasExtra("--bot"));
    EXPECT_FALSE(app.HasExtra("--mod"));
    EXPECT_FALSE(app.ExtraValue("--trace"));
    EXPECT_EQ(engine::App::current(), &app);
}

TEST(AppOptions, RefusesBadValuesWithoutStarting) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},
        {"--frames", "-3"},
        {"--frames", "ten"},
        {"--seconds", "x"},
        {"--seed", "-1"},
        {"--width", "8"},
        {"--height=99999"},
        {"--screenshot="},
        {"--msaa", "32"},
        {"--seconds", "nan"},
        {"--seconds", "inf"},
        {"--seconds=-inf"},
        {"--seconds", "1e999"},
        {"--width", "16384", "--height", "16384", "--headless"},
        {"--headless", "--width=4097", "--height=4096"},
    };
    for (const auto& words : bad) {
        Args args(words);
        engine::App app(args.argc(), args.argv.data());
        EXPECT_FALSE(app.error().empty()) << testing::PrintToString(words);
        EXPECT_EQ(app.Run(), 2) << testing::PrintToString(words);
    }
    // At the bounds: the largest offscreen picture, and a window of any size asked for.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--headless", "--width", "4096", "--height", "4096"},
          std::vector<std::string>{"--width", "16384", "--height", "16384"}}) {
        Args args(words);
        engine::App app(args.argc(), args.argv.data());
        EXPECT_EQ(app.error(), "") << testing::PrintToString(words);
    }
}

// Each row of the option tables is one the parsers read: an option with an argument refuses to go
// without its value, and a switch is taken (by the shell, or by the game from what the shell
// left), neither passed on nor refused.
TEST(AppOptions, EveryListedOptionIsRead) {
    std::vector<engine::OptionRow> rows = engine::ShellOptions();
    const std::vector<engine::OptionRow>& game = GameRunOptionRows();
    rows.insert(rows.end(), game.begin(), game.end());
    for (const engine::OptionRow& row : rows) {
        const std::string name(row.name);
        SCOPED_TRACE(name);
        Args args({"--headless", name});
        engine::App app(args.argc(), args.argv.data());
        std::string error = app.error();
        std::optional<GameRunOptions> options;
        if (error.empty()) options = ParseGameRunOptions(app.extraArgs(), &error);
        if (row.argument.empty()) {
            EXPECT_EQ(error, "");
            EXPECT_TRUE(options.has_value());
        } else {
            EXPECT_NE(error.find(name), std::string::npos) << error;
        }
        EXPECT_EQ(engine::FindOption(rows, name), &row) << "listed twice";
    }
}

}  // namespace
