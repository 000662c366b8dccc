#pragma once
// A cell of the board. Cells never move: pieces move between them.
#include "MySprite.h"
#include "engine/Ref.h"
#include "engine/Types.h"

// Cell landforms.
constexpr int kLandformHole = 0;
constexpr int kLandformOrdinary = 50;
constexpr int kLandformLawn = 51;
constexpr int kLandformBog = 52;

class MySpTileBox : public engine::Ref {
public:
    MySpTileBox(int i, int j) : column(i), row(j) {}

    int column;
    int row;
    MySprite* piece = nullptr;  // the board owns it; empty when none
    engine::Vec2 centre;        // tile-map coordinates
    engine::Rect rect;          // times scale_Tile; for hit testing
    int landform = kLandformHole;
};
