// The player's controls: swipe classification, slot renumbering, turns, flips and the drop,
// and the input gate that keeps them from overlapping.
#include <glm/gtc/quaternion.hpp>

#include "board/SwipeClassifier.h"
#include "board_test_support.h"
#include "engine/input/Input.h"

using board_test::BoardTest;
using board_test::LineOf;
using board_test::MaskOf;
using engine::GameObject;

namespace {

constexpr float kSwipe = 200.0f;
void SwipeLeft() {
    engine::Input::SendSwipe({-kSwipe, 0.0f});
}
void SwipeRight() {
    engine::Input::SendSwipe({kSwipe, 0.0f});
}
void SwipeUp() {
    engine::Input::SendSwipe({0.0f, kSwipe});
}
void SwipeDown() {
    engine::Input::SendSwipe({0.0f, -kSwipe});
}

}  // namespace

TEST(SwipeClassifier, EachDirectionOwnsTheSectorAroundItsAxis) {
    struct Case {
        glm::vec2 delta;
        SwipeDirection want;
    };
    const Case cases[] = {
        {{-50, -60}, SwipeDirection::Down}, {{-60, -50}, SwipeDirection::Left},
        {{60, 10}, SwipeDirection::Right},  {{10, 60}, SwipeDirection::Up},
        {{50, 50}, SwipeDirection::None},   {{-50, 50}, SwipeDirection::None},
        {{50, -50}, SwipeDirection::None},  {{0, 0}, SwipeDirection::None},
        {{0, -1}, SwipeDirection::Down},    {{-1, 0}, SwipeDirection::Left},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifySwipe(c.delta), c.want) << c.delta.x << ", " << c.delta.y;
}

TEST(SpawnControllerShiftArray, ShiftsRightByMPlacesAndNamesTheMovedEntries) {
    // Stand-ins for pieces: only their identity and names matter here.
    engine::World::Get().Shutdown();
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c");
    GameObject* d = GameObject::Create("d");
    struct Case {
        int m;
        std::array<GameObject*, 4> want;
    };
    const Case cases[] = {{1, {d, a, b, c}}, {-1, {b, c, d, a}}, {4, {a, b, c, d}},
                          {0, {a, b, c, d}}, {2, {c, d, a, b}},  {-5, {b, c, d, a}},
                          {7, {b, c, d, a}}};
    for (const Case& k : cases) {
        std::array<GameObject*, 4> array{a, b, c, d};
        BoardTestAccess::ShiftArray(array, k.m);
        EXPECT_EQ(array, k.want) << "m = " << k.m;
    }
    // Empty entries move like the others.
    std::array<GameObject*, 4> gaps{a, nullptr, nullptr, d};
    BoardTestAccess::ShiftArray(gaps, 1);
    EXPECT_EQ(gaps, (std::array<GameObject*, 4>{d, a, nullptr, nullptr}));
    engine::World::Get().Shutdown();
}

TEST(SpawnControllerFlipAxis, FollowsTheWorldYawWithInclusiveUpperBounds) {
    struct Case {
        float yaw;
        FlipAxis want;
    };
    const Case cases[] = {{0, FlipAxis::Left},       {45, FlipAxis::Left},
                          {45.01f, FlipAxis::Back},  {135, FlipAxis::Back},
                          {135.5f, FlipAxis::Right}, {225, FlipAxis::Right},
                          {226, FlipAxis::Forward},  {315, FlipAxis::Forward},
                          {315.5f, FlipAxis::Left},  {360, FlipAxis::Left}};
    for (const Case& c : cases) EXPECT_EQ(SpawnController::FlipAxisForYaw(c.yaw), c.want) << c.yaw;
    // Whatever the yaw, the chosen axis is the container axis nearest the world's -x.
    for (float yaw = 0.5f; yaw < 360.0f; yaw += 7.0f) {
        const glm::quat turn = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0));
        const glm::vec3 world =
            turn * SpawnController::FlipAxisDirection(SpawnController::FlipAxisForYaw(yaw));
        EXPECT_LT(world.x, -0.70f) << yaw;
    }
}

TEST_F(BoardTest, FlipMirrorsTheLinesAndReversesTheirOrder) {
    struct Case {
        ThemeTypes theme;
        float worldYaw;
        std::vector<std::uint8_t> wantLowestFirst;
    };
    // Lowest line {0, 1}, upper line {0}. About the left axis slots pair up 0-1 and 2-3; about
    // the back axis (world yaw 100) 0-3 and 1-2.
    const Case cases[] = {
        {ThemeTypes::ARCH, 0.0f, {0b0010, 0b0011}},
        {ThemeTypes::SQUARE, 0.0f, {0b0010, 0b0011}},
        {ThemeTypes::ARCH, 100.0f, {0b1000, 0b1100}},
        {ThemeTypes::ARCH, 200.0f, {0b0010, 0b0011}},
    };
    for (const Case& c : cases) {
        Reset();
        StartGame(SpawnControllerType::STANDARD, c.theme);
        WaitForRest();
        Freeze();
        board->gameWorldContainer->SetLocalRotation(
            glm::angleAxis(glm::radians(c.worldYaw), glm::vec3(0, 1, 0)));
        SetPlayerPiece({0b0011, 0b0001});
        GameObject* lower = board->rotatingPlayerClones[0];
        GameObject* upper = board->rotatingPlayerClones[1];
        const float restHeight = lower->position().y;
        SwipeUp();
        EXPECT_FALSE(board->canRotate);
        WaitForRest();
        EXPECT_EQ(PlayerMasks(), c.wantLowestFirst) << "yaw " << c.worldYaw;
        EXPECT_EQ(board->rotatingPlayerClones[0], upper);
        EXPECT_EQ(board->rotatingPlayerClones[1], lower);
        EXPECT_NEAR(board->rotatingPlayerClones[0]->position().y, restHeight, 1e-3f);
        // Every cube in the cell its slot names, turned as a cube built in that cell.
        ExpectValid();
    }
}

TEST_F(BoardTest, TheMarkerIsBackAndUprightWhenTheFlipHasEnded) {
    StartGame();
    WaitForRest();
    Freeze();
    const glm::vec3 start = board->playerLimitsStartPosition;
    SwipeUp();
    Step(14);  // 0.233 s: the marker is still on its way back.
    EXPECT_GT(glm::length(board->playerLimits->position() - start), 1e-4f);
    Step(1);  // 0.25 s: its two tweens (0.13 s and 0.11 s) are over.
    EXPECT_NEAR(glm::length(board->playerLimits->position() - start), 0.0f, 1e-4f);
    EXPECT_NEAR(std::abs(board->playerLimits->localRotation().w), 1.0f, 1e-5f);
}

TEST_F(BoardTest, TurnsRenumberSlotsAndKeepTheRotationWithinAFullTurn) {
    StartGame();
    WaitForRest();
    Freeze();
    SetPlayerPiece({0b0011, 0b0001});
    const std::vector<std::uint8_t> before = PlayerMasks();
    const float wantRotation[] = {90.0f, 180.0f, 270.0f, 0.0f};
    for (float want : wantRotation) {
        SwipeLeft();
        WaitForRest();
        EXPECT_FLOAT_EQ(board->currentRotation, want);
        ExpectValid();
    }
    EXPECT_EQ(PlayerMasks(), before);
    // One left turn moves slot s to s + 1.
    SwipeLeft();
    WaitForRest();
    EXPECT_EQ(PlayerMasks(), (std::vector<std::uint8_t>{0b0110, 0b0010}));
    SwipeRight();
    WaitForRest();
    SwipeRight();
    WaitForRest();
    EXPECT_FLOAT_EQ(board->currentRotation, -90.0f);
    // A new piece keeps the container's turn: built at its own slots, listed three places on.
    SwipeDown();
    WaitForRest();
    ExpectValid();
    EXPECT_FLOAT_EQ(board->currentRotation, -90.0f);
}

TEST_F(BoardTest, SwipesAreIgnoredWhileAnAnimationRunsOrTheGameIsStopped) {
    StartGame();
    // Gliding in: nothing happens.
    EXPECT_FALSE(board->canRotate);
    SwipeLeft();
    EXPECT_FLOAT_EQ(board->currentRotation, 0.0f);
    WaitForRest();
    Freeze();
    // A second swipe during a turn is dropped.
    SwipeLeft();
    SwipeLeft();
    WaitForRest();
    EXPECT_FLOAT_EQ(board->currentRotation, 90.0f);
    // Paused: every direction is ignored.
    board->pauseApp();
    const int drops = board->drops;
    SwipeDown();
    SwipeUp();
    SwipeLeft();
    EXPECT_EQ(board->drops, drops);
    EXPECT_TRUE(board->canRotate);
    EXPECT_FLOAT_EQ(board->currentRotation, 90.0f);
    board->unpauseApp();
    // Clearing the whole stack: no drop, but turns still work.
    board->removingAllStack = true;
    SwipeDown();
    EXPECT_EQ(board->drops, drops);
    SwipeRight();
    WaitForRest();
    EXPECT_FLOAT_EQ(board->currentRotation, 0.0f);
    board->removingAllStack = false;
    ExpectValid();
}

TEST_F(BoardTest, ADropHandsThePieceToAFallingSetAndSpawnsTheNextAtOnce) {
    StartGame();
    WaitForRest();
    const std::vector<GameObject*> dropped = board->rotatingPlayerClones;
    const int spawn = board->currentSpawnIndex;
    SwipeDown();
    ASSERT_FALSE(board->fallingLines.empty());
    const FallingLineSets* set = board->fallingLines.back();
    ASSERT_EQ(set->fallingLines.size(), dropped.size());
    for (std::size_t k = 0; k < dropped.size(); ++k) {
        EXPECT_EQ(set->fallingLines[k]->gameObject(), dropped[k]);
        EXPECT_EQ(dropped[k]->parent(), board->gameWorldContainer);
    }
    EXPECT_TRUE(set->isFalling);
    EXPECT_TRUE(set->isPlayerSet);
    EXPECT_EQ(board->currentSpawnIndex, spawn + 1);
    for (GameObject* line : board->rotatingPlayerClones) {
        EXPECT_EQ(std::find(dropped.begin(), dropped.end(), line), dropped.end());
        for (GameObject* piece : LineOf(line)->linePieces) {
            if (piece) {
                EXPECT_EQ(piece->GetComponent<ColoredMesh>()->index, spawn + 1);
            }
        }
    }
    EXPECT_FALSE(board->canRotate);
    ExpectValid();
}

TEST_F(BoardTest, ANewPieceGlidesDownItsSpawnHeightAndOpensTheGateOnlyAtRest) {
    StartGame();
    const float spawn = board->playerPiecesSpawnPosition;
    const float rest =
        board->currentPlayerStepContainer->position().y + board->playerPiecesPosition;
    WaitForRest();
    for (std::size_t k = 0; k < board->rotatingPlayerClones.size(); ++k)
        EXPECT_NEAR(board->rotatingPlayerClones[k]->position().y,
                    rest + static_cast<float>(k) * board->pieceHeight, 1e-4f);
    // After a drop the new lines start one spawn height up and take 0.15 s to arrive.
    SwipeDown();
    const float first = board->rotatingPlayerClones[0]->position().y;
    EXPECT_NEAR(first, rest + spawn, 1e-4f);
    Step(8);
    EXPECT_FALSE(board->canRotate);
    Step(1);
    EXPECT_TRUE(board->canRotate);
    EXPECT_NEAR(board->rotatingPlayerClones[0]->position().y, rest, 1e-4f);
}
