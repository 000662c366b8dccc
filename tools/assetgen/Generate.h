#pragma once
// The non-picture outputs and the contact sheet.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Canvas.h"
#include "engine/Image.h"

namespace assetgen {

// Each writes its files into `dir`; false (with a log line) on any failure.
bool writeParticles(const std::string& dir);
bool writeLayouts(const std::string& dir);
bool writeSounds(const std::string& dir, int jobs);
// "paintedTexts.json": the texts painted into each picture (names[i] holds
// texts[i]), which the gallery's layout check measures where the game shows them.
bool writePaintedTexts(const std::string& dir, const std::vector<std::string>& names,
                       const std::vector<std::vector<PaintedText>>& texts);

// Pages of every drawn picture with its name, for looking at the art:
// FILE.png, then FILE_2.png, ... Returns the files written.
std::vector<std::string> writeContactSheets(const std::string& file,
                                            const std::vector<std::pair<std::string, std::vector<std::string>>>& groups,
                                            const std::map<std::string, engine::Image>& pictures);

// Runs fn(0) .. fn(count - 1) on `jobs` threads.
void parallelFor(int count, int jobs, const std::function<void(int)>& fn);

}  // namespace assetgen
