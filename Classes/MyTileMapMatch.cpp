// Match detection: runs of equal pieces in a row or a column (the rules are in BoardRules.h).
#include "MyTileMap.h"

int MyTileMap::check_row(int i, int j) { return rowCount = BoardRules::rowRun(rulesGrid(), i, j); }

int MyTileMap::check_line(int i, int j) { return lineCount = BoardRules::columnRun(rulesGrid(), i, j); }

bool MyTileMap::couldRow_MergeOrnot(int i, int j) {
    return BoardRules::lineCentre(rulesGrid(), i, j) && check_row(i, j) >= 3;
}

bool MyTileMap::couldLine_MergeOrnot(int i, int j) {
    return BoardRules::lineCentre(rulesGrid(), i, j) && check_line(i, j) >= 3;
}

bool MyTileMap::could_MergeOrnot(int i, int j) { return couldRow_MergeOrnot(i, j) || couldLine_MergeOrnot(i, j); }

bool MyTileMap::judgeRowOrLine_canMerge() { return BoardRules::anyLine(rulesGrid()); }
