#include "MouseSprite.h"

MouseSprite::MouseSprite() = default;

// The picture is the board's to take off the tile map; dropping the reference is all that is left here.
MouseSprite::~MouseSprite() = default;

void MouseSprite::setNode(engine::Sprite* s) { m_node = s; }
