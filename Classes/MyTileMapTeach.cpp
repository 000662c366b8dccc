// The tutorial of a teaching level: the veil that leaves only the move to make
// uncovered, shown after the goal banner and taken down when that move has
// played out.
#include "MainGame.h"
#include "MyTeachLayer.h"
#include "MyTileMap.h"

using namespace engine;

void MyTileMap::loadingMyTeachLayer() {
    // One veil at a time: a second one would stay over the board for good.
    if (!mainGame || teachOverlay) return;
    teachOverlay = MyTeachLayer::createScene();
    mainGame->addChild(teachOverlay.get(), 36);
    teachShown = 1;
}

void MyTileMap::removeMyTeachLayerWhenTheTaughtMoveIsOver() {
    if (!teachOverlay || !teachShown) return;
    teachShown = 0;
    teachLevel = 0;
    teachOverlay->removeAllChildrenWithCleanup(true);
    teachOverlay->removeFromParentAndCleanup(true);
    teachOverlay = nullptr;
}
