// Linked into every test program: the same surroundings for each, and for the programs
// they start. No sound card or display is needed; sanitizer builds do not report the
// font library's lifetime caches as leaks.
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
#ifdef CAKEPARTY_LSAN_SUPPRESSIONS
        setenv("LSAN_OPTIONS", "suppressions=" CAKEPARTY_LSAN_SUPPRESSIONS, 0);
#endif
    }
} environment;

}  // namespace

#ifdef CAKEPARTY_LSAN_SUPPRESSIONS
// The test program's own leak check starts before main, so it reads the same list from here.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
