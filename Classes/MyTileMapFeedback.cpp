// Feedback the board gives on its own: praise for a long cascade and a word
// when few moves are left. Neither takes a touch or waits for anything.
#include <cstdio>

#include "GameTexts.h"
#include "MainGame.h"
#include "MenuHelpers.h"
#include "MyScore.h"
#include "MyTileMap.h"
#include "PlayerTexts.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

using namespace engine;

void MyTileMap::showCheer(const std::string& words, float y) {
    if (!mainGame) return;
    if (Node* old = mainGame->getChildByTag(kCheerTag)) old->removeFromParentAndCleanup(true);
    MenuHelpers::needFrame("praiseBg.png", "MainGame.plist");
    Sprite* ribbon = MenuHelpers::frameOrBlank("praiseBg.png", Size(440, 110));
    const Size rs = ribbon->getContentSize();
    ribbon->setPosition(visibleSize.width * 0.5f, y);
    mainGame->addChild(ribbon, 17, kCheerTag);
    Label* label = Label::createWithSystemFont(words, GameTexts::font(), 44);
    label->setTextColor(Color4B(255, 255, 255, 255));
    if (label->getContentSize().width > rs.width * 0.66f) label->setScale(rs.width * 0.66f / label->getContentSize().width);
    label->setPosition(rs.width * 0.5f, rs.height * 0.5f);
    ribbon->addChild(label);
    ribbon->setScale(0.4f);
    ribbon->runAction(Sequence::create({
        ScaleTo::create(0.15, 1.1f),
        ScaleTo::create(0.1, 1.0f),
        DelayTime::create(0.9),
        ScaleTo::create(0.15, 0.f),
        RemoveSelf::create(),
    }));
}

void MyTileMap::praiseCascade(int passes) {
    if (passes < 3 || bonusAutoPlay) return;
    showCheer(PlayerTexts::praise(passes), visibleSize.height * 0.5f);
}

void MyTileMap::warnFewMovesLeft() {
    if (MovesNum != kFewMovesLeft || bonusPhase || !completionBannerPending) return;
    showCheer(PlayerTexts::fewMovesLeft(MovesNum), visibleSize.height * 0.72f);
    // The count itself blinks, where the eye looks for it (it has no room to grow).
    if (myScore && myScore->hostSprite)
        if (Node* panel = myScore->hostSprite->getChildByTag(MyScore::kMovesPanelTag))
            if (Node* count = panel->getChildByTag(MyScore::kMovesLabelTag))
                count->runAction(Sequence::create({Blink::create(0.9, 3), Show::create()}));
}
