#pragma once
// The language list of the map's options: the phone's own language first (the
// game follows the platform), then every language the game speaks, each name
// in its own words and script. The row in use is marked. A tap stores the
// choice (GameTexts::kChoiceKey) and shows the map again in that language;
// the close button and Back leave everything as it was.
#include <functional>

#include "engine/Scene.h"

class MyLanguageLayer : public engine::LayerColor {
public:
    static constexpr int kDialogTag = 7101, kCloseTag = 7102;
    // Row tags: kPlatformRowTag for "the phone's language", kFirstRowTag + i
    // for GameTexts::languages()[i].
    static constexpr int kPlatformRowTag = 7110, kFirstRowTag = 7111;
    static constexpr int kZ = 40;

    // `chosen` runs after a new choice has been stored and used (the host
    // shows its scene again); `closed` after the list went without one.
    static MyLanguageLayer* create(std::function<void()> chosen, std::function<void()> closed);

    // The row that shows as in use: the platform row when the player follows it.
    static int markedRowTag();

    void onEnter() override;

private:
    bool initWithCallbacks(std::function<void()> chosen, std::function<void()> closed);
    void choose(int index);  // -1: the platform's language
    void close();
    std::function<void()> m_chosen, m_closed;
    bool m_done = false;
};
