/*
 * Builds a title scene from engine objects: camera, light, a tower of quarter pieces and a canvas
 * with texts and a play button. BuildPlaceholderScene is the entry point. It picks two theme
 * colours for the background gradient and mixes them into the fog colour that BuildTower puts on
 * its material, so the haze matches what lies behind the tower. BuildUI takes nothing from the
 * tower, and its button loads the game scene.
 */
#include "scenes/PlaceholderScene.h"

#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "board/FallingPatterns.h"
#include "colour/ColorUtils.h"
#include "colour/StackColorHandler.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "util/SceneId.h"
#include "util/SmallComponents.h"

namespace {

constexpr int kLayers = 8;
constexpr float kCell = 1.0f;
constexpr float kPieceHeight = 0.92f;
constexpr float kLinePitch = 1.0f;
constexpr float kGap = 0.08f;

// Reads the table as rows of three, with the row wrapping: with 4 rows, Theme(5, 1) takes index 1
// * 3 + 1 = 4. The shade does not wrap and must be 0 to 2, the row must not be negative, and the
// table needs at least three entries, or the remainder has a zero divisor.
engine::Color Theme(int triple, int shade) {
    const int count = static_cast<int>(ColorUtils::colorThemePatterns.size()) / 3;
    return ColorUtils::colorThemePatterns[static_cast<std::size_t>((triple % count) * 3 + shade)]
        .ToColor();
}

engine::GameObject* MakeText(engine::GameObject* parent, const char* name, glm::vec2 position,
                             glm::vec2 size, const char* text, float fontSize, bool bold,
                             engine::Color color) {
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    auto* rect = object->AddComponent<engine::UIRect>();
    // Anchor and pivot are both the top centre, so the position counts from the parent's top edge
    // and a negative y moves the text down.
    rect->anchorMin = rect->anchorMax = {0.5f, 1.0f};
    rect->pivot = {0.5f, 1.0f};
    rect->anchoredPosition = position;
    rect->size = size;
    auto* label = object->AddComponent<engine::UIText>();
    label->text = text;
    label->fontSize = fontSize;
    label->bold = bold;
    label->color = color;
    return object;
}

void BuildTower(const engine::Color& fog) {
    engine::GameObject* tower = engine::GameObject::Create("Tower");
    tower->AddComponent<SimpleRotator>()->speed = 14.0f;

    auto mesh = engine::Mesh::ArchQuarter(kCell, kPieceHeight, kCell, kGap);
    // All 24 pieces share this mesh and material. The layer colour comes from each renderer's
    // vertex colour, so the material itself stays white.
    auto material = std::make_shared<engine::Material>(engine::ShaderKind::LitFogged);
    material->SetColor("_Color", engine::Color::White());
    material->SetColor("_FogColor", fog);
    // Only the far side of the tower takes on a little of the sky.
    material->fogStart = 24.0f;
    material->fogEnd = 60.0f;

    // One band of the line gradient spread over the whole tower, from a warm red to a lime.
    StackColorHandler colours;
    colours.stepColor = kLayers;
    colours.colorTo = FallingPatterns::GetPatterColor(8, false);
    for (int layer = 0; layer < kLayers; ++layer) {
        const engine::Color colour = colours.GetNextColor();
        // The target changes only after the first colour has been taken: layer 0 is made with
        // pattern 8 as its target, layers 1 to 7 with pattern 6.
        if (layer == 0) colours.colorTo = FallingPatterns::GetPatterColor(6, false);
        // Three pieces and one gap per line, the gap walking round as the tower rises.
        const int gap = (layer * 3 + 1) % 4;
        // For layers 0 to 4 the gap is slot 1, 0, 3, 2, 1: one step back per layer, a full round
        // every four.
        for (int slot = 0; slot < 4; ++slot) {
            if (slot == gap) continue;
            engine::GameObject* piece =
                engine::GameObject::Create("::" + std::to_string(slot), tower);
            const glm::quat turn =
                glm::angleAxis(glm::radians(90.0f * static_cast<float>(slot)), glm::vec3(0, 1, 0));
            const float y = (static_cast<float>(layer) + 0.5f) * kLinePitch;
            // The same turn moves the piece round the axis and rotates it, so the quarters fit
            // together: slot 0 sits at x 0.5, z 0.5 and slot 1 at x 0.5, z -0.5.
            piece->SetLocalPosition(glm::vec3(0, y, 0) +
                                    turn * glm::vec3(0.5f * kCell, 0.0f, 0.5f * kCell));
            piece->SetLocalRotation(turn);
            auto* renderer = piece->AddComponent<engine::MeshRenderer>();
            renderer->mesh = mesh;
            renderer->material = material;
            renderer->overrideVertexColor = true;
            renderer->vertexColor = colour;
        }
    }

    // A soft shadow under the tower grounds it on the background.
    engine::GameObject* shadow = engine::GameObject::Create("Shadow");
    shadow->SetLocalPosition({0.0f, 0.01f, 0.0f});
    auto* disc = shadow->AddComponent<engine::MeshRenderer>();
    disc->mesh = engine::Mesh::Ring(0.0f, 1.6f * kCell, 64);
    disc->material = std::make_shared<engine::Material>(engine::ShaderKind::Unlit);
    disc->material->SetColor("_Color", engine::Color(0.0f, 0.05f, 0.2f, 0.1f));
    // The disc is translucent, so it stays out of the depth buffer and cannot hide what is drawn
    // after it.
    disc->material->depthWrite = false;
}

void BuildUI() {
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    auto* root = canvas->AddComponent<engine::UIRect>();
    root->anchorMin = {0.0f, 0.0f};
    root->anchorMax = {1.0f, 1.0f};
    root->size = {0.0f, 0.0f};

    const engine::Color white = engine::Color::White();
    // A faint copy below the title lifts it off the background.
    MakeText(canvas, "TitleShadow", {0.0f, -100.0f}, {520.0f, 96.0f}, "QUADRELLE", 76.0f, true,
             {0.05f, 0.2f, 0.45f, 0.18f});
    // Same box as the shadow but 4 units higher (-96 against -100), which leaves the shadow
    // showing along the lower edges.
    MakeText(canvas, "Title", {0.0f, -96.0f}, {520.0f, 96.0f}, "QUADRELLE", 76.0f, true, white);
    // The escapes are the UTF-8 bytes of a middle dot. The space after each is needed: a hex
    // escape runs on over hex digits and would swallow the "f" of "flip".
    MakeText(canvas, "Subtitle", {0.0f, -192.0f}, {520.0f, 40.0f},
             "turn \xC2\xB7 flip \xC2\xB7 drop", 30.0f, false, {1.0f, 1.0f, 1.0f, 0.9f});

    // The way into the game, once there is one.
    engine::GameObject* play = engine::GameObject::Create("Play", canvas);
    auto* rect = play->AddComponent<engine::UIRect>();
    rect->anchorMin = rect->anchorMax = {0.5f, 0.0f};
    rect->pivot = {0.5f, 0.0f};
    rect->anchoredPosition = {0.0f, 84.0f};
    rect->size = {240.0f, 76.0f};
    auto* pill = play->AddComponent<engine::UIImage>();
    pill->color = {1.0f, 1.0f, 1.0f, 0.92f};
    // Half the height of 76, so the ends are full half circles.
    pill->cornerRadius = 38.0f;
    auto* button = play->AddComponent<engine::UIButton>();
    button->onClick = [] { LoadScene(SceneId::GAME); };

    engine::GameObject* caption = engine::GameObject::Create("Caption", play);
    auto* captionRect = caption->AddComponent<engine::UIRect>();
    captionRect->anchorMin = {0.0f, 0.0f};
    captionRect->anchorMax = {1.0f, 1.0f};
    captionRect->size = {0.0f, 0.0f};
    auto* captionText = caption->AddComponent<engine::UIText>();
    captionText->text = "PLAY";
    captionText->fontSize = 34.0f;
    captionText->color = Theme(0, 0);
}

}  // namespace

void BuildPlaceholderScene() {
    const engine::Color top = Theme(0, 1);
    const engine::Color bottom = Theme(0, 0);
    const engine::Color fog = engine::LerpUnclamped(bottom, top, 0.55f);

    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->SetPosition({0.0f, 12.5f, -25.0f});
    // Over the 25 units to the tower a 17 degree tilt drops about 7.6, so the view meets the
    // tower's axis near height 4.9, a little above its middle.
    cameraObject->SetEulerAngles({17.0f, 0.0f, 0.0f});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->fieldOfViewDegrees = 34.0f;
    camera->clearColor = bottom;
    camera->background = std::make_shared<engine::Material>(engine::ShaderKind::Gradient);
    camera->background->SetColor("_TopColor", top);
    camera->background->SetColor("_BottomColor", bottom);

    engine::GameObject* lightObject = engine::GameObject::Create("Light");
    auto* light = lightObject->AddComponent<engine::Light>();
    light->direction = {-0.45f, -0.75f, 0.5f};
    light->color = {0.5f, 0.49f, 0.46f, 1.0f};
    light->ambient = {0.6f, 0.61f, 0.66f, 1.0f};

    BuildTower(fog);
    BuildUI();
}
