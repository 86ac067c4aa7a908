#include "desktop/oom_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#if !defined(__EMSCRIPTEN__)
#include <glib.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "engine/render/label.h"
#include "engine/render/texture.h"

// The page has no signals to catch (and no glib); the sanitizers catch their own.
#if defined(__SANITIZE_ADDRESS__) || defined(__EMSCRIPTEN__)
#define CAKEPARTY_OWN_FAULT_HANDLERS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CAKEPARTY_OWN_FAULT_HANDLERS 0
#endif
#endif
#ifndef CAKEPARTY_OWN_FAULT_HANDLERS
#define CAKEPARTY_OWN_FAULT_HANDLERS 1
#endif

namespace cakeparty {

const char* const kOutOfMemoryLine = "cakeparty: out of memory, the game has to stop";

void stopOutOfMemory() {
    // Only async-signal-safe calls from here: this runs inside signal handlers too. Threads
    // that run out at the same moment leave the one line to the first.
    static std::atomic<bool> stopping{false};
    if (stopping.exchange(true))
        for (;;) ::pause();
    // One write, so a library thread that complains at the same moment cannot split it; then
    // nothing more reaches the person's screen after it.
    char line[128];
    const size_t n = std::min(std::strlen(kOutOfMemoryLine), sizeof line - 1);
    std::memcpy(line, kOutOfMemoryLine, n);
    line[n] = '\n';
    [[maybe_unused]] const ssize_t w = ::write(2, line, n + 1);
    if (const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC); quiet >= 0) ::dup2(quiet, 2);
    ::_exit(1);
}

namespace {

[[noreturn]] void onTerminate() {
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
            stopOutOfMemory();
        } catch (...) {
        }
    }
    std::abort();
}

#if CAKEPARTY_OWN_FAULT_HANDLERS

long pageSize = 4096;
// A library that gives up on memory does so once what it asks for does not fit: close to
// the limit, by a new thread's heap and its stack, or a font cache. By the time we look,
// another thread may have handed back what it held for a moment (glibc maps 128 MB to set up
// a thread's heap and keeps 64 of it), so near allows for that too.
constexpr unsigned long long kNearLimit = 192ull << 20;

// Set once GLib's fatal error was taken for running out, so the abort that follows says so
// even if memory was freed in between.
std::atomic<bool> glibRanOut{false};

// True when the address space or the data segment is limited and nearly used up (the kernel
// then refuses allocations, which libraries such as GLib answer with an abort and fontconfig
// with a fault).
bool nearMemoryLimit() {
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[128] = {};
    const ssize_t got = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (got <= 0) return false;
    // Fields in pages: size resident shared text lib data dirty.
    unsigned long long field[7] = {};
    const char* c = buf;
    for (int i = 0; i < 7 && *c; ++i) {
        while (*c == ' ') ++c;
        for (; *c >= '0' && *c <= '9'; ++c) field[i] = field[i] * 10 + unsigned(*c - '0');
    }
    auto near = [](int resource, unsigned long long pages) {
        rlimit lim{};
        if (::getrlimit(resource, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return false;
        const unsigned long long used = pages * (unsigned long long)pageSize, limit = lim.rlim_cur;
        return used + std::max(kNearLimit, limit / 8) >= limit;
    };
    return near(RLIMIT_AS, field[0]) || near(RLIMIT_DATA, field[5]);
}

// GLib tells of its failure before it aborts; near the limit our line says it instead.
GLogWriterOutput quietNearLimit(GLogLevelFlags level, const GLogField* fields, gsize n, gpointer data) {
    if ((level & G_LOG_LEVEL_ERROR) && nearMemoryLimit()) {
        glibRanOut = true;
        return G_LOG_WRITER_HANDLED;
    }
    return g_log_writer_default(level, fields, n, data);
}

void onFault(int sig) {
    if (glibRanOut || nearMemoryLimit()) stopOutOfMemory();
    // Any other fault is the crash it is: let it end the process as it would have.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

alignas(16) char altStack[64 * 1024];

#endif

}  // namespace

void installOutOfMemoryGuard() {
    std::set_terminate(onTerminate);
#if CAKEPARTY_OWN_FAULT_HANDLERS
    pageSize = ::sysconf(_SC_PAGESIZE);
    // A fault with the stack used up still needs somewhere to run.
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_handler = onFault;
    sa.sa_flags = SA_ONSTACK;
    ::sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGTRAP, SIGILL, SIGFPE}) ::sigaction(sig, &sa, nullptr);
    g_log_set_writer_func(quietNearLimit, nullptr, nullptr);
#endif
}

bool canDrawText(std::string* why) {
    auto fail = [why](const char* text) {
        if (why) *why = text;
        return false;
    };
    const engine::LabelPtr label = engine::Label::createWithSystemFont("Aa", "Arial Rounded MT Bold", 20);
    if (label->getMissingGlyphCount() > 0) return fail("cannot draw text: no installed font has Latin letters");
    const engine::TexturePtr drawn = label->getRenderedTexture();
    if (!drawn || drawn->width() <= 1 || drawn->height() <= 1 || !drawn->surface())
        return fail("cannot draw text: no usable font, or no memory to load one");
    for (int y = 0; y < drawn->height(); ++y)
        for (int x = 0; x < drawn->width(); ++x)
            if (drawn->pixelAt(x, y).a > 0) return true;
    return fail("cannot draw text: the fonts draw nothing (no usable font, or no memory to load one)");
}

}  // namespace cakeparty
