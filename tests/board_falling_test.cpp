// Falling sets: the support search and its tie-breaks, the landing one pitch above the support,
// and the merge into the tower.
#include "board_test_support.h"

using board_test::BoardTest;
using board_test::LineOf;
using engine::GameObject;

namespace {

// A tower laid out from masks, lowest first, over the floor; returns the bottom line's height.
struct FallingFixture : BoardTest {
    float BuildTower(std::initializer_list<std::uint8_t> rows) {
        StartGame();
        WaitForRest();
        Freeze();
        ClearTower();
        for (std::uint8_t mask : rows) AddTowerLine(mask);
        return board->FloorHeight() + board->pieceHeight;
    }
    int TowerIndexOfPiece(const GameObject* piece) const {
        for (std::size_t t = 0; t < board->spawnedClones.size(); ++t)
            for (const GameObject* p : LineOf(board->spawnedClones[t])->linePieces)
                if (p && p == piece) return static_cast<int>(t);
        return -1;
    }
};

}  // namespace

TEST_F(FallingFixture, TheDecidingColumnHasTheSmallestGapWithTiesToTheLowerLineThenColumn) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> tower;
        std::vector<std::uint8_t> set;
        int column;
        int lineStop;
        int fallingLineStop;
    };
    const Case cases[] = {
        {"tallest column", {0b0111, 0b0011, 0b0001}, {0b0001}, 0, 3, 0},
        {"empty column rests on the floor", {0b0111, 0b0011, 0b0001}, {0b1000}, 3, 0, 0},
        {"higher support wins", {0b0111, 0b0011, 0b0001}, {0b0110}, 1, 2, 0},
        {"an upper line can decide", {0b0111, 0b0011, 0b0001}, {0b0100, 0b0001}, 0, 3, 1},
        {"same line: lower column", {0b0011}, {0b0011}, 0, 1, 0},
        {"equal gaps: lower line", {0b0011, 0b0010}, {0b0001, 0b0010}, 0, 1, 0},
        {"empty tower", {}, {0b0100, 0b0100}, 2, 0, 0},
    };
    for (const Case& c : cases) {
        Reset();
        BuildTower({});
        for (std::uint8_t mask : c.tower) AddTowerLine(mask);
        FallingLineSets* set = BoardTestAccess::NewSet(*board);
        float y = board->FloorHeight() + 10.0f;
        for (std::uint8_t mask : c.set) {
            set->AddLine(LineOf(MakeLine(board->gameWorldContainer, y, mask, 7, 0)));
            y += board->pieceHeight;
        }
        board->fallingLines.push_back(set);
        board->CalculateStackTops(*set);
        EXPECT_EQ(set->indexToCheck, c.column) << c.what;
        EXPECT_EQ(set->lineStopIndex, c.lineStop) << c.what;
        EXPECT_EQ(set->fallingLineStopIndex, c.fallingLineStop) << c.what;
        // Supports are the highest tower piece of each column; the set's lowest piece is recorded.
        for (int col = 0; col < NO_PIECES; ++col) {
            int top = -1;
            for (std::size_t t = 0; t < c.tower.size(); ++t)
                if (c.tower[t] & (1u << col)) top = static_cast<int>(t);
            const GameObject* support = set->bellowLineToStartCheck[static_cast<std::size_t>(col)];
            EXPECT_EQ(support ? TowerIndexOfPiece(support) : -1, top) << c.what << " col " << col;
            int lowest = -1;
            for (std::size_t k = 0; k < c.set.size() && lowest < 0; ++k)
                if (c.set[k] & (1u << col)) lowest = static_cast<int>(k);
            const GameObject* above = set->aboveLineToStartCheck[static_cast<std::size_t>(col)];
            EXPECT_EQ(above != nullptr, lowest >= 0) << c.what << " col " << col;
            if (above) {
                EXPECT_EQ(above, set->fallingLines[static_cast<std::size_t>(lowest)]
                                     ->linePieces[static_cast<std::size_t>(col)]);
            }
        }
    }
}

TEST_F(FallingFixture, ASetLandsExactlyOnePitchAboveItsSupportAtAnyFrameTime) {
    struct Case {
        float startAbove;  // height of the deciding piece over its resting height
        float dt;
    };
    const Case cases[] = {{5.3f, 1.0f / 60.0f},
                          {0.2f, 1.0f / 60.0f},
                          {40.0f, 0.5f},
                          {-0.3f, 1.0f / 60.0f},
                          {0.0f, 1.0f / 60.0f}};
    for (const Case& c : cases) {
        Reset();
        const float bottom = BuildTower({0b0111, 0b0011});
        const float rest = bottom + 2.0f;  // on top of row 1 in column 0
        FallingLineSets* set = AddFallingSet(rest + c.startAbove, {0b0001});
        GameObject* line = set->fallingLines[0]->gameObject();
        const int landings = board->landings;
        float lowest = line->position().y;
        for (int i = 0; i < 400 && board->landings == landings; ++i) {
            Step(1, c.dt);
            lowest = std::min(lowest, line->position().y);
        }
        ASSERT_EQ(board->landings, landings + 1) << c.startAbove;
        EXPECT_NEAR(line->position().y, rest, 1e-4f) << c.startAbove;
        if (c.startAbove >= 0.0f) {
            EXPECT_GE(lowest, rest - 1e-4f) << "passed through its support";
        }
        EXPECT_EQ(board->spawnedClones.size(), 3u);
        EXPECT_EQ(board->spawnedClones.back(), line);
        EXPECT_TRUE(board->fallingLines.empty());
        ExpectValid();
    }
}

TEST_F(FallingFixture, AMergeFillsTowerLinesSlotBySlotAndStacksTheRestOnTop) {
    // Column 3 is empty: the set's lowest line rests on the floor, in row 0.
    const float bottom = BuildTower({0b0111, 0b0001});
    FallingLineSets* set = AddFallingSet(bottom + 6.0f, {0b1000, 0b0110, 0b0010});
    const std::vector<GameLine*> lines = set->fallingLines;
    EXPECT_EQ(set->indexToCheck, 3);
    EXPECT_EQ(set->lineStopIndex, 0);
    const int created = board->Pool.inUse();
    for (int i = 0; i < 60 && board->landings == 0; ++i) Step(1);
    ASSERT_EQ(board->landings, 1);
    EXPECT_EQ(TowerMasks(), (std::vector<std::uint8_t>{0b1111, 0b0111, 0b0010}));
    // The completed row is marked and queued once; the two merged source lines went back.
    EXPECT_TRUE(LineOf(board->spawnedClones[0])->isRemoving);
    EXPECT_FALSE(LineOf(board->spawnedClones[1])->isRemoving);
    EXPECT_EQ(board->Pool.inUse(), created - 2);
    EXPECT_EQ(board->spawnedClones[2], lines[2]->gameObject());
    EXPECT_NEAR(board->spawnedClones[2]->position().y, bottom + 2.0f, 1e-4f);
    // The merged cube now belongs to the tower line it filled.
    EXPECT_EQ(board->spawnedClones[0]->GetComponent<GameLine>()->linePieces[3]->parent(),
              board->spawnedClones[0]);
    ExpectValid();
    // Half a second later the full row is gone and what stood on it falls again.
    Step(31);
    EXPECT_EQ(board->linesRemoved, 1);
    Step(120);
    EXPECT_TRUE(board->fallingLines.empty());
    ExpectValid();
}

TEST_F(FallingFixture, TwoSetsLandingInOneFrameMakeOneRemovalBatch) {
    const float bottom = BuildTower({0b0111, 0b0110});
    // Set A fills column 3 in both rows; set B drops onto column 0 of row 0. Equal gaps: both
    // land in the same frame, A first, and B sees the tower after A's merge.
    FallingLineSets* a = AddFallingSet(bottom + 0.3f, {0b1000, 0b1000});
    FallingLineSets* b = AddFallingSet(bottom + 1.3f, {0b0001});
    (void)a;
    (void)b;
    const int score = board->Score();
    Step(1);
    EXPECT_EQ(board->landings, 2);
    EXPECT_TRUE(board->fallingLines.empty());
    EXPECT_EQ(TowerMasks(), (std::vector<std::uint8_t>{0b1111, 0b1111}));
    Step(31);
    EXPECT_EQ(board->batches, 1);
    EXPECT_EQ(board->linesRemoved, 2);
    EXPECT_EQ(board->Score(), score + 4 + 8);
    ExpectValid();
}
