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
// Until the move search exists, the board is taken to have a move (no reshuffle).
bool MyTileMap::judgeCouldRandomRankOrNot() { return true; }
void MyTileMap::prop3_resetMySpOnTile() {}
void MyTileMap::stopMySpReminderAnimation() {}
void MyTileMap::reminderAniamtion() {}
void MyTileMap::sandTrapMoveTo(MySpTileBox*, MySpTileBox*) {}
