// The game scene (scene 1): the camera and light framing the tower in a portrait window, the
// gradient background, the turning game world with the player container, slot cells and danger
// ring, the next-piece preview, the BRICK PICK target markers, the four pre-warmed pools, the
// board controller and the HUD. BuildGameScene is the scene's builder; the layout numbers are
// here so that tools can line up with them (the overlay's pixels are in hud/HudLayout.h).
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/render/Render.h"

class SpawnController;
class ScoreController;

struct GameSceneLayout {
    // The line pitch; cubes are a little smaller so neighbouring layers read apart.
    static constexpr float pieceHeight = 1.0f;
    // Half the width of a cell: slot cells are centred at (+-h, 0, +-h) around the tower axis.
    static constexpr float cellOffset = 0.5f;
    // The starting tower: six lines from -6 up to -1.
    static constexpr int startStepsCount = 6;
    static constexpr float bottomPositionStart = -6.0f;
    // The player container stands at world height playerPiecesSpawnPosition (the flip turns
    // about a centre that assumes it); the piece's lowest line rests playerPiecesPosition above
    // it, at 5, and glides in from 3 higher. The game ends when the tower's top line reaches 4.
    static constexpr float playerPiecesSpawnPosition = 3.0f;
    static constexpr float playerPiecesPosition = 2.0f;
    // Degrees per second of the world's slow turn: a full turn in a little over a minute.
    static constexpr float rotationSpeed = 5.0f;

    // Clones built when the scene loads; play never grows a pool.
    static constexpr int lineClones = 96;
    static constexpr int pieceClones = 384;
    static constexpr int previewClones = 8;
    static constexpr int effectClones = 48;

    // The window the camera frames, in reference pixels, and the camera: it looks down at the
    // tower at cameraPitch with viewTop at the top of its view (the resting piece with room for
    // the HUD above it). The middle of the player zone, zoneMiddle, keeps its place on the screen
    // and nearly its distance while the sinking tower's top is followed: the camera backs away at
    // most to cameraMaxDistance, so the piece keeps most of its size, then rises and looks down
    // as far as cameraMaxPitch.
    static constexpr float screenWidth = 540.0f;
    static constexpr float screenHeight = 960.0f;
    static constexpr float fieldOfView = 46.0f;
    static constexpr float cameraPitch = 11.0f;
    static constexpr float cameraMaxPitch = 62.0f;
    static constexpr float viewTop = 10.1f;
    static constexpr float zoneMiddle = 6.6f;
    static constexpr float cameraDistance = 17.0f;
    static constexpr float cameraMaxDistance = 19.2f;

    // The preview and the BRICK PICK markers stand where HudLayout places them on the screen,
    // this far in front of the camera, whose children they are: nearer than the tower and clear
    // of the fog.
    static constexpr float overlayDepth = 9.0f;
};

// What a build of the game scene made, for tools, tests and the HUD.
struct GameSceneRefs {
    SpawnController* board = nullptr;
    ScoreController* hud = nullptr;
    engine::Camera* camera = nullptr;
    // The camera's gradient background (the HUD's bgRenderer material) and the pieces' shared
    // material (the HUD's CubesMaterial once the game has started).
    std::shared_ptr<engine::Material> background;
    std::shared_ptr<engine::Material> pieces;
};

// Builds scene 1. Registered with the world as the game scene.
void BuildGameScene();
// The same scene with the board and no HUD over it: nothing shows the game, no card holds the
// input and the back key stays in the game. For tests and tools that watch the board alone.
void BuildGameSceneWithoutHud();

// The objects of the most recent build of the game scene.
const GameSceneRefs& CurrentGameScene();

// The point, in the camera's own frame, that shows at a reference pixel (from the top-left
// corner) at a distance in front of the camera, for a window of the reference shape. Objects
// that stay put on the screen are children of the camera at such points.
glm::vec3 GameSceneCameraPointAtPixel(glm::vec2 pixel, float depth);
