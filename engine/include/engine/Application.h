#pragma once
// The game's application delegate: the host (desktop window, headless runner or
// the Android activity) calls it at launch and when the app goes away and back.
namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Returns false when the game cannot start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // The platform's preferred languages changed while the game ran (the
    // player set another in the system's settings).
    virtual void applicationLocalesChanged() {}

    // The delegate alive right now (the last one constructed), or null.
    static Application* getInstance();
};

}  // namespace engine
