#include "MyScore.h"

#include <cstdio>

#include "GameGlobals.h"
#include "MenuHelpers.h"
#include "engine/Label.h"
#include "engine/Log.h"

using namespace engine;

namespace {
// Filled on each call, so it holds the goals as they stand now. A kind outside 0..4 has goal 0,
// which initMyScore treats as no slot.
int goalOf(int k) {
    const int goals[5] = {MySpGoal0, MySpGoal1, MySpGoal2, MySpGoal3, MySpGoal4};
    return k >= 0 && k < 5 ? goals[k] : 0;
}

std::string number(int n) {
    char text[16] = {};
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

// A sprite from a frame; logs and gives an empty sprite when the art is missing,
// so that the panel still has its nodes and tags.
Sprite* frameSprite(const char* frame) {
    Sprite* s = Sprite::createWithSpriteFrameName(frame);
    return s ? s : Sprite::create();
}

// Gives a plain node when the atlas label cannot be made, so callers place and tag the result
// without a null check. Code that changes the number has to test for a LabelAtlas first.
Node* slotNumber(const std::string& text, const char* atlas, int w, int h) {
    if (LabelAtlas* l = LabelAtlas::create(text, atlas, w, h, '0')) return l;
    return Node::create();
}

// A slot reads goal, slash, collected: the goal ends just left of the slash and
// the collected count starts just right of it, so that three-digit counts do
// not run into each other (centred on their places they overlapped from 10 on).
// Numbers wider than kSlotNumberWidth shrink so that a slot keeps clear of the
// next one, kSlotStep of the panel's width away.
constexpr float kSlotNumberWidth = 40.f;
constexpr float kSlashGap = 1.f;
// The moves count fits the plaque's circle.
constexpr float kMovesCircleWidth = 40.f;

void fit(Node* n, float width) {
    if (auto* label = dynamic_cast<LabelAtlas*>(n)) MenuHelpers::fitNumber(label, width, 1.f);
}
}  // namespace

MyScore* MyScore::create() {
    auto* s = new MyScore();
    if (!s->init()) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

void MyScore::initMyScore(Sprite* host) {
    hostSprite = host;
    if (!host) return;
    const Size hs = host->getContentSize();
    float x = kFirstSlot;
    for (int k = 0; k < 5; ++k) {
        if (goalOf(k) <= 0) continue;
        char frame[32] = {};
        std::snprintf(frame, sizeof frame, "smallMySp%d.png", k);
        Sprite* icon = frameSprite(frame);
        icon->setPosition(hs.width * x, hs.height * 0.775f);
        host->addChild(icon, 3, kSlotIconTag + k);
        x += kSlotStep;
        slotPosition[k] = host->convertToWorldSpace(icon->getPosition());
        const Size is = icon->getContentSize();

        Sprite* box = frameSprite("Goal.png");
        box->setPosition(is.width * 1.5f, is.height * 0.5f);
        icon->addChild(box, 0, kGoalBoxTag + k);

        Sprite* slash = frameSprite("slash.png");
        slash->setAnchorPoint(Vec2(0.5f, 0.f));
        slash->setPosition(is.width * 0.95f, is.height * -0.3f);
        icon->addChild(slash);
        const float half = slash->getContentSize().width * 0.5f + kSlashGap;

        Node* goal = slotNumber(number(goalOf(k)), "MySpNum.png", 16, 23);
        goal->setAnchorPoint(Vec2(1.f, 0.5f));
        goal->setPosition(is.width * 0.95f - half, is.height * -0.3f);
        fit(goal, kSlotNumberWidth);
        icon->addChild(goal, 3);

        Node* collected = slotNumber("0", "MySpNum.png", 16, 23);
        collected->setAnchorPoint(Vec2(0.f, 0.5f));
        collected->setPosition(is.width * 0.95f + half, is.height * -0.3f);
        icon->addChild(collected, 3, kCollectedTag + k);
    }
}

void MyScore::initMyScoreAndProgress(Sprite* host) {
    hostSprite = host;
    if (!host) return;
    const Size hs = host->getContentSize();
    Sprite* panel = frameSprite("starPercentInMain00.png");
    panel->setPosition(hs.width * 0.5f, hs.height - panel->getContentSize().height * 0.5f);
    host->addChild(panel, 3, kMovesPanelTag);

    Sprite* ring = Sprite::createWithSpriteFrameName("starPercentInMain01.png");
    starRing = ProgressTimer::create(ring);
    starRing->setType(ProgressTimer::Type::Radial);
    starRing->setReverseDirection(true);
    starRing->setPercentage(0);
    starRing->setScale(1.0f);
    starRing->setPosition(panel->getPosition());
    host->addChild(starRing, 6);

    Node* moves = slotNumber(number(MovesNum), "moves.png", 27, 48);
    const Size ps = panel->getContentSize();
    moves->setPosition(ps.width * 0.1f, ps.height * 0.55f);
    fit(moves, kMovesCircleWidth);
    panel->addChild(moves, 9, kMovesLabelTag);
}

void MyScore::displayCollected(int k, int count) {
    if (!hostSprite) return;
    Node* icon = hostSprite->getChildByTag(kSlotIconTag + k);
    if (!icon) return;
    auto* label = dynamic_cast<LabelAtlas*>(icon->getChildByTag(kCollectedTag + k));
    if (!label) return;
    label->setString(number(count));
    fit(label, kSlotNumberWidth);
    if (count >= goalOf(k)) {
        Node* box = icon->getChildByTag(kGoalBoxTag + k);
        // One mark per met goal, however often the count moves on after it.
        if (!box || box->getChildByTag(kGoalDoneTag)) return;
        Sprite* done = frameSprite("GoalDone.png");
        done->setPosition(box->getContentSize().width * 0.5f, box->getContentSize().height * 0.5f);
        box->addChild(done, 3, kGoalDoneTag);
    }
}

void MyScore::displayMyScore0(int count) { displayCollected(0, count); }
void MyScore::displayMyScore1(int count) { displayCollected(1, count); }
void MyScore::displayMyScore2(int count) { displayCollected(2, count); }
void MyScore::displayMyScore3(int count) { displayCollected(3, count); }
void MyScore::displayMyScore4(int count) { displayCollected(4, count); }

void MyScore::displayMyMovesNumChange(int moves) {
    debug("moves: %d", moves);
    if (!hostSprite) return;
    Node* panel = hostSprite->getChildByTag(kMovesPanelTag);
    if (!panel) return;
    auto* label = dynamic_cast<LabelAtlas*>(panel->getChildByTag(kMovesLabelTag));
    if (!label) return;
    if (MovesNum >= 0) {
        label->setString(number(moves));
        fit(label, kMovesCircleWidth);
    }
}

void MyScore::displayMyScore(float progress) {
    // The ring runs 25 ahead of the progress passed in: 0 shows 25 percent and 50 shows 75.
    if (starRing) starRing->setPercentage(progress + 25.f);
}
