// The tutorial of a teaching level: the veil that leaves only the move to make
// uncovered, with a line of text and a hand showing that move, shown after the
// goal banner and taken down when that move has played out. Before it, the
// introduction cards of whatever the level brings that is new.
#include <algorithm>

#include "GameTexts.h"
#include "MainGame.h"
#include "MyIntroCard.h"
#include "MyTeachLayer.h"
#include "MyIntroCard.h"
#include "MyLevelDone.h"
#include "MyTileMap.h"

using namespace engine;

void MyTileMap::loadingMyTeachLayer() {
    // One veil at a time: a second one would stay over the board for good.
    if (!mainGame || teachOverlay) return;
    teachOverlay = MyTeachLayer::createScene();
    mainGame->addChild(teachOverlay.get(), 36);
    teachShown = 1;
    MySpTileBox *from = nullptr, *to = nullptr;
    auto* veil = teachOverlay->getChildren().empty() ? nullptr
                                                     : dynamic_cast<MyTeachLayer*>(teachOverlay->getChildren()[0]);
    if (veil && taughtSwap(&from, &to) && tileMap) {
        const float boardTop = mapPosition.y + tileMap->getContentSize().height;
        veil->showTaughtSwap(from->centre + mapPosition, to->centre + mapPosition, taughtLesson(), boardTop);
    }
    if (veil) veil->addSkip([this] { skipTheTutorial(); });
}

void MyTileMap::removeMyTeachLayerWhenTheTaughtMoveIsOver() {
    if (!teachOverlay || !teachShown) return;
    teachShown = 0;
    teachLevel = 0;
    teachOverlay->removeAllChildrenWithCleanup(true);
    teachOverlay->removeFromParentAndCleanup(true);
    teachOverlay = nullptr;
}

void MyTileMap::showIntroductionsThenTheTutorial(bool tutorial) {
    const std::vector<MyIntroCard::Topic> topics = MyIntroCard::newTopicsOn(*this);
    if (topics.empty() || !mainGame) {
        introCard = nullptr;
        if (tutorial) loadingMyTeachLayer();
        return;
    }
    // The first new topic now; its OK brings the next, the last one the veil.
    MyIntroCard* card = MyIntroCard::create(topics.front(), [this, tutorial] { showIntroductionsThenTheTutorial(tutorial); });
    introCard = card;
    if (card) mainGame->addChild(card, 36);
}

void MyTileMap::explainNewThingsAtRest() {
    if (!mainGame || introCard || teachOverlay || m_phase != BoardPhase::Idle || !atRest()) return;
    // A booster being offered or aimed, or the options, have the player's attention.
    if (mainGame->isUsingProp || mainGame->isOptionsOpen) return;
    if (myLevelDone && myLevelDone->getParent()) return;  // the level is over
    const MyIntroCard::Topic numbers = MyIntroCard::Topic::Numbers;
    if (MyIntroCard::seen(numbers) || !MyIntroCard::onBoard(*this, numbers)) return;
    MyIntroCard* card = MyIntroCard::create(numbers, [this] { introCard = nullptr; });
    introCard = card;
    if (card) mainGame->addChild(card, 36);
}

void MyTileMap::skipTheTutorial() { removeMyTeachLayerWhenTheTaughtMoveIsOver(); }

namespace {
// Runs through (i, j) of the piece there along a row (dx 1) or a column (dy 1).
int runThrough(const MyTileMap& board, int i, int j, int dx, int dy, bool* frozen) {
    const MySpTileBox* centre = board.cellAt(i, j);
    // Frozen pieces line up like the others.
    if (!centre || !centre->piece || centre->piece->type < 0 || centre->piece->type > 4) return 0;
    const int kind = centre->piece->type;
    int n = 1;
    for (int s : {-1, 1})
        for (int k = 1;; ++k) {
            const MySpTileBox* c = board.cellAt(i + s * k * dx, j + s * k * dy);
            if (!c || !c->piece || c->piece->type != kind) break;
            if (c->piece->cover == kMySpCoverFrozen) *frozen = true;
            ++n;
        }
    return n;
}

struct Lesson {
    int row = 0, column = 0;
    bool ice = false;
    int longest() const { return std::max(row >= 3 ? row : 0, column >= 3 ? column : 0); }
};

// What moving the piece of `from` onto `to` lines up at `to`.
Lesson lessonOf(MyTileMap& board, MySpTileBox* from, MySpTileBox* to) {
    Lesson l;
    if (!from->piece || !to->piece) return l;
    std::swap(from->piece, to->piece);
    bool rowIce = false, columnIce = false;
    l.row = runThrough(board, to->column, to->row, 1, 0, &rowIce);
    l.column = runThrough(board, to->column, to->row, 0, 1, &columnIce);
    l.ice = (l.row >= 3 && rowIce) || (l.column >= 3 && columnIce);
    std::swap(from->piece, to->piece);
    return l;
}
}  // namespace

bool MyTileMap::taughtSwap(MySpTileBox** from, MySpTileBox** to) {
    std::vector<MySpTileBox*> under;
    for (int i = 0; i < tileWidthNum; ++i)
        for (int j = 0; j < tileHeightNum; ++j)
            if (MySpTileBox* c = cellAt(i, j); c && c->piece && teachRect.containsPoint(c->centre + mapPosition))
                under.push_back(c);
    MySpTileBox *bestFrom = nullptr, *bestTo = nullptr;
    int best = 0;
    for (MySpTileBox* a : under)
        for (MySpTileBox* b : under) {
            if (std::abs(a->column - b->column) + std::abs(a->row - b->row) != 1) continue;
            const int n = lessonOf(*this, a, b).longest();
            if (n > best) best = n, bestFrom = a, bestTo = b;
        }
    if (!bestFrom) return false;
    *from = bestFrom;
    *to = bestTo;
    return true;
}

std::string MyTileMap::taughtLesson() {
    MySpTileBox *from = nullptr, *to = nullptr;
    if (!taughtSwap(&from, &to)) return GameTexts::get("teach.swap");
    const Lesson l = lessonOf(*this, from, to);
    if (l.row >= 3 && l.column >= 3) return GameTexts::get("teach.cross");
    if (l.longest() >= 5) return GameTexts::get("teach.five");
    if (l.longest() == 4) return GameTexts::get("teach.four");
    if (l.ice) return GameTexts::get("teach.ice");
    return GameTexts::get("teach.three");
}
