#include "MyLifeCornDiamond.h"

#include <cstdio>

#include "GameGlobals.h"
#include "PlayerState.h"
#include "engine/Label.h"

MyLifeCornDiamond* MyLifeCornDiamond::sharedMyLifeCornDiamond() {
    static MyLifeCornDiamond* bar = [] {
        auto* b = new MyLifeCornDiamond();
        b->init();
        return b;
    }();
    return bar;
}

bool MyLifeCornDiamond::isKeyExist(char* key) { return PlayerState::intKeyExists(key); }

void MyLifeCornDiamond::change_SaveKey(char* key, int value) { PlayerState::writeInt(key, value); }

void MyLifeCornDiamond::displayHeartNum(int hearts) {
    if (!heartLable) return;
    char text[16] = {};
    std::snprintf(text, sizeof text, "%d", hearts);
    heartLable->setString(text);
}
