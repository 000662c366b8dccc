/*
 * Holds the one definition of each text its header declares.
 */
#include "GameInfo.h"

namespace meadow {
const char* const kGameName = "Meadow";
const char* const kGameVersion = "0.1.0";
}  // namespace meadow
