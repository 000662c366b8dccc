#pragma once
// Texts the player reads about data that went wrong: what cannot be opened or
// saved. Kept together so that each has one wording; the words are the
// player's language's (GameTexts).
#include <string>

namespace PlayerTexts {

// On the map when a level's goals cannot be read.
std::string levelCannotOpen(int level);
// On the map while the store cannot write its file.
std::string progressNotSaved();
// On the diamond page while nothing can be stored: no pack can be bought.
std::string purchasesPaused();

}  // namespace PlayerTexts
