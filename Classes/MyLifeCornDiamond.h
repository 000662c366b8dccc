#pragma once
// The wallet bar: hearts, coins and diamonds.
//
// So far only its key operations and the heart display exist; the bar itself
// (art, countdown, buy buttons) comes with the wallet.
#include "engine/Scene.h"

class MyLifeCornDiamond : public engine::Layer {
public:
    // The process-wide bar, never freed.
    static MyLifeCornDiamond* sharedMyLifeCornDiamond();

    // An integer key exists when a read with default -10 gives anything else.
    bool isKeyExist(char* key);
    // Writes the integer and flushes.
    void change_SaveKey(char* key, int value);
    // Shows a heart count on the newest bar's heart label, when one exists.
    void displayHeartNum(int hearts);
};
