#pragma once
// The tutorial veil of a teaching level: a dark layer over the whole play
// screen with one bright hole at teachRect, the cells of the move to make.
// Touches that begin inside the hole go on to the board; every other touch is
// taken by the veil, so nothing under it (board, prop bar, options) reacts.
//
// The board shows it in a scene of its own on the play layer (z 36) after the
// goal banner has left, and takes it down when the first move has settled.
#include "engine/DrawNode.h"
#include "engine/Scene.h"

class MyTeachLayer : public engine::Layer {
public:
    // A scene holding one MyTeachLayer; the scene alone if the layer cannot be made.
    static engine::Scene* createScene();
    // Null when the layer fails to initialise.
    static MyTeachLayer* create();

    bool init() override;
    void initMyTeachBackgroundColor();
    // Builds the veil, its hole at teachRect (drawn offset by p) and its touch filter.
    void selectHighLightRect(engine::Vec2 p);

    engine::Size visibleSize;
    // The veil's clipping node, a child of this layer; its listener filters the touches.
    engine::ClippingNode* clipper = nullptr;

protected:
    MyTeachLayer() = default;
};
