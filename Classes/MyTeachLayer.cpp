/*
 * Darkens the screen except for one hole and steers touches by it, then adds a lesson card, a
 * looping hand and a skip button on request. Initialisation records the visible size first,
 * because the veil, the card and the button are all laid out from it. The hole's shape, the touch
 * test and the card's fallback places read the shared teachRect, so it must be set before the
 * layer is made.
 */
#include "MyTeachLayer.h"

#include "GameGlobals.h"
#include "GameTexts.h"
#include "MenuHelpers.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"

using namespace engine;

Scene* MyTeachLayer::createScene() {
    Scene* scene = Scene::create();
    if (MyTeachLayer* layer = MyTeachLayer::create()) scene->addChild(layer);
    return scene;
}

MyTeachLayer* MyTeachLayer::create() {
    auto* layer = new MyTeachLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    // Only a layer that initialised reaches the autorelease pool; a failed one was deleted
    // directly above, so it is never released twice.
    layer->autorelease();
    return layer;
}

bool MyTeachLayer::init() {
    if (!Layer::init()) return false;
    initMyTeachBackgroundColor();
    selectHighLightRect(teachBegPoi);
    debug("teachBegPoi=(%f,%f)\n", teachBegPoi.x, teachBegPoi.y);
    debug("mapPoint=(%f,%f)\n", mapPoint.x, mapPoint.y);
    return true;
}

void MyTeachLayer::initMyTeachBackgroundColor() { visibleSize = Director::getInstance()->getVisibleSize(); }

void MyTeachLayer::selectHighLightRect(Vec2 p) {
    clipper = ClippingNode::create();
    addChild(clipper);
    clipper->addChild(LayerColor::create(Color4B(0, 0, 0, 100), visibleSize.width, visibleSize.height));

    const Rect& r = teachRect;
    DrawNode* hole = DrawNode::create();
    hole->drawPolygon({Vec2(r.minX(), r.minY()), Vec2(r.maxX(), r.minY()), Vec2(r.maxX(), r.maxY()),
                       Vec2(r.minX(), r.maxY())},
                      Color4F(0, 1, 0, 1));
    hole->setPosition(p);
    clipper->setStencil(hole);
    // The stencil covers only the hole, so inversion is what keeps the dark colour outside it;
    // without it, only the hole would be darkened.
    clipper->setInverted(true);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    ClippingNode* veil = clipper;
    listener->onTouchBegan = [veil](Touch* touch) {
        debug("onTouchBegan!");
        // The touch is brought into the veil's own space before it is compared with teachRect.
        const Vec2 at = veil->convertToNodeSpace(touch->getLocation());
        if (teachRect.containsPoint(at)) {
            debug("sprite began... x = %f, y = %f", at.x, at.y);
            return false;  // the board gets it
        }
        // Claiming the touch, together with swallowing, is what keeps it from the listeners below.
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, clipper);
    debug("selectHighLight!");
}

void MyTeachLayer::addSkip(std::function<void()> skip) {
    MenuHelpers::needFrame("skip00.png", "Guide.plist");
    MenuItemSprite* item = MenuHelpers::frameItem("skip00.png", "skip01.png", [skip](Ref*) {
        // Calling an empty std::function would throw, so a button given no callback does nothing.
        if (skip) skip();
    }, Size(196, 60));
    item->setBackRole(Node::BackRole::ClosesDialog);
    // The centre is half a width plus 16 in from the right edge: a 196-wide button on a 640-wide
    // screen gets x = 526.
    const Size is = item->getContentSize();
    // Above the prop bar, in the corner, clear of the board and the card.
    MenuHelpers::menuOf(item, this, Vec2(visibleSize.width - is.width * 0.5f - 16, visibleSize.height * 0.14f), 5);
}

void MyTeachLayer::showTaughtSwap(Vec2 from, Vec2 to, const std::string& line, float boardTop) {
    MenuHelpers::needFrame("teachTip.png", "Guide.plist");
    const Rect& hole = teachRect;
    Sprite* tip = MenuHelpers::frameOrBlank("teachTip.png", Size(520, 96));
    const Size ts = tip->getContentSize();
    // The top panel's lower edge is at about 0.89 of the screen's height.
    const float gap = 20.f, panelBottom = visibleSize.height * 0.89f;
    float y;
    // The card needs its height plus a gap on both sides. On a 1000-high screen panelBottom is
    // 890, so a 96-high card needs 136: boardTop 700 leaves 190 and centres it at 795. With
    // boardTop 800 and the hole's top at 760, its upper edge would reach 876, so it goes above the
    // hole, centred at 828.
    if (panelBottom - boardTop >= ts.height + 2 * gap) {
        y = (panelBottom + boardTop) * 0.5f;
    } else if (hole.maxY() + gap + ts.height < panelBottom) {
        y = hole.maxY() + gap + ts.height * 0.5f;
    } else {
        y = hole.minY() - gap - ts.height * 0.5f;
    }
    tip->setPosition(visibleSize.width * 0.5f, y);
    addChild(tip, 3, kTipTag);
    Label* words = Label::createWithSystemFont(line, GameTexts::font(), 26);
    words->setHorizontalAlignment(Label::HAlign::Center);
    words->setTextColor(Color4B(90, 52, 24, 255));
    // A long line takes two on the card, clear of its rim; only what still does not fit shrinks.
    words->setDimensions(ts.width * 0.84f, 0);
    if (words->getContentSize().height > ts.height * 0.84f)
        words->setScale(ts.height * 0.84f / words->getContentSize().height);
    words->setPosition(ts.width * 0.5f, ts.height * 0.5f);
    tip->addChild(words);

    Sprite* hand = MenuHelpers::frameOrBlank("teachHand.png", Size(80, 96));
    // Anchoring at the finger tip makes the tip, not the picture's middle, start at `from`, land
    // on `to` and stay put while the hand scales.
    hand->setAnchorPoint(Vec2(kFingerX, kFingerY));
    hand->setPosition(from);
    // The hand is drawn above the card (4 over 3). One lap of its loop lasts 1.9 s, the last 0.5 s
    // hidden, so its jump back to `from` is not seen.
    addChild(hand, 4, kHandTag);
    // Press on the piece, drag it over, let go, and again after a breath.
    hand->runAction(RepeatForever::create(Sequence::create({
        Place::create(from),
        CallFunc::create([hand] { hand->setVisible(true); }),
        ScaleTo::create(0.2, 0.88f),
        MoveTo::create(0.7, to),
        ScaleTo::create(0.2, 1.0f),
        DelayTime::create(0.3),
        CallFunc::create([hand] { hand->setVisible(false); }),
        DelayTime::create(0.5),
    })));
}
