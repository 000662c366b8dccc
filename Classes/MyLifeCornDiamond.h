#pragma once
// The wallet bar: hearts, coins and diamonds.
//
// So far only its key operations exist; the bar itself comes with the wallet.
#include "engine/Scene.h"

class MyLifeCornDiamond : public engine::Layer {
public:
    // An integer key exists when a read with default -10 gives anything else.
    bool isKeyExist(char* key);
    // Writes the integer and flushes.
    void change_SaveKey(char* key, int value);
};
