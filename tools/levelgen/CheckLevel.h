#pragma once
// levelgen --check-level: holds level files, as a designer saves them in Tiled,
// to every level rule the tests use, and says what levelgen would do with them.
#include <cstdio>
#include <string>
#include <vector>

#include "Tuning.h"

namespace levelgen {

struct CheckRequest {
    std::vector<std::string> files;  // maps (.tmx) and goals files (.json)
    int level = 0;                   // 0: each map's level comes from its name, map<n>.tmx
    std::string goalsPath;           // empty: the tollgate.json beside each map
    int plays = 100;                 // plays of a sound level to measure its win rate; 0: not measured
};

// Prints every problem as "FILE: cell (c, r): what [rule: ...]" and a verdict
// per file to `out`. Returns 0 when every file is sound, 1 when any file has a
// problem or cannot be read.
int checkLevelFiles(const CheckRequest& request, const Tuning& tuning, std::FILE* out);

}  // namespace levelgen
