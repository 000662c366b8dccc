/*
 * Defines the storage behind the shared globals, with the values they hold until the level, board,
 * store or wallet code writes them.
 */
#include "GameGlobals.h"

int MyLevelNum = 1;
int MovesNum = 0;
int MySpGoal0 = 0;
int MySpGoal1 = 0;
int MySpGoal2 = 0;
int MySpGoal3 = 0;
int MySpGoal4 = 0;
int MyLevelSeason = 1;

int tileWidthNum = 0;
int tileHeightNum = 0;
float tileSizeWidth = 0.f;
float tileSizeHeight = 0.f;
// Starts at 1 rather than 0 because it multiplies board positions.
float scale_Tile = 1.0f;

MainGame* mainGameLayerGoal = nullptr;
engine::Vec2 mapPoint;

engine::Rect teachRect;
engine::Vec2 teachBegPoi;

// Empty texts until the prop bar fills them, so no key may be used before that.
char prop1Key[32] = {};
char prop2Key[32] = {};
char prop3Key[32] = {};
char prop4Key[32] = {};
char prop5Key[32] = {};
char prop1Progress[32] = {};
char prop2Progress[32] = {};
char prop3Progress[32] = {};
char prop4Progress[32] = {};
char prop5Progress[32] = {};

engine::LabelAtlas* heartLable = nullptr;
engine::LabelAtlas* cornLable = nullptr;
engine::LabelAtlas* diamondLable = nullptr;

const char* const NativeActivityClassName = "org/meadow/game/GameBridge";
// Created by the first price delivery, so readers must allow for null.
std::vector<std::string>* theArr = nullptr;
engine::Label* pricelabel1 = nullptr;
engine::Label* pricelabel2 = nullptr;
engine::Label* pricelabel3 = nullptr;
engine::Label* pricelabel4 = nullptr;
engine::Label* pricelabel5 = nullptr;
