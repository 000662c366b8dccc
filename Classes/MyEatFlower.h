#pragma once
// An eat-man flower rooted in one cell: its picture and its growth stage. The
// board plants, grows and removes flowers (MyTileMapCreatures.cpp); the
// flower's picture sits on a base sprite that the board adds to the tile map.
#include "engine/Ref.h"
#include "engine/Sprite.h"

// Growth stages, one step per spent move; a flower at the last stage bites.
constexpr int kEatFlowerClosed = 6;
constexpr int kEatFlowerStageOne = 7;
constexpr int kEatFlowerStageTwo = 8;

class MyEatFlower : public engine::Ref {
public:
    MyEatFlower();
    ~MyEatFlower() override;

    // The flower's picture; a child of its base sprite at z 3, centred on it.
    engine::Sprite* node() const { return m_node.get(); }
    void setNode(engine::Sprite* s);

    int stage = kEatFlowerClosed;

private:
    engine::RefPtr<engine::Sprite> m_node;
};
