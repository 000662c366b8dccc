#pragma once
// The game's shared globals. Each says what it holds, who writes it and when
// it is valid.
#include <string>
#include <vector>

#include "engine/Types.h"

class MainGame;
namespace engine {
class Label;
class LabelAtlas;
}

// ---- level (filled from "tollgate.json") -------------------------------------
extern int MyLevelNum;     // level being entered or played; set by the level map (and the result dialogs) before any file is read
extern int MovesNum;       // moves of the level; read with the goals, then counted down by the play scene
extern int MySpGoal0;      // pieces of kind 0 to collect (0 = no goal); read with the goals
extern int MySpGoal1;      // ... kind 1
extern int MySpGoal2;      // ... kind 2
extern int MySpGoal3;      // ... kind 3
extern int MySpGoal4;      // ... kind 4
extern int MyLevelSeason;  // 1 spring .. 4 winter; read when the play scene is built, not by the map's popup

// ---- board (written when the board is built, read everywhere) ----------------
extern int tileWidthNum;      // columns W of the board (map width in tiles)
extern int tileHeightNum;     // rows H of the board (map height in tiles)
extern float tileSizeWidth;   // cell width in points
extern float tileSizeHeight;  // cell height in points
extern float scale_Tile;      // scale of the tile-map node (1.0), a factor in every board position

// ---- play scene ----------------------------------------------------------------
extern MainGame* mainGameLayerGoal;  // the running play layer; null outside the play scene
extern engine::Vec2 mapPoint;        // where the board's tile map sits in the play layer; set when the board is built

// ---- tutorial ------------------------------------------------------------------
extern engine::Rect teachRect;    // the veil's hole (play-layer coordinates); set by a teaching map, never cleared
extern engine::Vec2 teachBegPoi;  // where the veil draws the hole, offset from teachRect; (0, 0) for good

// ---- prop key names (filled by the play scene's prop bar each time it is built) ------
extern char prop1Key[32];       // "prop1KeyName"
extern char prop2Key[32];       // "prop2KeyName"
extern char prop3Key[32];       // "prop3KeyName"
extern char prop4Key[32];       // "prop4KeyName"
extern char prop5Key[32];       // "prop5KeyName"
extern char prop1Progress[32];  // "prop1ProgressKey"
extern char prop2Progress[32];  // "prop2ProgressKey"
extern char prop3Progress[32];  // "prop3ProgressKey"
extern char prop4Progress[32];  // "prop4ProgressKey"
extern char prop5Progress[32];  // "prop5ProgressKey"

// ---- wallet bar (the number labels of the newest wallet bar; null until one is built) ----
extern engine::LabelAtlas* heartLable;
extern engine::LabelAtlas* cornLable;
extern engine::LabelAtlas* diamondLable;

// ---- store and platform bridge ---------------------------------------------------
// The Java class (JNI slash form) whose static methods the game calls and whose
// native methods deliver purchases and prices; fixed.
extern const char* const NativeActivityClassName;
// The price texts of the diamond packs from the platform's newest usable price
// list, in pack order (at most 15); null until the first delivery, then never freed.
extern std::vector<std::string>* theArr;
// The five price labels of the diamond page built last; null while no diamond page is up.
extern engine::Label* pricelabel1;
extern engine::Label* pricelabel2;
extern engine::Label* pricelabel3;
extern engine::Label* pricelabel4;
extern engine::Label* pricelabel5;
