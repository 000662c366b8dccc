#pragma once
// The tutorial veil of a teaching level: a dark layer over the whole play
// screen with one bright hole at teachRect, the cells of the move to make.
// Touches that begin inside the hole go on to the board; every other touch is
// taken by the veil, so nothing under it (board, prop bar, options) reacts.
//
// The board shows it in a scene of its own on the play layer (z 36) after the
// goal banner has left, and takes it down when the first move has settled.
// Over the veil a card says what the move teaches and a hand drags the piece
// the way the move goes.
#include <functional>
#include <string>

#include "engine/DrawNode.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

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

    // The move to make: `line` on a card and a hand that drags from `from` to
    // `to` (points of the play layer) again and again. The card stands in the
    // sky between the top panel and `boardTop`, the board's upper edge, when it
    // fits there; else just above the hole, or below it.
    void showTaughtSwap(engine::Vec2 from, engine::Vec2 to, const std::string& line, float boardTop);
    // A Skip button in the corner above the prop bar (Back presses it): `skip` takes the tutorial away.
    void addSkip(std::function<void()> skip);
    static constexpr int kTipTag = 361, kHandTag = 362;
    // The hand's finger tip, as a fraction of its picture (the hand points up).
    static constexpr float kFingerX = 0.34f, kFingerY = 0.95f;

    engine::Size visibleSize;
    // The veil's clipping node, a child of this layer; its listener filters the touches.
    engine::ClippingNode* clipper = nullptr;

protected:
    MyTeachLayer() = default;
};
