// Match detection: runs of equal pieces in a row or a column.
#include "MyTileMap.h"

bool MyTileMap::matches(const MySpTileBox* centre, const MySpTileBox* other) const {
    if (!centre || !other || !centre->piece || !other->piece) return false;
    if (centre->piece->type == kMySpTypeBlocked) return false;
    // Covers are not looked at: frozen pieces take part in runs.
    return centre->piece->type == other->piece->type;
}

int MyTileMap::check_row(int i, int j) {
    const MySpTileBox* centre = cellAt(i, j);
    rowCount = 0;
    for (int c = i; c >= 0 && matches(centre, cellAt(c, j)); --c) ++rowCount;
    for (int c = i + 1; c < tileWidthNum && matches(centre, cellAt(c, j)); ++c) ++rowCount;
    return rowCount;
}

int MyTileMap::check_line(int i, int j) {
    const MySpTileBox* centre = cellAt(i, j);
    lineCount = 0;
    // Downward on screen first.
    for (int r = j; r < tileHeightNum && matches(centre, cellAt(i, r)); ++r) ++lineCount;
    for (int r = j - 1; r >= 0 && matches(centre, cellAt(i, r)); --r) ++lineCount;
    return lineCount;
}

bool MyTileMap::couldRow_MergeOrnot(int i, int j) {
    if (i < 0 || j < 0 || i >= tileWidthNum || j >= tileHeightNum) return false;
    const MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || cell->piece->type == kMySpTypeBlocked) return false;
    return check_row(i, j) >= 3;
}

bool MyTileMap::couldLine_MergeOrnot(int i, int j) {
    if (i < 0 || j < 0 || i >= tileWidthNum || j >= tileHeightNum) return false;
    const MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || cell->piece->type == kMySpTypeBlocked) return false;
    return check_line(i, j) >= 3;
}

bool MyTileMap::could_MergeOrnot(int i, int j) { return couldRow_MergeOrnot(i, j) || couldLine_MergeOrnot(i, j); }

bool MyTileMap::judgeRowOrLine_canMerge() {
    for (int j = tileHeightNum - 1; j >= 0; --j)
        for (int i = 0; i < tileWidthNum; ++i)
            if (could_MergeOrnot(i, j)) return true;
    return false;
}
