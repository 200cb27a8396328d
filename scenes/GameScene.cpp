#include "scenes/GameScene.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "board/BoardGeometry.h"
#include "board/ColoredMesh.h"
#include "board/FallingPatterns.h"
#include "board/GameLine.h"
#include "board/SpawnController.h"
#include "board/SpawnControllerType.h"
#include "board/TowerCamera.h"
#include "data/DataManager.h"
#include "effects/LightShaftsSpawner.h"
#include "effects/LineRemoveEffect.h"
#include "engine/core/GameObject.h"
#include "hud/HudBoardLink.h"
#include "hud/HudBuilder.h"
#include "hud/HudLayout.h"
#include "hud/LimitWarning.h"
#include "hud/ScoreController.h"
#include "hud/ScreenAnchor.h"
#include "scenes/SceneCamera.h"
#include "services/BoardAchievements.h"

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::ShaderKind;
using Layout = GameSceneLayout;

namespace {

GameSceneRefs current;

// Lives on the board's object and forgets the build's references when the scene unloads, so
// nothing reads the board, HUD or camera of a scene that is gone.
class ForgetRefsOnUnload : public engine::Component {
public:
    SpawnController* board = nullptr;

protected:
    void OnDestroy() override {
        if (current.board == board) current = GameSceneRefs{};
    }
};

GameObject* MakeRendered(const char* name, GameObject* parent, std::shared_ptr<Mesh> mesh,
                         std::shared_ptr<Material> material, int sortOrder = 0) {
    GameObject* object = GameObject::Create(name, parent);
    auto* renderer = object->AddComponent<MeshRenderer>();
    renderer->mesh = std::move(mesh);
    renderer->material = std::move(material);
    renderer->sortOrder = sortOrder;
    return object;
}

// A piece: its mesh, the shared material and its colour record.
GameObject* MakePiece(const char* name, const std::shared_ptr<Mesh>& mesh,
                      const std::shared_ptr<Material>& material, float scale) {
    GameObject* piece = MakeRendered(name, nullptr, mesh, material);
    piece->SetLocalScale(glm::vec3(scale));
    piece->AddComponent<ColoredMesh>()->mesh = mesh;
    return piece;
}

GameObject* MakeEffect(const std::shared_ptr<Mesh>& ring, const std::shared_ptr<Mesh>& shard,
                       const std::shared_ptr<Material>& additive) {
    GameObject* root = GameObject::Create("effect");
    auto* effect = root->AddComponent<LineRemoveEffect>();
    // The effect comes out of its pool turned 270 degrees about x; its plane turns back to the
    // horizontal so the ring sweeps out around the removed layer.
    GameObject* plane = GameObject::Create("plane", root);
    plane->SetLocalEulerAngles(glm::vec3(90.0f, 0.0f, 0.0f));
    effect->plane = plane;
    GameObject* ringObject = MakeRendered("ring", plane, ring, additive, 10);
    effect->ring = ringObject->GetComponent<MeshRenderer>();
    for (int i = 0; i < LineRemoveEffect::kShards; ++i) {
        GameObject* s = MakeRendered("shard", plane, shard, additive, 10);
        effect->shards[static_cast<std::size_t>(i)] = s;
        effect->shardRenderers[static_cast<std::size_t>(i)] = s->GetComponent<MeshRenderer>();
    }
    return root;
}

}  // namespace

const GameSceneRefs& CurrentGameScene() {
    return current;
}

glm::vec3 GameSceneCameraPointAtPixel(glm::vec2 pixel, float depth) {
    // The camera looks along its own +Z with +X to the right of the screen and +Y up.
    const float halfHeight = depth * std::tan(glm::radians(Layout::fieldOfView * 0.5f));
    const float halfWidth = halfHeight * Layout::screenWidth / Layout::screenHeight;
    const float nx = pixel.x / Layout::screenWidth * 2.0f - 1.0f;
    const float ny = 1.0f - pixel.y / Layout::screenHeight * 2.0f;
    return glm::vec3(nx * halfWidth, ny * halfHeight, depth);
}

namespace {

enum class GameSceneParts { WithHud, BoardOnly };

void BuildGameSceneOf(GameSceneParts parts) {
    current = GameSceneRefs{};
    const bool arch = DataManager::Instance()->themeType == ThemeTypes::ARCH;

    // Camera, background and light.
    const SceneCamera made = CreateSceneCamera(Layout::fieldOfView);
    GameObject* cameraObject = made.object;
    const std::shared_ptr<Material>& background = made.background;
    CreateSceneLight();

    // Materials and meshes. Every piece shares one lit material that fogs into the background.
    auto pieces = std::make_shared<Material>(ShaderKind::LitFogged);
    pieces->SetColor("_Color", Color::White());
    pieces->SetColor("_FogColor", kFirstBottomColor);
    auto overlay = std::make_shared<Material>(ShaderKind::LitFogged);
    overlay->SetColor("_Color", Color::White());
    overlay->SetColor("_FogColor", kFirstBottomColor);
    overlay->fogStart = 60.0f;
    overlay->fogEnd = 80.0f;
    auto additive = std::make_shared<Material>(ShaderKind::Additive);
    additive->SetColor("_Color", Color::White());
    additive->depthWrite = false;
    auto marker = std::make_shared<Material>(ShaderKind::Unlit);
    marker->SetColor("_Color", Color(1.0f, 1.0f, 1.0f, 0.55f));
    marker->depthWrite = false;

    // An arch cell's rounded corner points along +x+z at no turn: slot 0's cell. Four turned by
    // slot * 90 degrees make one round layer.
    std::shared_ptr<Mesh> pieceMesh =
        arch ? Mesh::ArchQuarter(
                   BoardGeometry::kCubeSize + BoardGeometry::kCellGap, BoardGeometry::kLayerHeight,
                   BoardGeometry::kCubeSize + BoardGeometry::kCellGap, BoardGeometry::kCellGap)
             : Mesh::BevelledCube(BoardGeometry::kCubeSize, 0.08f);
    std::shared_ptr<Mesh> smallCube = Mesh::BevelledCube(BoardGeometry::kCubeSize, 0.1f);
    std::shared_ptr<Mesh> ringMesh = Mesh::Ring(0.86f, 1.0f, 64);
    std::shared_ptr<Mesh> shardMesh = Mesh::BevelledCube(0.16f, 0.03f);
    const float towerRadius = arch ? 1.0f : 0.5f + BoardGeometry::kCubeSize * 0.5f * 1.4142f;

    // The turning world: the tower and falling lines, and the player container at the height
    // the flip's centre assumes.
    GameObject* world = GameObject::Create("GameWorldContainer");
    // Every line can hang under the world at once: parenting them never regrows its list.
    world->ReserveChildren(Layout::lineClones + 8);
    GameObject* player = GameObject::Create("CurrentPlayerStepContainer", world);
    player->SetLocalPosition(glm::vec3(0.0f, Layout::playerPiecesSpawnPosition, 0.0f));

    // The danger line: a faint band round the tower at the lower face of the resting piece,
    // which the camera sees nearly edge-on. The game ends when the tower's top line touches it.
    const float limitHeight =
        Layout::playerPiecesSpawnPosition + Layout::playerPiecesPosition - Layout::pieceHeight;
    GameObject* limits = MakeRendered("PlayerLimits", nullptr,
                                      Mesh::Band(towerRadius + 0.16f, 0.05f, 64), marker, 5);
    limits->SetPosition(glm::vec3(0.0f, limitHeight + Layout::pieceHeight * 0.5f, 0.0f));
    // The warning glow hangs from the ring towards the tower, fading out downwards: the ring's
    // child, it flips, turns and hides with it. Its own material carries its strength.
    constexpr float kGlowHeight = 1.4f;
    auto glow = std::make_shared<Material>(ShaderKind::Unlit);
    glow->SetColor("_Color", Color(1.0f, 1.0f, 1.0f, 0.0f));
    glow->depthWrite = false;
    std::shared_ptr<Mesh> glowMesh = Mesh::Band(towerRadius + 0.22f, kGlowHeight, 64);
    for (engine::Vertex& v : glowMesh->vertices) v.color.a = v.position.y > 0.0f ? 1.0f : 0.0f;
    GameObject* glowObject = MakeRendered("LimitWarning", limits, glowMesh, glow, 4);
    glowObject->SetLocalPosition(glm::vec3(0.0f, -kGlowHeight * 0.5f, 0.0f));
    auto* warning = glowObject->AddComponent<LimitWarning>();
    warning->band = glowObject->GetComponent<MeshRenderer>();
    warning->band->SetEnabled(false);

    // The preview, a quarter of the board's spacing, turned to show its depth.
    GameObject* next = GameObject::Create("NextStepContainer", cameraObject);
    next->SetLocalPosition(
        GameSceneCameraPointAtPixel(HudLayout::previewPixel, Layout::overlayDepth));
    next->SetLocalEulerAngles(glm::vec3(-15.0f, 35.0f, 0.0f));
    // The preview stays beside the NEXT caption, which keeps to the top-right corner.
    std::vector<ScreenAnchor*> anchors;
    auto* nextAnchor = next->AddComponent<ScreenAnchor>();
    nextAnchor->offset = {Layout::screenWidth - HudLayout::previewPixel.x,
                          HudLayout::previewPixel.y};
    nextAnchor->edge = 1.0f;
    anchors.push_back(nextAnchor);

    // Soft light shafts behind the tower, fixed on the screen; the tower hides them where it
    // stands. Beyond the farthest the camera backs away to, inside its far plane.
    constexpr float kShaftDepth = 70.0f;
    const glm::vec3 corner = GameSceneCameraPointAtPixel({Layout::screenWidth, 0.0f}, kShaftDepth);
    AddLightShafts({cameraObject, kShaftDepth, corner.x, corner.y});

    // The board.
    GameObject* boardObject = GameObject::Create("SpawnController");
    auto* board = boardObject->AddComponent<SpawnController>();
    board->playerLimits = limits;
    board->mode = DataManager::Instance()->CurrentSpawnControllerType();
    board->theme = DataManager::Instance()->themeType;
    warning->board = board;
    warning->sky = background;
    board->nextStepContainer = next;
    board->currentPlayerStepContainer = player;
    board->gameWorldContainer = world;
    board->rotationSpeed = Layout::rotationSpeed;
    board->bottomPositionStart = Layout::bottomPositionStart;
    board->startStepsCount = Layout::startStepsCount;
    board->playerPiecesPosition = Layout::playerPiecesPosition;
    board->playerPiecesSpawnPosition = Layout::playerPiecesSpawnPosition;
    board->pieceHeight = Layout::pieceHeight;
    // The turn for direction +1 (+90 degrees about up) carries each cell onto the next slot's:
    // (+x, +z) -> (+x, -z) -> (-x, -z) -> (-x, +z). Slots 0 and 1 differ in z only, 0 and 3 in
    // x only, and every cell is at its line's height.
    const float h = Layout::cellOffset;
    board->gameStepSpownPositions = {glm::vec3(h, 0.0f, h), glm::vec3(h, 0.0f, -h),
                                     glm::vec3(-h, 0.0f, -h), glm::vec3(-h, 0.0f, h)};

    // The BRICK PICK target markers, hidden until targets are drawn.
    for (const glm::vec2& pixel : HudLayout::brickPickMarkerPixels) {
        GameObject* shape = MakePiece("BrickPickShape", smallCube, overlay, 0.3f);
        shape->SetParent(cameraObject, false);
        shape->SetLocalPosition(GameSceneCameraPointAtPixel(pixel, Layout::overlayDepth));
        shape->SetLocalEulerAngles(glm::vec3(-20.0f, 35.0f, 0.0f));
        // Each marker stays beside its counter, which keeps to the top-left corner.
        auto* anchor = shape->AddComponent<ScreenAnchor>();
        anchor->offset = pixel;
        anchors.push_back(anchor);
        shape->SetActive(false);
        board->brickPickShapes.push_back(shape);
    }

    // The pools. A line template has no children: every child of a line is one of its pieces.
    board->Pool = engine::ObjectPool(
        "lines",
        [] {
            GameObject* line = GameObject::Create("line");
            line->AddComponent<GameLine>();
            return line;
        },
        Layout::lineClones);
    board->PoolGamePiece = engine::ObjectPool(
        "pieces", [pieceMesh, pieces] { return MakePiece("piece", pieceMesh, pieces, 1.0f); },
        Layout::pieceClones);
    board->NextPoolGamePiece = engine::ObjectPool(
        "preview", [smallCube, overlay] { return MakePiece("next", smallCube, overlay, 0.25f); },
        Layout::previewClones);
    board->DestroyEffectPool = engine::ObjectPool(
        "effects",
        [ringMesh, shardMesh, additive] { return MakeEffect(ringMesh, shardMesh, additive); },
        Layout::effectClones);

    // The HUD starts before the board: the board's game start uses what the HUD's start makes.
    // The camera follows the tower once the board has built it.
    auto* rig = cameraObject->AddComponent<TowerCamera>();
    rig->board = board;
    rig->fogged = pieces;
    rig->pitch = Layout::cameraPitch;
    rig->maxPitch = Layout::cameraMaxPitch;
    rig->fieldOfView = Layout::fieldOfView;
    rig->viewTop = Layout::viewTop;
    rig->zoneMiddle = Layout::zoneMiddle;
    rig->minDistance = Layout::cameraDistance;
    rig->maxDistance = Layout::cameraMaxDistance;
    rig->startOrder = 20;
    rig->PlaceAt(0.0f);

    ScoreController* hud = parts == GameSceneParts::WithHud ? BuildHud(board, background) : nullptr;
    for (ScreenAnchor* anchor : anchors) {
        anchor->camera = made.camera;
        anchor->depth = Layout::overlayDepth;
        // Without a HUD the markers keep the place they were built at.
        if (hud) anchor->screen = hud->gameObject()->GetComponent<engine::UIRect>();
    }
    board->startOrder = 10;
    // The board announces; the HUD shows it and is the screen the board asks, and the
    // achievements count it.
    if (hud) {
        board->AddListener(&hud->BoardLink());
        board->screen = &hud->BoardLink();
    }
    board->AddListener(&SharedBoardAchievements());

    boardObject->AddComponent<ForgetRefsOnUnload>()->board = board;
    current.board = board;
    current.hud = hud;
    current.camera = made.camera;
    // The piece in the player's hands keeps a rim against the sky; the theme colours it.
    made.camera->rimRoot = player;
    made.camera->rimWidth = 0.07f;
    current.background = background;
    current.pieces = pieces;
}

}  // namespace

void BuildGameScene() {
    BuildGameSceneOf(GameSceneParts::WithHud);
}

void BuildGameSceneWithoutHud() {
    BuildGameSceneOf(GameSceneParts::BoardOnly);
}
