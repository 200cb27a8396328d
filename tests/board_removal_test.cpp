// Line removal: the running piece sum of a batch, the effect's timing, the break-up of what lay
// above into falling sets grouped by spawn, completed lines caught in a release, and the
// whole-stack clear.
#include "board_test_support.h"
#include "effects/LineRemoveEffect.h"

using board_test::BoardTest;
using board_test::LineOf;
using board_test::MaskOf;
using engine::GameObject;

namespace {

struct RemovalFixture : BoardTest {
    void Begin(SpawnControllerType mode = SpawnControllerType::SURVIVAL) {
        StartGame(mode);
        WaitForRest();
        Freeze();
        ClearTower();
    }
    // A tower row whose pieces carry spawn numbers slot by slot (-1: no piece).
    GameObject* AddRow(std::array<int, 4> spawns) {
        std::uint8_t mask = 0;
        for (int s = 0; s < 4; ++s)
            if (spawns[static_cast<std::size_t>(s)] >= 0)
                mask |= static_cast<std::uint8_t>(1u << s);
        GameObject* line = AddTowerLine(mask);
        for (int s = 0; s < 4; ++s)
            if (GameObject* piece = LineOf(line)->linePieces[static_cast<std::size_t>(s)])
                piece->GetComponent<ColoredMesh>()->index = spawns[static_cast<std::size_t>(s)];
        return line;
    }
    std::vector<GameLine*> Lines(std::initializer_list<GameObject*> objects) {
        std::vector<GameLine*> lines;
        for (GameObject* object : objects) {
            LineOf(object)->isRemoving = true;
            lines.push_back(LineOf(object));
        }
        return lines;
    }
    static int SpawnOf(const FallingLineSets* set) {
        for (const GameObject* piece : set->fallingLines.front()->linePieces)
            if (piece) return piece->GetComponent<ColoredMesh>()->index;
        return -1;
    }
};

}  // namespace

TEST_F(RemovalFixture, NFullLinesInOneBatchScoreTwiceNTimesNPlusOne) {
    for (int n = 1; n <= 4; ++n) {
        Reset();
        Begin();
        const float bottom = board->FloorHeight() + board->pieceHeight;
        for (int i = 0; i < n; ++i) AddTowerLine(0b0111);
        // One column of n cubes fills the gap of every row in one landing.
        FallingLineSets* set = AddFallingSet(bottom + 0.2f, {0b1000});
        for (int i = 1; i < n; ++i)
            set->AddLine(LineOf(MakeLine(board->gameWorldContainer,
                                         bottom + 0.2f + static_cast<float>(i), 0b1000, 99, 0)));
        board->CalculateStackTops(*set);
        const int score = board->Score();
        Step(1);
        ASSERT_EQ(board->landings, 1);
        // The effects come when the half-second fade has run (within a frame).
        Step(27);
        EXPECT_EQ(board->activeEffects(), 0) << "no effect before the fade has run";
        Step(3);
        EXPECT_EQ(board->activeEffects(), n);
        EXPECT_EQ(board->Score(), score + 2 * n * (n + 1)) << n << " lines";
        EXPECT_EQ(board->batches, 1);
        // Nothing stood on the removed rows: no set was released.
        EXPECT_TRUE(board->fallingLines.empty());
        ExpectValid();
        Step(60);
        EXPECT_EQ(board->activeEffects(), 0) << "effects go back after one second";
        ExpectValid();
    }
}

TEST_F(RemovalFixture, AnEffectGoesBackWhenItsOwnBurstHasPlayed) {
    Begin();
    // Every effect clone of the scene tuned to a half-second burst.
    engine::ObjectPool& pool = board->DestroyEffectPool;
    std::vector<GameObject*> effects;
    while (pool.available() > 0) effects.push_back(pool.Get());
    for (GameObject* effect : effects) {
        effect->GetComponent<LineRemoveEffect>()->duration = 0.5f;
        pool.Return(effect);
    }
    GameObject* line = AddTowerLine(0b1111);
    board->StartLinesRemoval(Lines({line}), true);
    Step(31);
    EXPECT_EQ(board->activeEffects(), 1);
    Step(30);
    EXPECT_EQ(board->activeEffects(), 0);
}

TEST_F(RemovalFixture, LinesCompletedInDifferentFramesAreSeparateBatches) {
    Begin();
    const float bottom = board->FloorHeight() + board->pieceHeight;
    AddTowerLine(0b0111);
    AddTowerLine(0b0111);
    // Two cubes down column 3: the first fills row 0 at once, the second row 1 frames later.
    AddFallingSet(bottom + 0.2f, {0b1000});
    AddFallingSet(bottom + 8.0f, {0b1000});
    const int score = board->Score();
    Step(90);
    EXPECT_EQ(board->batches, 2);
    EXPECT_EQ(board->linesRemoved, 2);
    EXPECT_EQ(board->Score(), score + 4 + 4);
    ExpectValid();
}

TEST_F(RemovalFixture, WhatLayAboveFallsInSetsGroupedBySpawnAndConsecutiveRows) {
    Begin();
    AddRow({0, 0, 0, -1});
    AddRow({0, 0, 0, -1});
    GameObject* full = AddRow({0, 0, 0, 0});
    AddRow({7, 0, 7, -1});
    AddRow({7, -1, -1, -1});
    AddRow({0, 9, -1, -1});
    const float row3 = board->spawnedClones[3]->position().y;
    const int score = board->Score();
    board->RemoveLines(Lines({full}));
    EXPECT_EQ(board->Score(), score + 4);

    struct Want {
        int spawn;
        std::vector<std::uint8_t> masks;
        float height;
    };
    const Want want[] = {{7, {0b0101, 0b0001}, row3},
                         {0, {0b0010}, row3},
                         {0, {0b0001}, row3 + 2.0f},
                         {9, {0b0010}, row3 + 2.0f}};
    ASSERT_EQ(board->fallingLines.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const FallingLineSets* set = board->fallingLines[i];
        std::vector<std::uint8_t> masks;
        for (const GameLine* line : set->fallingLines) masks.push_back(MaskOf(line));
        EXPECT_EQ(masks, want[i].masks) << "set " << i;
        EXPECT_EQ(SpawnOf(set), want[i].spawn) << "set " << i;
        EXPECT_NEAR(set->fallingLines.front()->gameObject()->position().y, want[i].height, 1e-4f);
        EXPECT_TRUE(set->isFalling);
        EXPECT_TRUE(set->isPlayerSet);
    }
    // The tower keeps the rows below the removed one and is refilled from below.
    EXPECT_EQ(board->spawnedClones.size(), static_cast<std::size_t>(board->startStepsCount));
    ExpectValid();
    Step(120);
    EXPECT_TRUE(board->fallingLines.empty());
    ExpectValid();
}

TEST_F(RemovalFixture, ACompletedLineInAReleasedRangeFallsAloneAndIsRemovedWhereverItIs) {
    for (bool landsFirst : {false, true}) {
        Reset();
        Begin();
        GameObject* first = AddRow({0, 0, 0, 0});
        AddRow({0, 0, -1, -1});
        GameObject* pending = AddRow({5, 5, 5, 5});
        const std::vector<GameLine*> second = Lines({pending});
        board->RemoveLines(Lines({first}));
        // The waiting line falls alone, with its four pieces and its mark.
        ASSERT_FALSE(board->fallingLines.empty());
        const FallingLineSets* alone = board->fallingLines.front();
        ASSERT_EQ(alone->fallingLines.size(), 1u);
        EXPECT_EQ(alone->fallingLines[0], LineOf(pending));
        EXPECT_EQ(MaskOf(LineOf(pending)), 0b1111);
        EXPECT_TRUE(LineOf(pending)->isRemoving);
        ExpectValid();

        const int score = board->Score();
        if (landsFirst) {
            Step(120);
            ASSERT_EQ(board->spawnedClones.back(), pending) << "it lands as the new top line";
        }
        board->RemoveLines(second);
        // Removed in the air, the line scores nothing by itself; on the tower it scores 4.
        EXPECT_EQ(board->Score(), score + (landsFirst ? 4 : 0));
        for (const FallingLineSets* set : board->fallingLines)
            EXPECT_FALSE(set->Contains(LineOf(pending)));
        ExpectValid();
        Step(120);
        ExpectValid();
    }
}

TEST_F(RemovalFixture, TheWholeStackClearFadesEverythingThenBuildsAFreshTower) {
    Begin(SpawnControllerType::STANDARD);
    for (int i = 0; i < 4; ++i) AddTowerLine(0b0111);
    const float top = board->spawnedClones.back()->position().y;
    AddFallingSet(top + 5.0f, {0b0001, 0b0001});
    AddFallingSet(top + 9.0f, {0b0010});
    // The tower has risen: the fresh tower must still get a floor right under it.
    board->movedSteps = 5.0f;
    board->lastBottomPositionStart -= 5.0f;
    board->riseSpeed = 0.5f;
    board->SetScore(300);
    board->SetLevel(2, LevelCause::Score);
    board->removingAllStack = true;
    board->ClearStack();
    const float setHeight = board->fallingLines[0]->fallingLines[0]->gameObject()->position().y;
    const float towerTop = board->spawnedClones.back()->position().y;
    Step(29);
    // Nothing falls or rises while the clear runs.
    EXPECT_FLOAT_EQ(board->fallingLines[0]->fallingLines[0]->gameObject()->position().y, setHeight);
    EXPECT_FLOAT_EQ(board->spawnedClones.back()->position().y, towerTop);
    Step(2);
    EXPECT_EQ(board->activeEffects(), 4 + 3);
    EXPECT_FALSE(board->removingAllStack);
    EXPECT_TRUE(board->fallingLines.empty());
    EXPECT_EQ(board->spawnedClones.size(), static_cast<std::size_t>(board->startStepsCount));
    EXPECT_NEAR(board->spawnedClones.front()->position().y, board->bottomPositionStart, 0.02f);
    EXPECT_EQ(board->Score(), 300);
    EXPECT_EQ(board->lastIncreaseScore, 300 + 250);
    EXPECT_EQ(board->linesRemoved, 0);
    ExpectValid();
}
