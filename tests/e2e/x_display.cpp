#include "x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

extern char** environ;

namespace e2e {

XServer::XServer(int width, int height) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const bool started = posix_spawnp(&pid_, "Xvfb", &fa, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (!started) pid_ = 0;
    // The server writes its number once it takes clients; a server that fails closes the pipe.
    std::string number;
    char c = 0;
    while (started) {
        const ssize_t n = read(fds[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

XServer::~XServer() {
    if (pid_ == 0) return;
    kill(pid_, SIGTERM);
    int st = 0;
    while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
}

namespace {
Display* d(void* p) { return static_cast<Display*>(p); }
// A window can go between listing it and asking about it (a question answered, a game that
// ended): the call then fails and says so, instead of Xlib ending the test program.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }
}  // namespace

XClient::XClient(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {
    XSetErrorHandler(ignoreErrors);
    // A program asks the window manager for full screen by a message to the root window.
    if (dpy_) XSelectInput(d(dpy_), DefaultRootWindow(d(dpy_)), SubstructureNotifyMask);
}

XClient::~XClient() {
    if (dpy_) XCloseDisplay(d(dpy_));
}

std::vector<unsigned long> XClient::windowsTitled(const std::string& title) {
    std::vector<unsigned long> found;
    if (!dpy_) return found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    XSync(d(dpy_), False);
    if (!XQueryTree(d(dpy_), DefaultRootWindow(d(dpy_)), &root, &parent, &children, &n)) return found;
    for (unsigned int i = 0; i < n; ++i) {  // bottom to top: the oldest first, with no window manager
        XWindowAttributes at;
        if (!XGetWindowAttributes(d(dpy_), children[i], &at) || at.map_state != IsViewable) continue;
        // Whatever its encoding (SDL's question names itself in UTF-8): the bytes of an ASCII title.
        XTextProperty name{};
        if (XGetWMName(d(dpy_), children[i], &name) && name.value) {
            if (std::string(reinterpret_cast<const char*>(name.value), name.nitems) == title)
                found.push_back(children[i]);
            XFree(name.value);
        }
    }
    if (children) XFree(children);
    return found;
}

void XClient::tapKey(unsigned long window, const char* keysym) {
    if (!dpy_) return;
    XKeyEvent k{};
    k.display = d(dpy_);
    k.window = window;
    k.root = DefaultRootWindow(d(dpy_));
    k.same_screen = True;
    k.x = k.y = k.x_root = k.y_root = 1;
    k.keycode = XKeysymToKeycode(d(dpy_), XStringToKeysym(keysym));
    for (int type : {KeyPress, KeyRelease}) {
        k.type = type;
        XEvent e;
        e.xkey = k;
        XSendEvent(d(dpy_), window, True, KeyPressMask, &e);
    }
    XSync(d(dpy_), False);
}

void XClient::clickClose(unsigned long window) {
    if (!dpy_) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d(dpy_), "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d(dpy_), "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d(dpy_), window, False, NoEventMask, &e);
    XSync(d(dpy_), False);
}

const std::vector<bool>& XClient::fullScreenRequests(unsigned long window) {
    if (dpy_) {
        XSync(d(dpy_), False);
        const Atom state = XInternAtom(d(dpy_), "_NET_WM_STATE", False);
        const Atom fullScreen = XInternAtom(d(dpy_), "_NET_WM_STATE_FULLSCREEN", False);
        while (XPending(d(dpy_))) {
            XEvent e;
            XNextEvent(d(dpy_), &e);
            const XClientMessageEvent& m = e.xclient;
            if (e.type != ClientMessage || m.message_type != state || m.format != 32) continue;
            if (Atom(m.data.l[1]) == fullScreen || Atom(m.data.l[2]) == fullScreen)
                requests_.push_back({m.window, m.data.l[0] == 1});  // 1: add, 0: remove
        }
    }
    asked_.clear();
    for (const auto& [w, on] : requests_)
        if (w == window) asked_.push_back(on);
    return asked_;
}

}  // namespace e2e
