#include "MyEatFlower.h"

MyEatFlower::MyEatFlower() = default;

// The base (and the picture on it) is the board's to take off the tile map.
MyEatFlower::~MyEatFlower() = default;

void MyEatFlower::setNode(engine::Sprite* s) { m_node = s; }
