// The bot's choice on boards where one placement clearly wins, and its play of that choice.
#include "board/BoardBot.h"
#include "board_test_support.h"

using board_test::BoardTest;

namespace {

TEST_F(BoardTest, TheBotPicksThePlacementThatCompletesTheMostLines) {
    struct Case {
        const char* board;
        std::vector<std::uint8_t> tower;
        std::initializer_list<std::uint8_t> piece;
        int lines;
    };
    const Case cases[] = {
        // One cube in slot 0; the only gap is slot 3 (three quarter turns, or a flip).
        {"one gap", {0b0111}, {0b0001}, 1},
        // A column of two cubes; two rows each missing slot 2.
        {"two gaps in a column", {0b1011, 0b1011}, {0b0001, 0b0001}, 2},
        // Two cubes side by side; the row misses slots 1 and 2 and the row above is empty.
        {"a pair", {0b1001}, {0b0011}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        Reset();
        StartGame(SpawnControllerType::SURVIVAL);
        WaitForRest();
        Freeze();
        ClearTower();
        for (std::uint8_t mask : c.tower) AddTowerLine(mask);
        SetPlayerPiece(c.piece);
        auto* bot = board->gameObject()->AddComponent<BoardBot>();
        bot->board = board;
        const BoardBot::Choice choice = bot->Evaluate();
        EXPECT_EQ(choice.linesCompleted, c.lines);
        // Everything goes: nothing is left standing and no hole is made.
        EXPECT_EQ(choice.towerHeight, 0);
        EXPECT_EQ(choice.holes, 0);
        // And played, the swipes it sends put the piece there.
        const int before = board->linesRemoved;
        for (int f = 0; f < 240 && board->linesRemoved - before < c.lines; ++f) Step(1);
        EXPECT_EQ(board->linesRemoved - before, c.lines);
    }
}

}  // namespace
