#pragma once
// The card that introduces something new on the board the first time a level
// has it: ice, bog, lawn, the robber mouse, the sand trap, winter or the eat-man
// flower, and the numbers pieces carry (the first time one shows, when the
// board comes to rest). One picture, one sentence and OK, over the dimmed play
// screen; Back does what OK does. Each is shown once: OK stores that the player
// has met it ("MyIntroSeen<Name>").
//
// The board shows the cards one after another once the goal banner has left,
// before the tutorial veil of a teaching level; while a card is up it takes
// every touch and the idle hint waits.
#include <functional>
#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/Scene.h"

class MyTileMap;

class MyIntroCard : public engine::LayerColor {
public:
    enum class Topic { Ice, Lawn, Bog, Mouse, SandTrap, Winter, Flower, Numbers };
    static constexpr int kCardTag = 371;

    // What the board has that the player has not met yet, in the order the
    // cards come.
    static std::vector<Topic> newTopicsOn(const MyTileMap& board);
    // Every topic, in the order the cards come.
    static std::vector<Topic> allTopics();
    // Whether the board shows `topic` now.
    static bool onBoard(const MyTileMap& board, Topic topic);
    static bool seen(Topic topic);
    // The stored key that remembers the card was seen, its picture (a frame of
    // "Guide.plist") and its sentence.
    static const char* seenKey(Topic topic);
    static const char* picture(Topic topic);
    static std::string sentence(Topic topic);  // in the player's language

    // A card for `topic`; OK stores it as seen, takes the card away and then
    // calls `done`. Null when the layer cannot be made.
    static MyIntroCard* create(Topic topic, std::function<void()> done);

    void onEnter() override;
    void onExit() override;
    // The OK button's handler.
    void closeCard();

    Topic topic = Topic::Ice;

private:
    MyIntroCard() = default;
    bool initForTopic(Topic t, std::function<void()> done);
    std::function<void()> m_done;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_listener;
    bool m_closing = false;
};
