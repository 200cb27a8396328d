// Rendering: the GL ES backend on an offscreen EGL surface (colours read back from the frame),
// the mesh builders' winding and frames, PNG encoding, and the game binary's headless runs.
#include "engine/render/Render.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <set>
#include <string>

#include "GLTestWindow.h"
#include "TestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/UI.h"

namespace {

using engine::Color;
using engine::GameObject;

struct Pixel {
    int r, g, b;
};

Pixel At(const engine::Image& image, int x, int y) {
    const std::uint8_t* p = image.rgb.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
    return {p[0], p[1], p[2]};
}

::testing::AssertionResult Near(const Pixel& p, const Color& c, int tolerance = 2) {
    const int want[3] = {static_cast<int>(std::lround(c.r * 255)),
                         static_cast<int>(std::lround(c.g * 255)),
                         static_cast<int>(std::lround(c.b * 255))};
    const int got[3] = {p.r, p.g, p.b};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(want[i] - got[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel (" << p.r << ", " << p.g << ", " << p.b << ") is not near (" << want[0]
                   << ", " << want[1] << ", " << want[2] << ")";
    }
    return ::testing::AssertionSuccess();
}

// One hidden offscreen window for the whole suite, with `Samples` per pixel; each test builds its
// own small scene.
template <int Samples>
class GLRenderFixture : public testing_support::WorldTest {
protected:
    static constexpr int kWidth = 90;
    static constexpr int kHeight = 160;

    static void SetUpTestSuite() { gl_.Open(kWidth, kHeight, Samples); }
    static void TearDownTestSuite() { gl_.Close(); }

    void SetUp() override {
        WorldTest::SetUp();
        if (!gl_.renderer) GTEST_SKIP() << gl_.skipReason;
        // A camera at -Z looking at the origin, a light that leaves colours exactly as given,
        // and a background whose top and bottom colours are known.
        GameObject* cameraObject = GameObject::Create("Camera");
        cameraObject->SetPosition({0.0f, 0.0f, -5.0f});
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->fieldOfViewDegrees = 60.0f;
        camera->background = std::make_shared<engine::Material>(engine::ShaderKind::Gradient);
        camera->background->SetColor("_TopColor", kTop);
        camera->background->SetColor("_BottomColor", kBottom);
        auto* light = GameObject::Create("Light")->AddComponent<engine::Light>();
        light->color = Color(0.0f, 0.0f, 0.0f);
        light->ambient = Color(1.0f, 1.0f, 1.0f);
    }

    engine::MeshRenderer* Cube(glm::vec3 position, float size, Color color) {
        GameObject* object = GameObject::Create("Cube");
        object->SetPosition(position);
        auto* r = object->AddComponent<engine::MeshRenderer>();
        r->mesh = engine::Mesh::BevelledCube(size, 0.05f * size);
        r->material = std::make_shared<engine::Material>(engine::ShaderKind::LitFogged);
        r->material->SetColor("_Color", color);
        return r;
    }

    engine::Image Frame() {
        gl_.renderer->Render(engine::World::Get(), kWidth, kHeight);
        engine::Image image;
        EXPECT_TRUE(engine::ScreenCapture::Capture(*gl_.renderer, image));
        EXPECT_EQ(image.width, kWidth);
        EXPECT_EQ(image.height, kHeight);
        return image;
    }

    // A plain UI panel of `size` reference pixels between the anchors.
    static engine::UIImage* Panel(Color color, glm::vec2 anchorMin, glm::vec2 anchorMax,
                                  glm::vec2 size, float radius = 0.0f) {
        GameObject* object = GameObject::Create("Panel");
        auto* rect = object->AddComponent<engine::UIRect>();
        rect->anchorMin = anchorMin;
        rect->anchorMax = anchorMax;
        rect->size = size;
        auto* image = object->AddComponent<engine::UIImage>();
        image->color = color;
        image->cornerRadius = radius;
        return image;
    }

    Color GradientAt(int row) const {
        const float t = (static_cast<float>(kHeight - 1 - row) + 0.5f) / kHeight;
        return engine::LerpUnclamped(kBottom, kTop, t);
    }

    static constexpr Color kTop{0.9f, 0.35f, 0.2f};
    static constexpr Color kBottom{0.1f, 0.4f, 0.8f};
    engine::Camera* camera = nullptr;
    static inline testing_support::GLTestWindow gl_;
};

using GLRenderTest = GLRenderFixture<4>;
class GLRenderNoMultisamplingTest : public GLRenderFixture<0> {};

TEST_F(GLRenderTest, GradientBehindCubeAndReadBackTopRowFirst) {
    const Color green(0.2f, 0.8f, 0.3f);
    Cube({0.0f, 0.0f, 0.0f}, 1.5f, green);
    const engine::Image image = Frame();
    for (int x : {0, kWidth / 2, kWidth - 1}) {
        EXPECT_TRUE(Near(At(image, x, 0), GradientAt(0))) << "top row, x " << x;
        EXPECT_TRUE(Near(At(image, x, kHeight - 1), GradientAt(kHeight - 1)))
            << "bottom row, x " << x;
    }
    EXPECT_TRUE(Near(At(image, kWidth / 2, kHeight / 2), green));
    EXPECT_GE(gl_.renderer->stats().drawCalls, 2);
}

TEST_F(GLRenderTest, PlusXIsOnTheRightAndPlusYAtTheTop) {
    const Color red(0.9f, 0.1f, 0.1f);
    const Color blue(0.1f, 0.1f, 0.9f);
    Cube({1.2f, 0.0f, 0.0f}, 0.8f, red);
    Cube({0.0f, 2.0f, 0.0f}, 0.8f, blue);
    const engine::Image image = Frame();
    // The camera sees 60 degrees vertically at distance 5: half height 2.89 units.
    const float unitsToPx = kHeight / (2.0f * 5.0f * std::tan(glm::radians(30.0f)));
    const int rightX = kWidth / 2 + static_cast<int>(1.2f * unitsToPx);
    const int upY = kHeight / 2 - static_cast<int>(2.0f * unitsToPx);
    EXPECT_TRUE(Near(At(image, rightX, kHeight / 2), red));
    EXPECT_TRUE(Near(At(image, kWidth / 2, upY), blue));
    EXPECT_TRUE(Near(At(image, kWidth - 1 - rightX, kHeight / 2), GradientAt(kHeight / 2), 3));
}

TEST_F(GLRenderTest, OverrideColourInactiveObjectsAndBlending) {
    engine::MeshRenderer* cube = Cube({0.0f, 0.0f, 0.0f}, 1.5f, Color::White());
    const Color tint(0.7f, 0.2f, 0.9f);
    cube->overrideVertexColor = true;
    cube->vertexColor = tint;
    EXPECT_TRUE(Near(At(Frame(), kWidth / 2, kHeight / 2), tint));

    // An alpha-blended quad in front of the cube mixes with it.
    GameObject* veil = GameObject::Create("Veil");
    veil->SetPosition({0.0f, 0.0f, -2.0f});
    auto* quad = veil->AddComponent<engine::MeshRenderer>();
    quad->mesh = engine::Mesh::Quad();
    quad->material = std::make_shared<engine::Material>(engine::ShaderKind::Unlit);
    quad->material->SetColor("_Color", Color(1.0f, 1.0f, 1.0f, 0.5f));
    EXPECT_TRUE(Near(At(Frame(), kWidth / 2, kHeight / 2),
                     engine::LerpUnclamped(tint, Color::White(), 0.5f), 3));

    // Switched-off objects and disabled renderers do not draw.
    veil->SetActive(false);
    cube->SetEnabled(false);
    EXPECT_TRUE(Near(At(Frame(), kWidth / 2, kHeight / 2), GradientAt(kHeight / 2), 3));
}

// Pieces wholly outside the view (beside, above, below, behind the camera, past the far plane)
// are left out once their bounds are known; one that reaches in by an edge still draws.
TEST_F(GLRenderTest, PiecesOutsideTheViewAreNotDrawn) {
    const Color red(0.9f, 0.1f, 0.1f);
    Cube({0.0f, 0.0f, 0.0f}, 0.8f, red);
    // The view's half width at the cube's near face (4.6 units away) is 1.49 units.
    Cube({1.7f, 0.0f, 0.0f}, 0.8f, red);
    Frame();
    const int drawn = gl_.renderer->stats().drawCalls;
    for (const glm::vec3 outside : {glm::vec3(0.0f, 6.0f, 0.0f), glm::vec3(0.0f, -6.0f, 0.0f),
                                    glm::vec3(4.0f, 0.0f, 0.0f), glm::vec3(-4.0f, 0.0f, 0.0f),
                                    glm::vec3(0.0f, 0.0f, -9.0f), glm::vec3(0.0f, 0.0f, 200.0f)})
        Cube(outside, 0.8f, red);
    Frame();  // uploads the new cubes, which tells their bounds
    const engine::Image image = Frame();
    EXPECT_EQ(gl_.renderer->stats().drawCalls, drawn);
    EXPECT_TRUE(Near(At(image, kWidth - 1, kHeight / 2), red, 40));
}

// A mesh whose indices run past its vertices is refused (once, with a log line) instead of
// letting the GPU read outside the buffer; the rest of the frame still draws.
TEST_F(GLRenderTest, MeshWithIndicesPastItsVerticesIsNotDrawn) {
    const Color green(0.2f, 0.8f, 0.3f);
    Cube({0.0f, 1.0f, 0.0f}, 0.8f, green);
    engine::MeshRenderer* broken = Cube({0.0f, -1.0f, 0.0f}, 0.8f, green);
    auto mesh = std::make_shared<engine::Mesh>(*broken->mesh);
    mesh->indices.back() = 100000;
    broken->mesh = mesh;
    int errors = 0;
    engine::SetLogSink([&](engine::LogLevel level, const std::string&) {
        if (level == engine::LogLevel::Error) ++errors;
    });
    Frame();
    const engine::Image image = Frame();
    engine::SetLogSink(nullptr);
    EXPECT_EQ(errors, 1);
    const float unitsToPx = kHeight / (2.0f * 5.0f * std::tan(glm::radians(30.0f)));
    EXPECT_TRUE(Near(At(image, kWidth / 2, kHeight / 2 - static_cast<int>(unitsToPx)), green));
    const int below = kHeight / 2 + static_cast<int>(unitsToPx);
    EXPECT_TRUE(Near(At(image, kWidth / 2, below), GradientAt(below), 3));
}

TEST_F(GLRenderTest, CaptureRequestsAreServedWithTheDrawnFrame) {
    const Color green(0.2f, 0.8f, 0.3f);
    Cube({0.0f, 0.0f, 0.0f}, 1.5f, green);
    gl_.renderer->Render(engine::World::Get(), kWidth, kHeight);
    int served = 0;
    engine::Image captured;
    engine::ScreenCapture::RequestCapture([&](const engine::Image& image) {
        ++served;
        captured = image;
    });
    engine::ScreenCapture::ServePending(*gl_.renderer);
    engine::ScreenCapture::ServePending(*gl_.renderer);
    EXPECT_EQ(served, 1);
    ASSERT_EQ(captured.width, kWidth);
    EXPECT_TRUE(Near(At(captured, kWidth / 2, kHeight / 2), green));
}

// The background is drawn behind the scene by depth: a lit piece that writes no depth is still
// drawn after it, so it does not vanish behind the gradient.
TEST_F(GLRenderTest, PiecesWithoutDepthWritesStayInFrontOfTheBackground) {
    const Color red(0.9f, 0.1f, 0.1f);
    engine::MeshRenderer* cube = Cube({0.0f, 0.0f, 0.0f}, 1.5f, red);
    cube->material->depthWrite = false;
    EXPECT_TRUE(Near(At(Frame(), kWidth / 2, kHeight / 2), red));
}

// Full-screen shades stacked over the scene draw as one pass of their composed colour; the
// result is what drawing each over the other gives, and a rounded panel above still draws.
TEST_F(GLRenderTest, StackedFullScreenShadesComposeAndPanelsDrawAbove) {
    // Light enough that a slip between straight and premultiplied colour shows.
    const Color backdrop(0.9f, 0.5f, 0.2f, 0.6f);
    const Color dim(0.0f, 0.0f, 0.0f, 0.3f);
    Panel(backdrop, {0, 0}, {1, 1}, {0, 0});
    Panel(dim, {0, 0}, {1, 1}, {0, 0});
    const Color card(1.0f, 1.0f, 1.0f, 1.0f);
    Panel(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 40}, 6.0f);
    const engine::Image image = Frame();

    const int row = 5;
    Color expected = GradientAt(row);
    for (const Color& layer : {backdrop, dim})
        expected = engine::LerpUnclamped(expected, Color(layer.r, layer.g, layer.b), layer.a);
    EXPECT_TRUE(Near(At(image, 3, row), expected, 3));
    EXPECT_TRUE(Near(At(image, kWidth / 2, kHeight / 2), card));
}

// A panel of the same shape right over another (a shade on a card) is composed into the one
// under it: one blended pass of the composed colour, no quads of its own.
TEST_F(GLRenderTest, AShadeOverAPanelOfItsShapeComposesIntoIt) {
    const Color card(0.2f, 0.7f, 0.3f, 0.9f);
    const Color shade(0.0f, 0.0f, 0.1f, 0.25f);
    // Reference pixels are six window pixels here: 360 x 300 is 60 x 50 of the 90 x 160.
    const glm::vec2 middle(0.5f, 0.5f);
    Panel(card, middle, middle, {360, 300}, 24.0f);
    engine::UIImage* over = Panel(shade, middle, middle, {360, 300}, 24.0f);
    const engine::Image composed = Frame();
    const int composedTriangles = gl_.renderer->stats().triangles;

    Color expected = GradientAt(kHeight / 2);
    for (const Color& layer : {card, shade})
        expected = engine::LerpUnclamped(expected, Color(layer.r, layer.g, layer.b), layer.a);
    EXPECT_TRUE(Near(At(composed, kWidth / 2, kHeight / 2), expected, 2));

    // Shifted by a pixel it is drawn on its own: the same inside, and quads of its own.
    over->gameObject()->GetComponent<engine::UIRect>()->anchoredPosition = {6.0f, 0.0f};
    const engine::Image separate = Frame();
    EXPECT_TRUE(Near(At(separate, kWidth / 2, kHeight / 2), expected, 2));
    EXPECT_GT(gl_.renderer->stats().triangles, composedTriangles);
}

// The UI pass draws a panel and a text inside the rectangles the layout gives them, and leaves
// the background alone around them.
TEST_F(GLRenderTest, ThePanelAndTheTextAreDrawnWhereTheLayoutPutsThem) {
    const auto rect = [](const char* name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
        GameObject* object = GameObject::Create(name);
        auto* r = object->AddComponent<engine::UIRect>();
        r->anchorMin = r->anchorMax = r->pivot = anchor;
        r->anchoredPosition = position;
        r->size = size;
        return object;
    };
    const Color ink(0.0f, 0.0f, 0.0f);
    const Color card(1.0f, 1.0f, 0.0f);
    // Reference pixels are six window pixels here (540 x 960 onto 90 x 160).
    GameObject* panel = rect("Panel", {0, 1}, {12, -12}, {180, 120});
    panel->AddComponent<engine::UIImage>()->color = card;
    GameObject* label = rect("Label", {1, 0}, {-12, 12}, {420, 180});
    auto* text = label->AddComponent<engine::UIText>();
    text->text = "MM";
    text->fontSize = 170.0f;
    text->color = ink;
    const engine::Image image = Frame();

    const auto inside = [](const GameObject* object, int x, int y) {
        const auto* r = object->GetComponent<engine::UIRect>();
        return r->Contains({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
    };
    int panelPixels = 0, inkPixels = 0, strayPixels = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Pixel p = At(image, x, y);
            if (inside(panel, x, y)) {
                panelPixels += Near(p, card) ? 1 : 0;
            } else if (inside(label, x, y)) {
                inkPixels += Near(p, ink, 40) ? 1 : 0;
            } else {
                strayPixels += Near(p, GradientAt(y), 3) ? 0 : 1;
            }
        }
    }
    const auto* panelRect = panel->GetComponent<engine::UIRect>();
    EXPECT_NEAR(panelRect->screenMin.x, 2.0f, 0.01f);
    EXPECT_NEAR(panelRect->screenMin.y, 2.0f, 0.01f);
    EXPECT_EQ(panelPixels, 30 * 20);
    EXPECT_GT(inkPixels, 40) << "the text left no ink in its rectangle";
    EXPECT_EQ(strayPixels, 0);
}

// Without multisampling, the edge filter softens a piece's silhouette: pixels between the piece
// and the background get in-between colours, while flat areas keep theirs exactly.
TEST_F(GLRenderNoMultisamplingTest, EdgeSmoothingBlendsSilhouettesOnly) {
    const Color dark(0.1f, 0.1f, 0.1f);
    // Turned, so that its sides cross the pixel grid at an angle.
    Cube({0.0f, 0.0f, 0.0f}, 1.5f, dark)->gameObject()->SetLocalEulerAngles({0.0f, 0.0f, 20.0f});
    camera->background->SetColor("_TopColor", Color::White());
    camera->background->SetColor("_BottomColor", Color::White());
    const auto inBetween = [](const engine::Image& image) {
        int count = 0;
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y) {
                const Pixel p = At(image, x, y);
                if (p.g > 40 && p.g < 215) ++count;
            }
        return count;
    };
    gl_.renderer->SetEdgeSmoothing(false);
    const engine::Image hard = Frame();
    gl_.renderer->SetEdgeSmoothing(true);
    const engine::Image soft = Frame();
    gl_.renderer->SetEdgeSmoothing(false);
    // The cube's own shading has no in-between greys; the filter makes a band along its sides.
    EXPECT_GT(inBetween(soft), inBetween(hard) + 40);
    EXPECT_TRUE(Near(At(soft, kWidth / 2, kHeight / 2), dark, 0));
    EXPECT_TRUE(Near(At(soft, 2, 2), Color::White(), 1));
}

// Under a UI panel that lets almost nothing through a stair step is not seen: the filter leaves
// out the rows such a panel covers right across, and keeps those above and below.
TEST_F(GLRenderNoMultisamplingTest, EdgeSmoothingLeavesOutRowsANearlyOpaquePanelCovers) {
    Cube({0.0f, 0.0f, 0.0f}, 1.5f, Color(0.1f, 0.1f, 0.1f))
        ->gameObject()
        ->SetLocalEulerAngles({0.0f, 0.0f, 20.0f});
    // 20 of the window's 160 rows, across the cube's middle.
    engine::UIImage* panel = Panel(Color::White(), {0.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 120.0f});
    const auto filterDraws = [&](float alpha) {
        panel->color = Color(1.0f, 1.0f, 1.0f, alpha);
        gl_.renderer->SetEdgeSmoothing(true);
        Frame();
        const int withFilter = gl_.renderer->stats().drawCalls;
        gl_.renderer->SetEdgeSmoothing(false);
        Frame();
        return withFilter - gl_.renderer->stats().drawCalls;
    };
    EXPECT_EQ(filterDraws(0.5f), 1) << "a see-through panel leaves the cube's one rectangle";
    EXPECT_EQ(filterDraws(0.95f), 2) << "the covered rows split it in two";
}

// ---------------------------------------------------------------------------------------------

struct RendererNameCase {
    const char* glRenderer;
    bool software;
};

TEST(RenderQualityTest, KnowsSoftwareRasterizersByName) {
    const RendererNameCase cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer (swrast)", true},
        {"LLVMpipe", true},
        // A browser's own rasterizer, as its WebGL names the driver underneath.
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader "
         "driver)",
         true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
        {"", false},
    };
    for (const RendererNameCase& c : cases)
        EXPECT_EQ(engine::RenderQuality::IsSoftware(c.glRenderer), c.software) << c.glRenderer;
}

struct SamplesCase {
    int requested;
    engine::QualityPreference preference;
    bool unseen;
    bool software;
    int samples;
    bool dependsOnDriver;
};

TEST(RenderQualityTest, CommandLineThenPreferenceThenDriver) {
    using engine::QualityPreference;
    const SamplesCase cases[] = {
        // --msaa wins over everything.
        {2, QualityPreference::Fast, false, true, 2, false},
        {0, QualityPreference::Smooth, false, false, 0, false},
        {8, QualityPreference::Auto, true, true, 8, false},
        // Then the preference, on any driver and even unseen.
        {-1, QualityPreference::Smooth, false, true, 4, false},
        {-1, QualityPreference::Smooth, true, true, 4, false},
        {-1, QualityPreference::Fast, false, false, 0, false},
        // Then the driver: a GPU multisamples, a software rasterizer and unseen runs do not.
        {-1, QualityPreference::Auto, false, false, 4, true},
        {-1, QualityPreference::Auto, false, true, 0, true},
        {-1, QualityPreference::Auto, true, false, 0, false},
    };
    for (const SamplesCase& c : cases) {
        EXPECT_EQ(engine::RenderQuality::Samples(c.requested, c.preference, c.unseen, c.software),
                  c.samples)
            << "requested " << c.requested << ", preference " << static_cast<int>(c.preference)
            << ", unseen " << c.unseen << ", software " << c.software;
        EXPECT_EQ(engine::RenderQuality::DependsOnDriver(c.requested, c.preference, c.unseen),
                  c.dependsOnDriver)
            << "requested " << c.requested << ", preference " << static_cast<int>(c.preference);
    }
}

// Mesa's software rasterizer reads its thread count from the environment: a Linux matter.
#if !defined(_WIN32)
TEST(RenderQualityTest, SoftwareThreadLimitLeavesAUsersSettingAlone) {
    using engine::RenderQuality;
    const std::string ours = std::to_string(RenderQuality::kSoftwareThreads);
    ASSERT_NE(RenderQuality::SoftwareThreadsValue(nullptr, 0), nullptr);
    EXPECT_EQ(RenderQuality::SoftwareThreadsValue(nullptr, 0), ours);
    // Multisampling asked for on a software driver keeps every core.
    EXPECT_EQ(RenderQuality::SoftwareThreadsValue(nullptr, 4), nullptr);
    for (const char* user : {"8", "1", "", "0"})
        EXPECT_EQ(RenderQuality::SoftwareThreadsValue(user, 0), nullptr) << "'" << user << "'";

    const char* name = RenderQuality::kSoftwareThreadsVariable;
    const char* before = std::getenv(name);
    const std::string saved = before ? before : "";
    setenv(name, "7", 1);
    RenderQuality::LimitSoftwareThreads(0);
    EXPECT_STREQ(std::getenv(name), "7");
    unsetenv(name);
    RenderQuality::LimitSoftwareThreads(0);
    EXPECT_EQ(std::getenv(name) ? std::string(std::getenv(name)) : "", ours);
    if (before)
        setenv(name, saved.c_str(), 1);
    else
        unsetenv(name);
}
#endif

class RenderQualityPreferenceTest : public testing_support::WorldTest {};

TEST_F(RenderQualityPreferenceTest, UnknownPreferenceValuesReadAsAuto) {
    using engine::QualityPreference;
    EXPECT_EQ(engine::RenderQuality::Preference(), QualityPreference::Auto);
    const std::pair<int, QualityPreference> cases[] = {{1, QualityPreference::Fast},
                                                       {2, QualityPreference::Smooth},
                                                       {0, QualityPreference::Auto},
                                                       {3, QualityPreference::Auto},
                                                       {-1, QualityPreference::Auto}};
    for (const auto& [stored, read] : cases) {
        engine::Preferences::SetInt(engine::RenderQuality::kPreferenceKey, stored);
        EXPECT_EQ(engine::RenderQuality::Preference(), read) << stored;
    }
}

// ---------------------------------------------------------------------------------------------

struct MeshCase {
    const char* name;
    std::shared_ptr<engine::Mesh> (*make)();
};

// Every triangle winds counter-clockwise seen from the side its vertex normals point to, and
// normals are unit length: the backend culls and lights by these.
TEST(MeshBuilders, WindingAgreesWithNormals) {
    const MeshCase cases[] = {
        {"BevelledCube", [] { return engine::Mesh::BevelledCube(1.0f, 0.1f); }},
        {"ArchQuarter", [] { return engine::Mesh::ArchQuarter(1.0f, 0.9f, 1.0f, 0.08f); }},
        {"ArchQuarter small radius",
         [] { return engine::Mesh::ArchQuarter(1.0f, 1.0f, 0.2f, 0.0f); }},
        {"Ring", [] { return engine::Mesh::Ring(0.5f, 1.0f, 24); }},
        {"Band", [] { return engine::Mesh::Band(1.2f, 0.05f, 24); }},
        {"Quad", [] { return engine::Mesh::Quad(); }},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = c.make();
        ASSERT_FALSE(mesh->indices.empty());
        ASSERT_EQ(mesh->indices.size() % 3, 0u);
        for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
            const auto& a = mesh->vertices[mesh->indices[i]];
            const auto& b = mesh->vertices[mesh->indices[i + 1]];
            const auto& d = mesh->vertices[mesh->indices[i + 2]];
            const glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            ASSERT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0.0f) << "triangle " << i / 3;
            ASSERT_NEAR(glm::length(a.normal), 1.0f, 1e-4f);
        }
    }
}

// The bevelled cube is closed and convex: every face looks away from its centre.
TEST(MeshBuilders, CubeFacesLookOutwardAndFitItsSize) {
    auto mesh = engine::Mesh::BevelledCube(2.0f, 0.2f);
    for (const auto& v : mesh->vertices) {
        EXPECT_LE(glm::length(glm::max(glm::abs(v.position) - 1.0f, 0.0f)), 1e-5f);
        EXPECT_GT(glm::dot(v.normal, v.position), 0.0f);
    }
}

// Four quarters turned by slot * 90 degrees about +Y and placed at R * (size/2, 0, size/2) tile a
// disc of radius `size` without overlapping: the gap separates them and nothing leaves the disc.
TEST(MeshBuilders, ArchQuartersTileARoundLayer) {
    const float size = 1.0f, gap = 0.1f;
    auto mesh = engine::Mesh::ArchQuarter(size, 0.9f, size, gap);
    for (int slot = 0; slot < 4; ++slot) {
        const glm::quat turn = glm::angleAxis(glm::radians(90.0f * slot), glm::vec3(0, 1, 0));
        const glm::vec3 centre = turn * glm::vec3(0.5f * size, 0.0f, 0.5f * size);
        const glm::vec2 quadrant(centre.x > 0 ? 1.0f : -1.0f, centre.z > 0 ? 1.0f : -1.0f);
        for (const auto& v : mesh->vertices) {
            const glm::vec3 p = centre + turn * v.position;
            // Inside its own quadrant, half the gap away from the axes.
            EXPECT_GE(p.x * quadrant.x, 0.5f * gap - 1e-4f) << "slot " << slot;
            EXPECT_GE(p.z * quadrant.y, 0.5f * gap - 1e-4f) << "slot " << slot;
            EXPECT_LE(std::hypot(p.x, p.z), size + 1e-4f) << "slot " << slot;
            EXPECT_LE(std::abs(p.y), 0.45f + 1e-5f);
        }
    }
}

TEST(ScreenCaptureTest, PngRoundTripKeepsPixelsAndRowOrder) {
    engine::Image image;
    image.width = 3;
    image.height = 2;
    image.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    const auto png = engine::ScreenCapture::EncodePng(image);
    ASSERT_FALSE(png.empty());
    int w = 0, h = 0, n = 0;
    stbi_uc* decoded =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 3);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_TRUE(std::equal(image.rgb.begin(), image.rgb.end(), decoded));
    stbi_image_free(decoded);

    EXPECT_TRUE(engine::ScreenCapture::EncodePng(engine::Image{}).empty());
    const std::string dir = testing_support::MakeTempDir("png");
    EXPECT_FALSE(engine::ScreenCapture::WritePng(dir + "/none/x.png", image));
    EXPECT_TRUE(engine::ScreenCapture::WritePng(dir + "/x.png", image));
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------------------------------------

// Through a POSIX shell's command line: Windows builds leave these to Linux.
#if !defined(_WIN32)
struct BinaryRun {
    const char* name;
    const char* args;
    int exitCode;
    bool writesPng;
    // The frame shows the menu drawn on GL: the demo tower and the title over the gradient.
    bool drawsMenu;
};

// Pixels of an 8-bit RGB frame that stand out from the background gradient, which is one colour
// per row: the row's colour is taken at its left edge.
int StandOut(const stbi_uc* pixels, int w, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        const stbi_uc* edge = pixels + static_cast<std::size_t>(y) * w * 3;
        for (int x = x0; x < x1; ++x) {
            const stbi_uc* p = pixels + (static_cast<std::size_t>(y) * w + x) * 3;
            const int d =
                std::abs(p[0] - edge[0]) + std::abs(p[1] - edge[1]) + std::abs(p[2] - edge[2]);
            n += d > 60 ? 1 : 0;
        }
    }
    return n;
}

// The game binary runs headless, draws its first scene and leaves the last frame as a PNG; a
// broken command line is refused.
TEST(HeadlessBinary, RunsAndWritesTheLastFrame) {
    const BinaryRun runs[] = {
        {"GL", "--headless --frames 120 --seed 3", 0, true, true},
        {"null renderer", "--headless --null-renderer --seconds 1", 0, true, false},
        {"bad frame count", "--headless --frames many", 2, false, false},
    };
    for (const BinaryRun& run : runs) {
        SCOPED_TRACE(run.name);
        const std::string dir = testing_support::MakeTempDir("bin");
        const std::string png = dir + "/shot.png";
        const std::string command = std::string("SDL_AUDIODRIVER=dummy '") + QUADRELLE_BINARY +
                                    "' " + run.args + " --screenshot '" + png + "' --data-dir '" +
                                    dir + "' 2>/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), run.exitCode);
        if (run.writesPng) {
            int w = 0, h = 0, n = 0;
            stbi_uc* pixels = stbi_load(png.c_str(), &w, &h, &n, 3);
            ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
            EXPECT_EQ(w, 540);
            EXPECT_EQ(h, 960);
            std::set<std::uint32_t> colours;
            for (int i = 0; i < w * h; i += 97)
                colours.insert(static_cast<std::uint32_t>(
                    pixels[i * 3] << 16 | pixels[i * 3 + 1] << 8 | pixels[i * 3 + 2]));
            EXPECT_GT(colours.size(), 20u) << "the frame is nearly one flat colour";
            if (run.drawsMenu) {
                // The demo tower stands in the middle, from the title down to the menu card.
                const int tower = StandOut(pixels, w, 250, 290, 250, 620);
                EXPECT_GT(tower, 40 * 370 * 9 / 10) << "the tower's cubes are missing";
                // The title's letters reach out to both sides of the tower.
                EXPECT_GT(StandOut(pixels, w, 60, 190, 110, 180), 1500) << "no title on the left";
                EXPECT_GT(StandOut(pixels, w, 350, 480, 110, 180), 1500) << "no title on the right";
                EXPECT_LT(StandOut(pixels, w, 20, 180, 400, 600), 50) << "the sky is not clear";
            }
            stbi_image_free(pixels);
        } else {
            EXPECT_FALSE(std::filesystem::exists(png));
        }
        std::filesystem::remove_all(dir);
    }
}

// A headless run that cannot load EGL stops with code 1 and one line that says what it needs,
// rather than drawing nothing into a screenshot that looks like a finished run; without GL
// asked for, the same run goes on as before.
TEST(HeadlessBinary, WithoutEglStopsWithOneLineUnlessNoGlIsAsked) {
    struct Case {
        const char* name;
        const char* args;
        int exitCode;
        bool writesPng;
    };
    const Case cases[] = {
        {"GL asked for", "--headless --frames 30 --seed 3", 1, false},
        {"null renderer", "--headless --null-renderer --frames 30 --seed 3", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = testing_support::MakeTempDir("noegl");
        const std::string png = dir + "/shot.png";
        const std::string log = dir + "/stderr.txt";
        // SDL loads EGL by this name; a path that does not exist is a system without it.
        const std::string command =
            std::string("SDL_AUDIODRIVER=dummy SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1 '") +
            QUADRELLE_BINARY + "' " + c.args + " --screenshot '" + png + "' --data-dir '" + dir +
            "/data' 2>'" + log + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        EXPECT_EQ(std::filesystem::exists(png), c.writesPng);
        const std::string text = testing_support::ReadText(log);
        if (c.exitCode != 0) {
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
            EXPECT_NE(text.find("EGL"), std::string::npos) << text;
            EXPECT_NE(text.find("--null-renderer"), std::string::npos) << text;
        }
        std::filesystem::remove_all(dir);
    }
}
#endif

}  // namespace
