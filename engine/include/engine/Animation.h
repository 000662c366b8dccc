#pragma once
// Frame animations: a list of sprite frames each shown for a number of delay
// units, played by the Animate action on a Sprite.
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/SpriteFrame.h"

namespace engine {

class Animation : public Ref {
public:
    struct Frame {
        RefPtr<SpriteFrame> frame;
        float delayUnits = 1.f;
    };
    // Every frame shown for delayPerUnit seconds; `loops` plays of the whole list.
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    // Frames by name from the sprite-frame cache; unknown names are skipped with a log line.
    static Animation* createWithFrameNames(const std::vector<std::string>& names, float delayPerUnit,
                                           unsigned loops = 1);

    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1.f);
    const std::vector<Frame>& getFrames() const { return m_frames; }
    float getDelayPerUnit() const { return m_delayPerUnit; }
    void setDelayPerUnit(float d) { m_delayPerUnit = d; }
    unsigned getLoops() const { return m_loops; }
    void setLoops(unsigned n) { m_loops = n; }
    // Put back the frame shown before the animation when it ends or is stopped.
    void setRestoreOriginalFrame(bool on) { m_restoreOriginalFrame = on; }
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }
    float getTotalDelayUnits() const;
    // One play of the list, in seconds.
    double getDuration() const { return getTotalDelayUnits() * m_delayPerUnit; }

private:
    Animation() = default;
    std::vector<Frame> m_frames;
    float m_delayPerUnit = 0.1f;
    unsigned m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animate* clone() const override;
    Animation* getAnimation() const { return m_animation.get(); }

private:
    RefPtr<Animation> m_animation;
    RefPtr<SpriteFrame> m_original;
    std::vector<double> m_splitTimes;  // end of each frame within one loop, 0..1
    int m_shown = -1;
    unsigned m_loopShown = 0;
};

}  // namespace engine
