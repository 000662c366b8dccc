#pragma once
// Texts the player reads that the game writes itself (not painted into the art):
// what went wrong with data, what a purchase costs and brought, what a booster
// does, the level's words of encouragement. Kept together so that each has one
// wording; every one is a whole sentence of the player's language (GameTexts),
// with its counts in the language's plural forms.
#include <string>

namespace PlayerTexts {

// On the map when a level's goals cannot be read.
std::string levelCannotOpen(int level);
// On the map while the store cannot write its file.
std::string progressNotSaved();
// On the diamond page while nothing can be stored: no pack can be bought.
std::string purchasesPaused();

// ---- the store -------------------------------------------------------------------
// The heart page's line about the next free heart ("Next free heart in 4:05").
std::string nextFreeHeart(int minutes, int seconds);
std::string heartsFull();
// The questions before a purchase with diamonds, and their price line.
std::string buyAHeart();
std::string buyCoins(int coins);
std::string forDiamonds(int diamonds);
// The thanks, naming what was bought.
std::string heartBought();
std::string coinsBought(int coins);
// Above the diamond page when it opened for too few diamonds: how many more, and what for.
enum class ShortFor { Heart, Coins, Gate };
std::string shortOfDiamonds(int missing, ShortFor what, int coins = 0);

// ---- the level's end ---------------------------------------------------------------
std::string giveUpQuestion();
std::string giveUpCost();
// Above the goals once given up: "So close!" only when the player was.
std::string yourGoals(bool close);

// ---- boosters (1 to 5) -------------------------------------------------------------
// The question before one is used, naming it and what it does.
std::string useBooster(int prop);
// The purchase panel's line: what the three are and what each does.
std::string getThree(int prop);
// The thanks for three.
std::string boostersBought(int prop);
// One in hand tapped in the pre-level popup: what it does and how many there are.
std::string boosterInHand(int prop, int count);

// ---- words over the board --------------------------------------------------------------
// A cascade of `passes` (three or more).
std::string praise(int passes);
std::string fewMovesLeft(int moves);

}  // namespace PlayerTexts
