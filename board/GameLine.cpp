#include "board/GameLine.h"

int GameLine::PieceCount() const {
    int n = 0;
    for (const engine::GameObject* piece : linePieces) n += piece ? 1 : 0;
    return n;
}

// A clone taken from the pool is a fresh line as far as removal goes.
void GameLine::OnEnable() {
    isRemoving = false;
}
