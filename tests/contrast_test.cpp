// Legibility over the theme drift: the contrast measures and the ink searches, then every step
// the drift can take (every theme, to every theme, and the blends between) applied to the real
// HUD and menu, each text measured against what is drawn behind it (the sky at its row, a card,
// a band, a plate) and the moving piece's rim against the sky of its zone; last, a frame drawn by
// the GL backend on a yellow sky, its pixels read back.
#include "colour/Contrast.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "colour/ColorUtils.h"
#include "colour/ThemeColorHandler.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Window.h"
#include "engine/render/Render.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "menu/MainMenuHandler.h"
#include "scenes/MenuScene.h"
#include "tests/GLTestWindow.h"
#include "tests/board_test_support.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::UIText;

Color Rgb(int r, int g, int b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

TEST(Contrast, RatiosOfKnownPairs) {
    struct Case {
        Color a, b;
        float ratio;
    };
    const Case cases[] = {
        {Color::White(), Color::Black(), 21.0f},    {Rgb(119, 119, 119), Color::White(), 4.48f},
        {Rgb(255, 235, 59), Color::White(), 1.22f}, {Rgb(63, 81, 181), Color::White(), 6.87f},
        {Rgb(10, 200, 30), Rgb(10, 200, 30), 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(contrast::Ratio(c.a, c.b), c.ratio, 0.02f);
        EXPECT_FLOAT_EQ(contrast::Ratio(c.a, c.b), contrast::Ratio(c.b, c.a));
    }
    // Alpha blends in the UI's way; the sky runs from its top colour down to its bottom one.
    const Color half = contrast::Over({1.0f, 0.0f, 0.0f, 0.25f}, {0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(half.r, 0.25f);
    EXPECT_FLOAT_EQ(half.b, 0.75f);
    EXPECT_EQ(contrast::Sky(Color::White(), Color::Black(), 0.0f), Color::White());
    EXPECT_FLOAT_EQ(contrast::Sky(Color::White(), Color::Black(), 0.25f).g, 0.75f);
}

// A search keeps the hue, meets the ratio against every colour given, moves only as far as it
// must (a step lighter, or darker, would miss it), and falls back to the extreme of the hue when
// nothing meets it.
TEST(Contrast, DeepenAndLightenStopAtTheRatioInTheSameHue) {
    const Color yellow = Rgb(255, 235, 59);
    const Color pale = Rgb(255, 249, 196);
    const Color deep = contrast::Deepen(yellow, 0.5f, {yellow, pale}, 4.5f);
    EXPECT_GE(contrast::WorstRatio(deep, {yellow, pale}), 4.5f);
    EXPECT_NEAR(ColorUtils::FromColor(deep).h, ColorUtils::FromColor(yellow).h, 0.01f);
    const StackColor d = ColorUtils::FromColor(deep);
    const Color lighter = ColorUtils::ToColor(StackColor(d.h, d.s, d.l + 4.0f / 512.0f, 1.0f));
    EXPECT_LT(contrast::WorstRatio(lighter, {yellow, pale}), 4.5f);

    const Color indigo = Rgb(63, 81, 181);
    const Color light = contrast::Lighten(indigo, 0.4f, {indigo}, 3.0f);
    EXPECT_GE(contrast::Ratio(light, indigo), 3.0f);
    EXPECT_NEAR(ColorUtils::FromColor(light).h, ColorUtils::FromColor(indigo).h, 0.01f);
    EXPECT_GT(ColorUtils::FromColor(light).l, 0.4f);

    // Starting where the ratio already holds, nothing moves.
    const Color same = contrast::Deepen(indigo, ColorUtils::FromColor(indigo).l, {pale}, 2.0f);
    EXPECT_NEAR(contrast::Luminance(same), contrast::Luminance(indigo), 0.002f);
    // Mid grey cannot reach 10:1 on the light side: the lightest colour of the hue.
    const Color grey = Rgb(118, 118, 118);
    EXPECT_GT(contrast::Luminance(contrast::Lighten(grey, 0.5f, {grey}, 10.0f)), 0.99f);
}

// Every colour the drift can show: each palette triple blended towards each one (itself
// included) at points along the way, computed by the drift itself.
std::vector<std::array<Color, 3>> EveryDriftStep() {
    constexpr int kTriples = static_cast<int>(ColorUtils::colorThemePatterns.size()) / 3;
    std::vector<std::array<Color, 3>> steps;
    ThemeColorHandler drift;
    const auto triple = [&drift](int k) {
        std::array<Color, 3> t;
        for (int i = 0; i < 3; ++i)
            t[static_cast<std::size_t>(i)] =
                ColorUtils::colorThemePatterns[static_cast<std::size_t>(3 * k + i)].ToColor();
        t[2].a = drift.alpha;
        return t;
    };
    for (int from = 0; from < kTriples; ++from) {
        for (int to = 0; to < kTriples; ++to) {
            for (const int call : {1, 300, 600, 750, 900, 1200, drift.stepColor - 1}) {
                drift.colorFrom = triple(from);
                drift.colorTo = triple(to);
                drift.count = call;
                steps.push_back(drift.GetNextColor());
            }
        }
    }
    return steps;
}

std::string Describe(const Color& c) {
    char text[64];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", static_cast<int>(c.r * 255.0f + 0.5f),
                  static_cast<int>(c.g * 255.0f + 0.5f), static_cast<int>(c.b * 255.0f + 0.5f));
    return text;
}

// What a UI text is drawn over, from its own object up: its panels, from the first opaque one
// (or else the sky) up, blended in turn. False when no panel is behind it at all.
bool PanelsBehind(const UIText* text, const Color& sky, Color& behind) {
    std::vector<const engine::UIImage*> panels;
    for (const GameObject* o = text->gameObject(); o; o = o->parent()) {
        const auto* image = o->GetComponent<engine::UIImage>();
        if (!image || !image->image.empty()) continue;
        panels.push_back(image);
        if (image->color.a >= 0.999f) break;
    }
    if (panels.empty()) return false;
    behind = sky;
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        behind = contrast::Over((*it)->color, behind);
    return true;
}

float RowFromTop(const UIText* text, int height) {
    const auto* rect = text->gameObject()->GetComponent<engine::UIRect>();
    return (rect->screenMin.y + 0.5f * rect->screenSize.y) / static_cast<float>(height);
}

// The worst ratio seen for each element over the whole drift, and where it was.
struct Worst {
    std::map<std::string, float> ratio;
    std::map<std::string, std::string> where;
    void Note(const std::string& name, float r, const std::string& at) {
        auto [it, added] = ratio.emplace(name, r);
        if (added || r < it->second) {
            it->second = r;
            where[name] = at;
        }
    }
    void Expect(float least) const {
        for (const auto& [name, r] : ratio) {
            EXPECT_GE(r, least) << name << " falls to " << r << ":1 " << where.at(name);
            std::printf("  %-28s worst %5.2f:1\n", name.c_str(), r);
        }
    }
};

class ContrastDrift : public board_test::GameWithHudTest {};

TEST_F(ContrastDrift, TheHudItsCardsAndThePieceRimHoldOverEveryThemeStep) {
    StartGame();
    hud->StopTheme();
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->rimRoot, board->currentPlayerStepContainer);
    EXPECT_GT(camera->rimWidth, 0.0f);

    constexpr int kW = 540, kH = 960;
    engine::UISystem::Layout(kW, kH);
    // Every text of the HUD, shown or not: each shows at some moment of a game.
    std::vector<UIText*> texts;
    for (const auto& object : engine::World::Get().objects())
        if (auto* t = object->GetComponent<UIText>(); t && !object->destroyed()) texts.push_back(t);
    ASSERT_GT(texts.size(), 20u);
    engine::UIText* title = hud->gameOverShareTitleOutline;
    engine::UIText* shadow = hud->gameOverShareTitleShadow;

    // The piece's zone: the rows of the window the player's piece passes, from its glide in to
    // its rest.
    float pieceTop = 1.0f, pieceBottom = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        const glm::mat4 viewProj =
            camera->ProjectionMatrix(static_cast<float>(kW) / kH) * camera->ViewMatrix();
        for (engine::MeshRenderer* r : engine::MeshRenderer::All()) {
            const GameObject* up = r->gameObject();
            while (up && up != board->currentPlayerStepContainer) up = up->parent();
            if (!up || !r->gameObject()->activeInHierarchy()) continue;
            const glm::vec4 c = viewProj * glm::vec4(r->gameObject()->position(), 1.0f);
            const float fromTop = 0.5f - 0.5f * c.y / c.w;
            pieceTop = std::min(pieceTop, fromTop);
            pieceBottom = std::max(pieceBottom, fromTop);
        }
        Step(1);
    }
    ASSERT_LT(pieceTop, pieceBottom) << "no player piece to rim";
    EXPECT_GE(pieceTop, ThemeInks::kPieceTop);
    EXPECT_LE(pieceBottom, ThemeInks::kPieceBottom);

    Worst worst;
    float harshest = 0.0f, discs = 21.0f;
    for (const std::array<Color, 3>& step : EveryDriftStep()) {
        hud->ApplyTheme(step);
        hud->TintResults();
        const Color top = hud->bgRenderer->material->GetColor("_TopColor");
        const Color bottom = hud->bgRenderer->material->GetColor("_BottomColor");
        const std::string at = "on the theme " + Describe(top) + " over " + Describe(bottom);
        for (UIText* text : texts) {
            if (text == shadow) continue;
            const std::string name = text->gameObject()->name() + " \"" + text->text + "\"";
            std::vector<Color> inks = {text->color};
            if (text == hud->timerText) inks.push_back(ScoreController::kTimerWarnColor);
            const Color sky = contrast::Sky(top, bottom, RowFromTop(text, kH));
            Color behind;
            if (text == title) {
                // On the band, and on its soft shadow where that passes behind it.
                const Color band = hud->gameOverBg1->color;
                for (const Color& b : {band, contrast::Over(shadow->color, band)})
                    worst.Note("game-over title",
                               contrast::Ratio(contrast::Over(text->color, b), b), at);
            } else if (PanelsBehind(text, sky, behind)) {
                for (const Color& ink : inks)
                    worst.Note("card " + name, contrast::Ratio(contrast::Over(ink, behind), behind),
                               at);
            } else {
                // Over the sky: its halo is what is around every stroke.
                ASSERT_TRUE(text->outline) << name << " is drawn over the sky without a halo";
                EXPECT_GE(text->outlineWidth, 1.5f) << name;
                const Color halo = contrast::Over(text->outlineColor, sky);
                for (const Color& ink : inks)
                    worst.Note("hud " + name, contrast::Ratio(contrast::Over(ink, sky), halo), at);
            }
        }
        // The round buttons' white glyphs on their discs over the sky: the ratio of shapes.
        for (engine::UIImage* disc :
             {hud->pauseButton,
              hud->toggleSoundImage->gameObject()->parent()->GetComponent<engine::UIImage>()}) {
            const auto* rect = disc->gameObject()->GetComponent<engine::UIRect>();
            const Color sky =
                contrast::Sky(top, bottom, (rect->screenMin.y + 0.5f * rect->screenSize.y) / kH);
            const Color behind = contrast::Over(disc->color, sky);
            discs = std::min(discs, contrast::Ratio(Color::White(), behind));
        }
        for (const float row : {pieceTop, 0.5f * (pieceTop + pieceBottom), pieceBottom}) {
            const Color sky = contrast::Sky(top, bottom, row);
            worst.Note("piece rim", contrast::Ratio(camera->rimColor, sky), at);
            // A rim, not a cut-out: it keeps to the sky's side of the piece's soft colours.
            harshest = std::max(harshest, contrast::Ratio(camera->rimColor, sky));
        }
    }
    std::printf("over the drift:\n");
    const float rim = worst.ratio.at("piece rim");
    worst.ratio.erase("piece rim");
    worst.Expect(ThemeInks::kTextRatio);
    std::printf("  %-28s worst %5.2f:1, harshest %5.2f:1\n", "piece rim", rim, harshest);
    EXPECT_GE(rim, ThemeInks::kRimRatio) << worst.where.at("piece rim");
    EXPECT_LE(harshest, 6.0f);
    std::printf("  %-28s worst %5.2f:1\n", "hud button glyphs", discs);
    EXPECT_GE(discs, ThemeInks::kShapeRatio);
}

class ContrastMenu : public testing_support::WorldTest {};

TEST_F(ContrastMenu, TheSubtitleTheBandTitleAndTheDockHoldOverEveryThemeStep) {
    engine::World& world = engine::World::Get();
    world.RegisterScene(0, BuildMenuScene);
    world.RegisterScene(1, [] {});
    world.LoadScene(0);
    world.Flush();
    testing_support::StepFrames(1);
    auto* menu = world.FindObjectOfType<MainMenuHandler>();
    ASSERT_NE(menu, nullptr);
    menu->StopTheme();
    ASSERT_NE(menu->subtitle, nullptr);
    ASSERT_NE(menu->subtitlePlate, nullptr);
    ASSERT_NE(menu->unlockInfoTitle, nullptr);
    constexpr int kH = 960;
    engine::UISystem::Layout(540, kH);
    // The plate must lie behind the whole line of text.
    const auto* plate = menu->subtitlePlate->gameObject()->GetComponent<engine::UIRect>();
    const auto* line = menu->subtitle->gameObject()->GetComponent<engine::UIRect>();
    const float inkWidth = menu->subtitle->PreferredWidth();
    EXPECT_GE(plate->size.x, inkWidth + 16.0f);
    EXPECT_LE(plate->screenMin.y, line->screenMin.y + 0.5f * line->screenSize.y - 14.0f);
    EXPECT_GE(plate->screenMin.y + plate->screenSize.y,
              line->screenMin.y + 0.5f * line->screenSize.y + 14.0f);

    ASSERT_GE(menu->dockCaptions.size(), 4u);
    ASSERT_EQ(menu->dockIcons.size(), menu->dockCaptions.size());
    Worst worst;
    float icons = 21.0f;
    for (const std::array<Color, 3>& step : EveryDriftStep()) {
        menu->ApplyTheme(step);
        const Color top = menu->bgRenderer->material->GetColor("_TopColor");
        const Color bottom = menu->bgRenderer->material->GetColor("_BottomColor");
        const std::string at = "on the theme " + Describe(top) + " over " + Describe(bottom);
        // Behind the plate: the sky at its row, or the demo tower in any colour.
        const Color sky = contrast::Sky(top, bottom, RowFromTop(menu->subtitle, kH));
        for (const Color& under : {sky, Color::White(), Color::Black()}) {
            const Color behind = contrast::Over(menu->subtitlePlate->color, under);
            worst.Note("menu subtitle",
                       contrast::Ratio(contrast::Over(menu->subtitle->color, behind), behind), at);
        }
        const Color band = contrast::Over(MainMenuHandler::kBandShade, menu->bgUnlockLevel->color);
        worst.Note("MODE LOCKED title", contrast::Ratio(menu->unlockInfoTitle->color, band), at);
        // The dock lets a little of the sky or the tower through, and has its shade over it;
        // the icons sit on glass buttons, and need the ratio of shapes (3:1) rather than text's.
        const Color dockSky = contrast::Sky(top, bottom, RowFromTop(menu->dockCaptions[0], kH));
        const float dockAlpha = menu->bgMenu->gameObject()->GetComponent<engine::UIRect>()->alpha;
        for (const Color& under : {dockSky, Color::White(), Color::Black()}) {
            Color dock = menu->bgMenu->color;
            dock.a *= dockAlpha;
            dock = contrast::Over(MainMenuHandler::kBandShade, contrast::Over(dock, under));
            for (const UIText* caption : menu->dockCaptions)
                worst.Note("dock caption " + caption->text,
                           contrast::Ratio(contrast::Over(caption->color, dock), dock), at);
            const Color glass = contrast::Over(Color{1.0f, 1.0f, 1.0f, 0.2f}, dock);
            for (const engine::UIImage* icon : menu->dockIcons)
                icons = std::min(icons, contrast::Ratio(contrast::Over(icon->color, glass), glass));
        }
    }
    worst.Expect(ThemeInks::kTextRatio);
    std::printf("  %-28s worst %5.2f:1\n", "dock icons", icons);
    EXPECT_GE(icons, 3.0f);
}

}  // namespace

namespace {

// The game scene drawn by the GL backend on a hidden offscreen window of the reference size.
class ContrastFrame : public board_test::GameWithHudTest {
protected:
    static constexpr int kW = 540, kH = 960;

    static void SetUpTestSuite() { gl_.Open(kW, kH, 0); }
    static void TearDownTestSuite() { gl_.Close(); }
    void SetUp() override {
        BoardTest::SetUp();
        if (!gl_.renderer) GTEST_SKIP() << gl_.skipReason;
    }

    engine::Image Frame() {
        gl_.renderer->Render(engine::World::Get(), kW, kH);
        engine::Image image;
        EXPECT_TRUE(engine::ScreenCapture::Capture(*gl_.renderer, image));
        return image;
    }
    static Color At(const engine::Image& image, int x, int y) {
        const std::uint8_t* p =
            image.rgb.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
        return Rgb(p[0], p[1], p[2]);
    }

    static inline testing_support::GLTestWindow gl_;
};

// Yellow, the palest strong shade: white on it is 1.2:1, and pieces of its own colour come.
TEST_F(ContrastFrame, OnAYellowSkyTheScoreAndThePieceRimReadInTheDrawnPixels) {
    StartGame();
    hud->StopTheme();
    WaitForRest();
    const std::array<Color, 3> yellow = {Rgb(255, 235, 59), Rgb(255, 249, 196),
                                         Color{1.0f, 1.0f, 1.0f, 0.6705f}};
    hud->ApplyTheme(yellow);
    hud->SetScore(808);
    // The hardest piece: the sky's own yellow.
    for (engine::GameObject* line : board->rotatingPlayerClones)
        for (engine::GameObject* piece : board_test::LineOf(line)->linePieces)
            if (piece) {
                auto* mesh = piece->GetComponent<ColoredMesh>();
                mesh->SetCubeColor(yellow[0]);
                mesh->UpdateColor();
            }
    Step(1);
    const engine::Image frame = Frame();
    ASSERT_EQ(frame.width, kW);

    // The score: its brightest pixel is the ink, its darkest the halo round it.
    const auto* rect = hud->scoreText->gameObject()->GetComponent<engine::UIRect>();
    Color ink = Color::Black(), halo = Color::White();
    for (int y = static_cast<int>(rect->screenMin.y); y < rect->screenMin.y + rect->screenSize.y;
         ++y) {
        for (int x = static_cast<int>(rect->screenMin.x);
             x < rect->screenMin.x + rect->screenSize.x; ++x) {
            const Color p = At(frame, x, y);
            if (contrast::Luminance(p) > contrast::Luminance(ink)) ink = p;
            if (contrast::Luminance(p) < contrast::Luminance(halo)) halo = p;
        }
    }
    std::printf("score ink %s on halo %s: %.2f:1\n", Describe(ink).c_str(), Describe(halo).c_str(),
                contrast::Ratio(ink, halo));
    EXPECT_GT(contrast::Luminance(ink), 0.9f) << "no white ink in the score's rectangle";
    EXPECT_GE(contrast::Ratio(ink, halo), ThemeInks::kTextRatio)
        << "ink " << Describe(ink) << " on " << Describe(halo);

    // The rim: the pixels that were sky without it, and what it puts there.
    engine::Camera* camera = engine::Camera::main();
    const GameObject* root = camera->rimRoot;
    camera->rimRoot = nullptr;
    const engine::Image bare = Frame();
    camera->rimRoot = root;
    const Color top = hud->bgRenderer->material->GetColor("_TopColor");
    const Color bottom = hud->bgRenderer->material->GetColor("_BottomColor");
    int changed = 0, rim = 0, weak = 0, pieceChanged = 0;
    for (int y = 0; y < kH; ++y) {
        const Color sky = contrast::Sky(top, bottom, (static_cast<float>(y) + 0.5f) / kH);
        for (int x = 0; x < kW; ++x) {
            const Color before = At(bare, x, y);
            const Color after = At(frame, x, y);
            if (contrast::Ratio(before, sky) > 1.02f) {
                // Not sky: the piece (or the HUD) keeps its own colours.
                if (contrast::Ratio(after, before) > 1.05f) ++pieceChanged;
                continue;
            }
            if (contrast::Ratio(after, before) < 1.05f) continue;
            ++changed;
            if (contrast::Ratio(after, camera->rimColor) > 1.05f) continue;
            ++rim;
            if (contrast::Ratio(after, before) < ThemeInks::kRimRatio) ++weak;
        }
    }
    std::printf("rim pixels over the sky: %d of %d changed, %d under %.1f:1; %d of the piece\n",
                rim, changed, weak, ThemeInks::kRimRatio, pieceChanged);
    EXPECT_GT(rim, 300) << "the piece shows no rim against the sky";
    EXPECT_GT(rim, changed / 2) << "the rim is mostly its softened edge";
    EXPECT_EQ(weak, 0);
    EXPECT_LT(pieceChanged, rim / 4) << "the rim covers the piece";
}

}  // namespace
