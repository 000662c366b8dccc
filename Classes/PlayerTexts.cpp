#include "PlayerTexts.h"

#include <algorithm>
#include <cstdio>

#include "GameTexts.h"
#include "engine/StringTable.h"

namespace PlayerTexts {

namespace {

// Each booster's own sentences, so that every language can say them its way.
struct BoosterTexts {
    const char* use;     // the question before it is used
    const char* three;   // the purchase panel's line
    const char* bought;  // the thanks for three
    const char* inHand;  // a count: what it does and how many there are
};
const BoosterTexts kBoosters[5] = {
    {"booster.shovel.use", "booster.shovel.three", "booster.shovel.bought", "booster.shovel.inhand"},
    {"booster.wind.use", "booster.wind.three", "booster.wind.bought", "booster.wind.inhand"},
    {"booster.shuffle.use", "booster.shuffle.three", "booster.shuffle.bought", "booster.shuffle.inhand"},
    {"booster.rainbow.use", "booster.rainbow.three", "booster.rainbow.bought", "booster.rainbow.inhand"},
    {"booster.moves.use", "booster.moves.three", "booster.moves.bought", "booster.moves.inhand"},
};

// A prop out of range is the first one: a wrong tag still names a booster rather than showing a key.
const BoosterTexts& booster(int prop) { return kBoosters[prop >= 1 && prop <= 5 ? prop - 1 : 0]; }

}  // namespace

std::string levelCannotOpen(int level) {
    return GameTexts::format("notice.levelclosed", {{"level", std::to_string(level)}});
}

std::string progressNotSaved() { return GameTexts::get("notice.unsaved"); }

std::string purchasesPaused() { return GameTexts::get("store.paused"); }

std::string nextFreeHeart(int minutes, int seconds) {
    char time[16] = {};
    std::snprintf(time, sizeof time, "%d:%02d", std::max(0, minutes), std::clamp(seconds, 0, 59));
    return GameTexts::format("hearts.next", {{"time", time}});
}

std::string heartsFull() { return GameTexts::get("hearts.full"); }

std::string buyAHeart() { return GameTexts::get("ask.buyheart"); }

std::string buyCoins(int coins) { return GameTexts::count("ask.buycoins", coins); }

std::string forDiamonds(int diamonds) { return GameTexts::count("ask.fordiamonds", diamonds); }

std::string heartBought() { return GameTexts::get("thanks.heart"); }

std::string coinsBought(int coins) { return GameTexts::count("thanks.coins", coins); }

std::string shortOfDiamonds(int missing, ShortFor what, int coins) {
    switch (what) {
        case ShortFor::Heart:
            return GameTexts::count("need.heart", missing);
        case ShortFor::Gate:
            return GameTexts::count("need.gate", missing);
        case ShortFor::Coins:
            break;
    }
    // The count is the diamonds'; the coin packs are whole thousands, and each
    // language says "coins" as it does after those.
    return engine::StringTable::fill(GameTexts::count("need.coins", missing), {{"coins", std::to_string(coins)}});
}

std::string giveUpQuestion() { return GameTexts::get("giveup.title"); }

std::string giveUpCost() { return GameTexts::get("giveup.cost"); }

std::string yourGoals(bool close) { return GameTexts::get(close ? "fail.goals" : "fail.yourgoals"); }

std::string useBooster(int prop) { return GameTexts::get(booster(prop).use); }

std::string getThree(int prop) { return GameTexts::get(booster(prop).three); }

std::string boostersBought(int prop) { return GameTexts::get(booster(prop).bought); }

std::string boosterInHand(int prop, int count) { return GameTexts::count(booster(prop).inHand, count); }

std::string praise(int passes) {
    return GameTexts::get(passes >= 5 ? "praise.five" : passes == 4 ? "praise.four" : "praise.three");
}

std::string fewMovesLeft(int moves) { return GameTexts::count("hud.movesleft", moves); }

}  // namespace PlayerTexts
