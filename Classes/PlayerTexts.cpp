#include "PlayerTexts.h"

#include "GameTexts.h"

namespace PlayerTexts {

std::string levelCannotOpen(int level) {
    return GameTexts::format("notice.levelclosed", {{"level", std::to_string(level)}});
}

std::string progressNotSaved() { return GameTexts::get("notice.unsaved"); }

std::string purchasesPaused() { return GameTexts::get("store.paused"); }

}  // namespace PlayerTexts
