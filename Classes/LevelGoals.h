#pragma once
// Reading a level's record from "tollgate.json" into the level globals.

namespace LevelGoals {

// Reads the record "MyLevel<level>" and fills MovesNum and MySpGoal0..4, and
// MyLevelSeason too when withSeason is set. A file that cannot be read or
// parsed, a root that is not an object, a missing member, or a member that is
// not an array of at least eight integers changes nothing: the globals keep
// their values, one line is logged, and false is returned.
bool read(int level, bool withSeason);

}  // namespace LevelGoals
