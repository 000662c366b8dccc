#pragma once
// A robber mouse: its picture on the board and the cells whose pieces it has
// taken. The board makes mice, walks them and removes them (MyTileMapCreatures.cpp).
#include <vector>

#include "MySpTileBox.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

class MouseSprite : public engine::Ref {
public:
    MouseSprite();
    ~MouseSprite() override;

    // The mouse's picture, a child of the tile-map node at z 13; null once the
    // mouse has been removed from the board.
    engine::Sprite* node() const { return m_node.get(); }
    void setNode(engine::Sprite* s);

    // The cells whose pieces this mouse took, in the order taken. The board owns
    // the cells; a listed cell may have changed hands since, so the pieces are
    // checked for their `stolen` flag before they go.
    std::vector<MySpTileBox*> stolenBoxes;

private:
    engine::RefPtr<engine::Sprite> m_node;
};
