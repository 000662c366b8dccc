#include "MainGame.h"

#include "GameGlobals.h"
#include "LevelGoals.h"

void MainGame::initMyGoal() { LevelGoals::read(MyLevelNum, /*withSeason=*/true); }
