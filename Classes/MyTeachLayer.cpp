#include "MyTeachLayer.h"

#include "GameGlobals.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"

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
    layer->autorelease();
    return layer;
}

bool MyTeachLayer::init() {
    if (!Layer::init()) return false;
    initMyTeachBackgroundColor();
    selectHighLightRect(teachBegPoi);
    log("teachBegPoi=(%f,%f)\n", teachBegPoi.x, teachBegPoi.y);
    log("mapPoint=(%f,%f)\n", mapPoint.x, mapPoint.y);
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
    clipper->setInverted(true);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    ClippingNode* veil = clipper;
    listener->onTouchBegan = [veil](Touch* touch) {
        log("onTouchBegan!");
        const Vec2 at = veil->convertToNodeSpace(touch->getLocation());
        if (teachRect.containsPoint(at)) {
            log("sprite began... x = %f, y = %f", at.x, at.y);
            return false;  // the board gets it
        }
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, clipper);
    log("selectHighLight!");
}
