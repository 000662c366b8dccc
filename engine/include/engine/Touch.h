#pragma once
// One finger (or the mouse) on the screen. View coordinates have their origin at
// the top left with y down, in points; scene coordinates have it at the bottom
// left with y up.
#include "engine/Types.h"

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Touch {
public:
    int getId() const { return m_id; }
    Vec2 getLocationInView() const { return m_view; }
    Vec2 getPreviousLocationInView() const { return m_prevView; }
    Vec2 getStartLocationInView() const { return m_startView; }
    Vec2 getLocation() const { return toScene(m_view); }
    Vec2 getPreviousLocation() const { return toScene(m_prevView); }
    Vec2 getStartLocation() const { return toScene(m_startView); }
    // Movement since the previous event, in scene coordinates.
    Vec2 getDelta() const { return getLocation() - getPreviousLocation(); }

    // Used by the dispatcher.
    void begin(int id, const Vec2& view, float viewHeight) {
        m_id = id;
        m_view = m_prevView = m_startView = view;
        m_viewHeight = viewHeight;
    }
    void moveTo(const Vec2& view) {
        m_prevView = m_view;
        m_view = view;
    }

private:
    Vec2 toScene(const Vec2& v) const { return Vec2(v.x, m_viewHeight - v.y); }
    int m_id = 0;
    Vec2 m_view, m_prevView, m_startView;
    float m_viewHeight = 0;
};

}  // namespace engine
