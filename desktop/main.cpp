#include <cstdio>

#include "GameInfo.h"

int main() {
    std::printf("%s %s: the desktop window is not built yet.\n", meadow::kGameName, meadow::kGameVersion);
    return 0;
}
