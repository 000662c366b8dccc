/*
 * Builds frame animations and plays them on a sprite. An Animation holds the frames with their
 * delay units; an Animate turns those units into fractions of one loop when it is created, then
 * maps its progress to a frame index on each update. It swaps the sprite's frame only when the
 * index or loop changes, and can put the original frame back on stop.
 */
#include "engine/Animation.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace engine {

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    auto* a = new Animation();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->m_delayPerUnit = delayPerUnit;
    a->m_loops = loops;
    a->autorelease();
    return a;
}

// Names that are not in the cache are logged and left out, so the result may have fewer frames
// than names, or none.
Animation* Animation::createWithFrameNames(const std::vector<std::string>& names, float delayPerUnit,
                                           unsigned loops) {
    std::vector<SpriteFrame*> frames;
    for (const std::string& n : names) {
        if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(n)) {
            frames.push_back(f);
        } else {
            log("animation: frame \"%s\" is not in the sprite-frame cache", n.c_str());
        }
    }
    return create(frames, delayPerUnit, loops);
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    if (frame) m_frames.push_back(Frame{frame, delayUnits});
}

float Animation::getTotalDelayUnits() const {
    float total = 0;
    for (const Frame& f : m_frames) total += f.delayUnits;
    return total;
}

// Split times are the end of each frame as a fraction of one loop: units 1, 1, 2 give 0.25, 0.5,
// 1.0. They are computed once here, so frames added to the animation later are not played by this
// action.
Animate* Animate::create(Animation* animation) {
    auto* a = new Animate();
    a->m_animation = animation;
    a->initWithDuration(animation ? animation->getDuration() * animation->getLoops() : 0);
    if (animation) {
        const float total = animation->getTotalDelayUnits();
        double acc = 0;
        for (const auto& f : animation->getFrames()) {
            acc += f.delayUnits;
            a->m_splitTimes.push_back(total > 0 ? acc / total : 1.0);
        }
    }
    a->autorelease();
    return a;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No real index equals -1, so the first update always sets a frame.
    m_shown = -1;
    m_loopShown = 0;
    auto* sprite = dynamic_cast<Sprite*>(target);
    m_original = sprite ? sprite->getSpriteFrame() : nullptr;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    if (!sprite || !m_animation || m_splitTimes.empty()) return;
    const auto& frames = m_animation->getFrames();
    const unsigned loops = m_animation->getLoops() ? m_animation->getLoops() : 1;
    // With 2 loops and splits 0.25, 0.5, 1.0, t = 0.625 gives pos 1.25: loop 1, within 0.25, so
    // index 1. The small tolerance in the search lets a position that rounding left just under a
    // boundary count as having reached it.
    double pos = static_cast<double>(t) * loops;
    unsigned loop = static_cast<unsigned>(std::floor(pos));
    double within = pos - loop;
    if (loop >= loops) {  // t == 1: the last frame of the last loop
        loop = loops - 1;
        within = 1.0;
    }
    int index = 0;
    while (index + 1 < static_cast<int>(m_splitTimes.size()) && within + 1e-9 >= m_splitTimes[index]) ++index;
    if (index != m_shown || loop != m_loopShown) {
        sprite->setSpriteFrame(frames[static_cast<size_t>(index)].frame.get());
        m_shown = index;
        m_loopShown = loop;
    }
}

void Animate::stop() {
    if (m_animation && m_animation->getRestoreOriginalFrame() && m_original) {
        if (auto* sprite = dynamic_cast<Sprite*>(m_target)) sprite->setSpriteFrame(m_original.get());
    }
    // Dropping the saved frame means a second stop() restores nothing.
    m_original = nullptr;
    ActionInterval::stop();
}

// The copy shares the Animation but starts with its own playback state.
Animate* Animate::clone() const { return create(m_animation.get()); }

}  // namespace engine
