// The camera through long bot games: every second, on several window shapes, the player piece
// keeps most of the size it had at the start and stays clear of the HUD's top row, and the
// tower's top lines stay in view below it, while the camera moves without a jump.
#include <algorithm>
#include <cstdio>
#include <glm/glm.hpp>
#include <limits>

#include "board/BoardBot.h"
#include "board/TowerCamera.h"
#include "board_test_support.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"

using board_test::BoardTest;
using board_test::LineOf;
using engine::GameObject;

namespace {

struct Box {
    glm::vec2 min{std::numeric_limits<float>::max()};
    glm::vec2 max{std::numeric_limits<float>::lowest()};
    void Add(glm::vec2 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    bool Empty() const { return min.x > max.x; }
    bool Meets(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

struct Window {
    int w, h;
};

class CameraTest : public board_test::GameWithHudTest {
protected:
    // Window pixels (y down) of a world point, as the renderer projects it.
    glm::vec2 Pixel(glm::vec3 world, Window window) const {
        const engine::Camera* camera = CurrentGameScene().camera;
        const float aspect = static_cast<float>(window.w) / static_cast<float>(window.h);
        const glm::vec4 clip =
            camera->ProjectionMatrix(aspect) * camera->ViewMatrix() * glm::vec4(world, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {(ndc.x + 1.0f) * 0.5f * static_cast<float>(window.w),
                (1.0f - ndc.y) * 0.5f * static_cast<float>(window.h)};
    }
    // The screen box of every cube of some lines, from their meshes' corners.
    Box LinesBox(const std::vector<GameObject*>& lines, Window window) const {
        Box box;
        for (const GameObject* line : lines) {
            for (const GameObject* piece : LineOf(line)->linePieces) {
                if (!piece) continue;
                const auto* renderer = piece->GetComponent<engine::MeshRenderer>();
                const glm::mat4 toWorld = piece->localToWorldMatrix();
                for (const engine::Vertex& v : renderer->mesh->vertices)
                    box.Add(Pixel(glm::vec3(toWorld * glm::vec4(v.position, 1.0f)), window));
            }
        }
        return box;
    }
    // Screen width of a layer of the player piece (two cells across, at its lowest line), which
    // neither its shape nor the world's turn changes.
    float PieceWidth(Window window) const {
        const glm::vec3 at = board->rotatingPlayerClones.front()->position();
        const glm::vec3 right = CurrentGameScene().camera->gameObject()->right();
        const float cells = 2.0f * board->pieceHeight;
        return Pixel(at + right * (cells * 0.5f), window).x -
               Pixel(at - right * (cells * 0.5f), window).x;
    }
    // The HUD's top row: the pause and sound buttons and the score and level read-outs.
    std::vector<Box> HudRow(Window window) const {
        engine::UISystem::Layout(window.w, window.h);
        std::vector<Box> boxes;
        const engine::Component* parts[] = {hud->pauseButton, hud->toggleSoundImage,
                                            hud->scoreLabel,  hud->scoreText,
                                            hud->levelLabel,  hud->levelText};
        for (const engine::Component* part : parts) {
            if (!part->gameObject()->activeInHierarchy()) continue;
            const auto* rect = part->gameObject()->GetComponent<engine::UIRect>();
            Box box;
            box.Add(rect->screenMin);
            box.Add(rect->screenMin + rect->screenSize);
            boxes.push_back(box);
        }
        return boxes;
    }

    int highestLevel = 0;

    // Plays a seeded bot game and checks the framing once a second, with the piece at rest.
    // Notes the highest level the game reached.
    void PlayAndCheck(SpawnControllerType mode, int seconds) {
        DataManager::Instance()->SetSeenTutorialFlag(1);
        StartGame(mode);
        auto* bot = GameObject::Create("bot")->AddComponent<BoardBot>();
        bot->board = board;
        bot->restartWhenOver = true;
        auto* rig = CurrentGameScene().camera->gameObject()->GetComponent<TowerCamera>();
        ASSERT_NE(rig, nullptr);
        const Window windows[] = {{540, 960}, {320, 480}, {1280, 720}, {720, 1560}};
        WaitForRest();
        std::vector<float> startWidth;
        for (const Window& window : windows) startWidth.push_back(PieceWidth(window));
        float lowestWidthRatio = 1.0f;
        float steepest = 0.0f;
        glm::vec3 last = rig->gameObject()->position();
        float lastPitch = rig->gameObject()->eulerAngles().x;
        int frame = 0;
        const auto step = [&] {
            Step(1);
            engine::Input::BeginEvents();
            ++frame;
            // No jump: the camera moves and turns at most a little in one step.
            const glm::vec3 now = rig->gameObject()->position();
            const float pitch = rig->gameObject()->eulerAngles().x;
            EXPECT_LT(glm::distance(now, last), 1.0f) << "frame " << frame;
            EXPECT_LT(std::abs(pitch - lastPitch), 1.5f) << "frame " << frame;
            last = now;
            lastPitch = pitch;
        };
        int checked = 0;
        for (int second = 1; second <= seconds; ++second) {
            while (frame < second * 60) step();
            // The check waits for a piece at rest in a running game (at most three seconds).
            for (int wait = 0; wait < 180 && !(board->canRotate && !board->gameOver &&
                                               !board->isEnding && !board->removingAllStack);
                 ++wait)
                step();
            if (!board->canRotate || board->gameOver || board->isEnding) continue;
            ++checked;
            highestLevel = std::max(highestLevel, board->Level());
            steepest = std::max(steepest, rig->gameObject()->eulerAngles().x);
            std::vector<GameObject*> topLines(
                board->spawnedClones.end() -
                    std::min<std::ptrdiff_t>(2, std::ssize(board->spawnedClones)),
                board->spawnedClones.end());
            {
                // The fog leaves the tower's top line readable however far below it is.
                const GameObject* eye = rig->gameObject();
                const float depth = glm::dot(
                    board->spawnedClones.back()->position() - eye->position(), eye->forward());
                const engine::Material& fog = *CurrentGameScene().pieces;
                EXPECT_LT((depth - fog.fogStart) / (fog.fogEnd - fog.fogStart), 0.5f)
                    << "second " << second;
            }
            for (std::size_t i = 0; i < std::size(windows); ++i) {
                const Window window = windows[i];
                SCOPED_TRACE(testing::Message()
                             << "second " << second << ", " << window.w << "x" << window.h);
                const float width = PieceWidth(window);
                lowestWidthRatio = std::min(lowestWidthRatio, width / startWidth[i]);
                EXPECT_GE(width, 0.8f * startWidth[i]);
                const Box piece = LinesBox(board->rotatingPlayerClones, window);
                const Box tower = LinesBox(topLines, window);
                ASSERT_FALSE(piece.Empty());
                ASSERT_FALSE(tower.Empty());
                for (const Box& hudBox : HudRow(window)) {
                    EXPECT_FALSE(piece.Meets(hudBox)) << piece.min.y << " " << hudBox.max.y;
                    EXPECT_FALSE(tower.Meets(hudBox));
                }
                // The tower's top line shows below the piece, inside the window.
                EXPECT_GT(tower.min.y, piece.min.y);
                EXPECT_LT(tower.min.y, static_cast<float>(window.h));
                if (HasFailure()) return;
            }
        }
        std::printf(
            "%d checks, piece %.0f px wide at 540x960 at the start, smallest %.0f%% of "
            "that, steepest %.1f deg, "
            "highest level %d, tower top %.1f\n",
            checked, startWidth[0], 100.0f * lowestWidthRatio, steepest, highestLevel,
            board->spawnedClones.back()->position().y);
        EXPECT_GE(checked, seconds / 2);
    }
};

TEST_F(CameraTest, ALongSurvivalGameKeepsThePieceLargeAndClearOfTheHud) {
    PlayAndCheck(SpawnControllerType::SURVIVAL, 120);
}

TEST_F(CameraTest, AStandardGameAcrossLevelChangesKeepsThePieceLargeAndClearOfTheHud) {
    PlayAndCheck(SpawnControllerType::STANDARD, 120);
    EXPECT_GE(highestLevel, 2);
}

}  // namespace
