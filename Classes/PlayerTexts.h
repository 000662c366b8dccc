#pragma once
// Texts the player reads about data that went wrong: what cannot be opened or
// saved. Kept together so that each has one wording.
namespace PlayerTexts {

// On the map when a level's goals cannot be read (%d: the level).
constexpr const char* kLevelCannotOpen = "Sorry, level %d can't be opened.";
// On the map while the store cannot write its file.
constexpr const char* kProgressNotSaved = "Progress can't be saved right now.";
// On the diamond page while nothing can be stored: no pack can be bought.
constexpr const char* kPurchasesPaused = "Purchases are paused\nuntil progress can be saved.";

}  // namespace PlayerTexts
