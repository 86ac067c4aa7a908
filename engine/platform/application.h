// The game's application object: the engine calls it at launch and when the program is
// sent to the background or brought back.
#pragma once

namespace engine {

/// Colour, depth and stencil bits the game asks for before the view exists.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

class Application {
public:
    /// Registers this object as the one application; a later one replaces it.
    Application();
    /// Unregisters this object if it is still the registered one.
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The registered application, or null when there is none.
    static Application* getInstance();

    /// Asked once before the view is made; the defaults are 8/8/8/8, depth 24, stencil 8, no multisampling.
    virtual GLContextAttrs initGLContextAttrs() { return {}; }
    /// Launching has finished: build the first scene. False aborts the start.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The program went to the background (window hidden or unfocused).
    virtual void applicationDidEnterBackground() = 0;
    /// The program is coming back to the foreground.
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine
