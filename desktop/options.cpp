/*
 * Turns the command line into an Options value in one pass from left to right. Flags set their
 * field at once; options with a value pull in the next argument, and numbers and sizes are parsed
 * into it. The first bad option ends the pass with a sentence for the user, so a caller gets
 * either a complete Options or none. A repeated option overwrites the earlier one. The help text
 * is kept by hand beside the parser, so a new option has to be added to both.
 */
#include "desktop/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/io/number_chars.h"
#include "game/scenes.h"

namespace cakeparty {

const char* usageText() {
    return "cakeparty: a children's game: bake a birthday cake, decorate it, then hold a party.\n"
           "\n"
           "usage: cakeparty [options]\n"
           "\n"
           "Playing (the first five are also settings, under Files):\n"
           "  --fullscreen, --windowed  start full screen, or in a window (the default)\n"
           "  --mute, --sound       start with music and sound effects off, or on (the default);\n"
           "                        the main screen's buttons still switch them on for that run\n"
           "  --no-share, --share   share only keeps a copy in the pictures folder, as the photo\n"
           "                        button does, and opens no program; or opens it (the default)\n"
           "  --no-quit, --quit     the back key and the window's close button ask a grown-up\n"
           "                        (a sum) before the game ends, and F11 keeps full screen;\n"
           "                        or they end it as usual (the default)\n"
           "  --pictures DIR        the folder photos and shared pictures are copied into\n"
           "  --data DIR            the game's own folder (default $XDG_DATA_HOME/cakeparty)\n"
           "  --assets DIR          the asset pack\n"
           "  --verbose             say which files failed to load, and why, and which pack is used\n"
           "  --help, --version\n"
           "\n"
           "Keys: the mouse or a finger is the one touch; Escape or Backspace is the back key\n"
           "(on the main screen it asks whether to quit); F11 switches full screen on and off\n"
           "(but not off with --no-quit).\n"
           "Leaving the window pauses the game.\n"
           "\n"
           "Testing and benchmarking:\n"
           "  --headless            run without a window on a virtual clock (1/60 s a frame)\n"
           "  --frame WxH           device frame size the launch reads (default 768x1024)\n"
           "  --seed N              seed both random generators\n"
           "  --script FILE         timed input, one command a line\n"
           "  --until SECONDS       stop at this game time\n"
           "  --draw-every-frame    draw the screen every frame (benchmarks)\n"
           "  --trace FILE          write the JSON Lines trace ('-' for standard output)\n"
           "  --frame-times FILE    write what each frame cost (one JSON line a frame)\n"
           "  --shots DIR           where shot and dump write (default .)\n"
           "  --inspect FILE        print what the engine reads from one asset, as JSON\n"
           "  --check-assets DIR    check an asset pack against the manifest\n"
           "  --start SCENE         start at this screen (its class name) instead of the splash\n"
           "  --monkey N            headless: send N random touches, drags, back keys, pauses\n"
           "                        and resumes and each scene's own task moves (repeatable with\n"
           "                        --seed), report the scenes reached and the tasks done; with\n"
           "                        --start, going home brings that screen back; with\n"
           "                        --draw-every-frame, every frame is drawn\n"
           "\n"
           "Files:\n"
           "  /etc/cakeparty/settings.ini   settings for everyone on the computer\n"
           "  $XDG_CONFIG_HOME/cakeparty/settings.ini   a user's own, over those (default\n"
           "                        ~/.config); lines of 'key = value': fullscreen, mute, share\n"
           "                        and quit take yes or no, pictures an absolute folder; an\n"
           "                        option given on the command line wins over both\n"
           "  $XDG_DATA_HOME/cakeparty/     the game's store and pictures (default ~/.local/share)\n"
           "  pictures folder/cakeparty/    photos and shared pictures, each under a new name\n"
           "                        (XDG_PICTURES_DIR, else user-dirs.dirs, else ~/Pictures;\n"
           "                        or straight into the folder --pictures names)\n"
           "\n"
           "Environment:\n"
           "  CAKEPARTY_ASSETS      the asset pack when --assets is not given (else the one\n"
           "                        installed beside the program, else the build's)\n"
           "  XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_PICTURES_DIR, HOME   the folders above\n"
           "  SDL_VIDEODRIVER, SDL_AUDIODRIVER   the display and sound SDL uses\n";
}

namespace {

// Splits at the first 'x' and reads each half as a whole number: "768x1024" gives w = 768 and h =
// 1024. Either output may already be written when this returns false, so the caller must not use
// them then.
bool parseFrame(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    const char* b = s.data();
    auto r1 = std::from_chars(b, b + x, w);
    auto r2 = std::from_chars(b + x + 1, b + s.size(), h);
    // Each end pointer must reach the end of its half, which refuses "768x1024px" and
    // "768x1024x2"; a missing half, as in "x1024", already fails in from_chars. Both sides must
    // lie in 1 to 16384.
    return r1.ec == std::errc() && r1.ptr == b + x && r2.ec == std::errc() && r2.ptr == b + s.size() && w > 0 &&
           h > 0 && w <= 16384 && h <= 16384;
}

}  // namespace

// Starts at argv[1], since argv[0] is the program. `error` may be null and is written only on
// failure. Flags such as --help do not stop the pass, so a bad option after them still fails.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string* error) {
    Options o;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument whatever it looks like: "--script --mute" reads a script named
        // "--mute". Moving `i` on keeps the loop from treating the value as an option. At the end
        // of the line it returns false and leaves `out` as it was.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        // Fresh for each argument, so it is still empty when value() finds nothing; the --until
        // test relies on that.
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--draw-every-frame") o.drawEveryFrame = true;
        else if (a == "--fullscreen" || a == "--windowed") o.given.fullscreen = a == "--fullscreen";
        else if (a == "--mute" || a == "--sound") o.given.mute = a == "--mute";
        else if (a == "--share" || a == "--no-share") o.given.share = a == "--share";
        else if (a == "--quit" || a == "--no-quit") o.given.quit = a == "--quit";
        else if (a == "--pictures") {
            if (!value(v) || v.empty()) return fail("--pictures needs a folder");
            // Made absolute against the folder the program was started in, then tidied as text
            // only, without resolving links: started in /tmp, "a/../b" becomes /tmp/b.
            o.given.pictures = std::filesystem::absolute(v).lexically_normal().string();
        }
        else if (a == "--frame") {
            if (!value(v) || !parseFrame(v, o.frameWidth, o.frameHeight))
                return fail("--frame needs a size such as 768x1024");
            // Tells a typed 768x1024 from the same default size.
            o.frameGiven = true;
        } else if (a == "--seed") {
            unsigned n = 0;
            if (!value(v) || std::from_chars(v.data(), v.data() + v.size(), n).ec != std::errc())
                return fail("--seed needs a whole number");
            // Stored in an optional, so "--seed 0" is still a seed and differs from giving none.
            o.seed = n;
        } else if (a == "--until") {
            double t = 0;
            // With no value the default result counts as success, so the v.empty() test below is
            // what refuses that case. The end pointer must reach the end of the text, which
            // refuses "12s".
            auto r = value(v) ? engine::doubleFromChars(v.data(), v.data() + v.size(), t) : std::from_chars_result{};
            // Infinity and NaN are refused by name; the accepted range is 0 to 1000000 seconds,
            // both ends included.
            if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size() || !std::isfinite(t) || t < 0 || t > 1e6)
                return fail("--until needs a time in seconds");
            o.until = t;
        } else if (a == "--script") {
            // Here, as for the other file and folder options below, only the presence of an
            // argument is checked; nothing is opened yet.
            if (!value(o.script)) return fail("--script needs a file");
        } else if (a == "--trace") {
            if (!value(o.trace)) return fail("--trace needs a file or -");
        } else if (a == "--frame-times") {
            if (!value(o.frameTimes)) return fail("--frame-times needs a file");
        } else if (a == "--shots") {
            if (!value(o.shots)) return fail("--shots needs a folder");
        } else if (a == "--data") {
            if (!value(o.data)) return fail("--data needs a folder");
        } else if (a == "--assets") {
            if (!value(o.assets)) return fail("--assets needs a folder");
        } else if (a == "--inspect") {
            if (!value(o.inspect)) return fail("--inspect needs a file");
        } else if (a == "--start") {
            if (!value(o.start)) return fail("--start needs a screen's class name");
            // Checked against the known scenes now, by exact name, so a misspelt one stops here.
            // The list is kept in a local because both iterators must come from the same
            // container.
            const auto names = sceneNames();
            if (std::find(names.begin(), names.end(), o.start) == names.end())
                return fail("--start: no screen is called '" + o.start + "'");
        } else if (a == "--monkey") {
            uint64_t n = 0;
            // No error code is needed: a number too big for 64 bits leaves n at 0, which n > 0
            // refuses, and "500x" stops before its end.
            const bool ok = value(v) && !v.empty() &&
                            std::from_chars(v.data(), v.data() + v.size(), n).ptr == v.data() + v.size() && n > 0;
            if (!ok) return fail("--monkey needs a number of events");
            o.monkey = n;
        } else if (a == "--check-assets") {
            if (!value(o.checkAssets)) return fail("--check-assets needs a folder");
        } else
            return fail("unknown option '" + a + "' (see --help)");
    }
    // Checked after the loop so that the two options may come in either order. A count of 0 means
    // --monkey was not given, as the parser refuses a typed 0.
    if (o.monkey && !o.headless) return fail("--monkey runs with --headless");
    // The `settings` member still holds its defaults here; only `given` carries what the command
    // line chose.
    return o;
}

}  // namespace cakeparty
