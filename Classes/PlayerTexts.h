#pragma once
// Texts the player reads that the game writes itself (not painted into the art):
// what went wrong with data, what a purchase costs and brought, what a booster
// does, the level's words of encouragement. Kept together so that each has one
// wording; the ones with % are printf formats whose arguments are given beside them.
namespace PlayerTexts {

// On the map when a level's goals cannot be read (%d: the level).
constexpr const char* kLevelCannotOpen = "Sorry, level %d can't be opened.";
// On the map while the store cannot write its file.
constexpr const char* kProgressNotSaved = "Progress can't be saved right now.";
// On the diamond page while nothing can be stored: no pack can be bought.
constexpr const char* kPurchasesPaused = "Purchases are paused\nuntil progress can be saved.";


// ---- the store -------------------------------------------------------------------
// The heart page's line about the next free heart (%d:%d%d: minutes, tens and units of seconds).
constexpr const char* kNextFreeHeart = "Next free heart in %d:%d%d";
constexpr const char* kHeartsFull = "Your hearts are full";
// The question before a purchase with diamonds, and its price line (%d: diamonds).
constexpr const char* kBuyAHeart = "Buy a heart?";
constexpr const char* kBuyCoins = "Buy %d coins?";  // %d: the coins
constexpr const char* kForDiamonds = "for %d diamonds";
// The thanks, naming what was bought.
constexpr const char* kHeartBought = "One more heart is yours";
constexpr const char* kCoinsBought = "%d coins are yours";  // %d: the coins
// Above the diamond page when it opened for too few diamonds (%d: how many more; then what for).
constexpr const char* kNeedOneMoreDiamond = "You need 1 more diamond %s";
constexpr const char* kNeedMoreDiamonds = "You need %d more diamonds %s";
constexpr const char* kForAHeart = "for a heart";
constexpr const char* kForCoins = "for %d coins";  // %d: the coins
constexpr const char* kToOpenTheGate = "to open the gate";

// ---- the level's end ---------------------------------------------------------------
constexpr const char* kGiveUpQuestion = "Give up this level?";
constexpr const char* kGiveUpCost = "It costs you one heart.";
// Above the goals once given up: "So close!" only when most of them were collected.
constexpr const char* kSoCloseYourGoals = "So close! Your goals:";
constexpr const char* kYourGoals = "Your goals:";

// ---- boosters ------------------------------------------------------------------------
// Booster 1 to 5: its name, its name for three, what it does.
constexpr const char* kBoosterName[5] = {"Shovel", "Wind", "Shuffle", "Rainbow", "Five moves"};
constexpr const char* kBoosterPlural[5] = {"shovels", "winds", "shuffles", "rainbows", "sets of five moves"};
constexpr const char* kBoosterDoes[5] = {"clears the piece you tap", "clears a whole row", "mixes the pieces anew",
                                         "clears all pieces of a kind", "adds five moves"};
// The question before a booster is used (%s: its name, what it does).
constexpr const char* kUseBooster = "Use the %s? It %s.";
// The thanks for three boosters (%s: their name for three).
constexpr const char* kBoostersBought = "3 %s are yours";
// The purchase panel's line (%s: the name for three, what one does).
constexpr const char* kGetThree = "Get 3 %s: each %s";
// A booster in hand tapped in the pre-level popup (%s: name, what it does; %d: how many).
constexpr const char* kBoosterInHand = "%s: %s. You have %d.";

// ---- words over the board --------------------------------------------------------------
constexpr const char* kPraise3 = "Sweet!";      // a move of three passes
constexpr const char* kPraise4 = "Great!";      // four
constexpr const char* kPraise5 = "Wonderful!";  // five or more
constexpr const char* kFewMovesLeft = "%d moves left!";

}  // namespace PlayerTexts
