// An X server of the test's own and a few of the things a person does to a window on it: press
// a key, click the close button. No X types here, so the tests that use it keep clean names.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

/// Xvfb on a display number it picks itself (so servers started side by side never collide),
/// ready for clients once made; ended when the object goes.
class XServer {
public:
    /// A screen of `width` x `height`.
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    /// ":N", or "" when Xvfb could not be started.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

/// A client connection to a display, for driving the program's windows as a person would.
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const { return dpy_ != nullptr; }
    /// The top-level windows shown now whose title is `title`, oldest first.
    std::vector<unsigned long> windowsTitled(const std::string& title);
    /// A press and release of the key named `keysym` ("F11", "Escape"), sent to the window.
    void tapKey(unsigned long window, const char* keysym);
    /// What the window manager sends when the window's close button is clicked.
    void clickClose(unsigned long window);
    /// The window's requests to the window manager so far to go full screen (true) or leave it
    /// (false), in order; noted from the moment this client connected. (There is no window
    /// manager to grant them: the requests are what a program can be seen to ask.)
    const std::vector<bool>& fullScreenRequests(unsigned long window);

private:
    void* dpy_ = nullptr;
    std::vector<std::pair<unsigned long, bool>> requests_;
    std::vector<bool> asked_;
};

}  // namespace e2e
