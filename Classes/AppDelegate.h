#pragma once
// The application delegate: what the host calls at launch and when the game
// goes to the background and comes back.
#include "engine/Application.h"

class AppDelegate : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationLocalesChanged() override;
};
