// Board rules whose Parts are still to come. Each is a deliberate no-op until
// its feature lands, so the cascade can already call them in the right places.
#include "MyTileMap.h"

void MyTileMap::robberInitial(int, int) {}
void MyTileMap::sandTrapInitial(int, int) {}
void MyTileMap::eatManFlowerInitial(int, int) {}
void MyTileMap::checkRobberCouldRemoveOrNot() {}
void MyTileMap::checkEatManFlowerCouldRemovedAndRemovedIfCan(int, int) {}
void MyTileMap::eatFlowerChangeStateFromCloseToOneToTwoToThree() {}
void MyTileMap::mouseForwardOneStepWithEveryMoves() {}
void MyTileMap::sandTrapMoveTo(MySpTileBox*, MySpTileBox*) {}
