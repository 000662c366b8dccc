#include "MyLifeCornDiamond.h"

#include "PlayerState.h"

bool MyLifeCornDiamond::isKeyExist(char* key) { return PlayerState::intKeyExists(key); }

void MyLifeCornDiamond::change_SaveKey(char* key, int value) { PlayerState::writeInt(key, value); }
