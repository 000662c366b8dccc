// Counting cleared pieces and moves, and the numbers pieces carry.
#include "MyScore.h"
#include "MyTileMap.h"

using namespace engine;

void MyTileMap::initLevelDone_BoolValue() {
    for (int k = 0; k < 5; ++k) goalDone[k] = goalOfKind(k) <= 0;
}

void MyTileMap::displayThisLevelGoal() {
    // Not yet: the goal banner (with its input lock) comes with the level outcome.
}

int MyTileMap::countDisplaySpNum(MySprite* piece) {
    if (!piece || piece->number < kMySpNumberFirst || piece->number > kMySpNumberLast) return 0;
    return piece->number - kMySpNumberNone;
}

void MyTileMap::count_MySpNum(MySprite* piece) {
    if (!piece || piece->type < 0 || piece->type > 4) return;
    const int k = piece->type;
    collectedCount[k] += 1 + countDisplaySpNum(piece);
    if (!myScore) return;
    switch (k) {
        case 0: myScore->displayMyScore0(collectedCount[0]); break;
        case 1: myScore->displayMyScore1(collectedCount[1]); break;
        case 2: myScore->displayMyScore2(collectedCount[2]); break;
        case 3: myScore->displayMyScore3(collectedCount[3]); break;
        default: myScore->displayMyScore4(collectedCount[4]); break;
    }
}

void MyTileMap::displayMyMovesNum() {
    if (MovesNum > 0) {
        --MovesNum;
        if (myScore) myScore->displayMyMovesNumChange(MovesNum);
        moveSpent = 1;
        noMoveCount = 0;
    } else {
        judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    }
}

void MyTileMap::judgeFinishThisLevelAndPopUpResultWhenDoMergeOver() {
    // Not yet: the star progress, the level-end decision and the result dialogs.
}

void MyTileMap::reduceMySpNum() {
    if (!numberDecayPending || bonusPhase) return;
    numberDecayPending = 0;
    for (int i = 0; i < tileWidthNum; ++i) {
        for (int j = tileHeightNum - 1; j >= 0; --j) {
            MySpTileBox* cell = cellAt(i, j);
            if (!cell || !cell->piece) continue;
            MySprite* piece = cell->piece;
            if (piece->cover == kMySpCoverBarrier || piece->cover == kMySpCoverFrozen || piece->marked) continue;
            const int n = countDisplaySpNum(piece);
            if (n >= 3) {
                piece->number = kMySpNumberNone + n - 2;
                showNumberBadge(piece, n - 2);  // on top of the previous badge
            } else {
                piece->number = kMySpNumberNone;
                if (piece->node()) piece->node()->removeAllChildrenWithCleanup(true);
            }
        }
    }
}
