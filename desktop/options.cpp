#include "desktop/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/io/number_chars.h"
#include "game/scenes.h"

namespace cakeparty {

const char* usageText() {
    return "usage: cakeparty [options]\n"
           "  --headless            run without a window on a virtual clock (1/60 s a frame)\n"
           "  --frame WxH           device frame size the launch reads (default 768x1024)\n"
           "  --seed N              seed both random generators\n"
           "  --script FILE         timed input, one command a line\n"
           "  --until SECONDS       stop at this game time\n"
           "  --draw-every-frame    draw the screen every frame (benchmarks)\n"
           "  --trace FILE          write the JSON Lines trace ('-' for standard output)\n"
           "  --frame-times FILE    write what each frame cost (one JSON line a frame)\n"
           "  --shots DIR           where shot and dump write (default .)\n"
           "  --data DIR            the writable directory\n"
           "  --assets DIR          the asset pack\n"
           "  --inspect FILE        print what the engine reads from one asset, as JSON\n"
           "  --check-assets DIR    check an asset pack against the manifest\n"
           "  --start SCENE         start at this screen (its class name) instead of the splash\n"
           "  --monkey N            headless: send N random touches, drags, back keys, pauses\n"
           "                        and resumes (repeatable with --seed), report the scenes reached;\n"
           "                        with --start, going home brings that screen back\n"
           "  --verbose             report files that fail to load and similar trouble\n"
           "  --version, --help\n";
}

namespace {

bool parseFrame(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    const char* b = s.data();
    auto r1 = std::from_chars(b, b + x, w);
    auto r2 = std::from_chars(b + x + 1, b + s.size(), h);
    return r1.ec == std::errc() && r1.ptr == b + x && r2.ec == std::errc() && r2.ptr == b + s.size() && w > 0 &&
           h > 0 && w <= 16384 && h <= 16384;
}

}  // namespace

std::optional<Options> parseOptions(int argc, const char* const* argv, std::string* error) {
    Options o;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--draw-every-frame") o.drawEveryFrame = true;
        else if (a == "--frame") {
            if (!value(v) || !parseFrame(v, o.frameWidth, o.frameHeight))
                return fail("--frame needs a size such as 768x1024");
            o.frameGiven = true;
        } else if (a == "--seed") {
            unsigned n = 0;
            if (!value(v) || std::from_chars(v.data(), v.data() + v.size(), n).ec != std::errc())
                return fail("--seed needs a whole number");
            o.seed = n;
        } else if (a == "--until") {
            double t = 0;
            auto r = value(v) ? engine::doubleFromChars(v.data(), v.data() + v.size(), t) : std::from_chars_result{};
            if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size() || !std::isfinite(t) || t < 0 || t > 1e6)
                return fail("--until needs a time in seconds");
            o.until = t;
        } else if (a == "--script") {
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
            const auto names = sceneNames();
            if (std::find(names.begin(), names.end(), o.start) == names.end())
                return fail("--start: no screen is called '" + o.start + "'");
        } else if (a == "--monkey") {
            uint64_t n = 0;
            const bool ok = value(v) && !v.empty() &&
                            std::from_chars(v.data(), v.data() + v.size(), n).ptr == v.data() + v.size() && n > 0;
            if (!ok) return fail("--monkey needs a number of events");
            o.monkey = n;
        } else if (a == "--check-assets") {
            if (!value(o.checkAssets)) return fail("--check-assets needs a folder");
        } else
            return fail("unknown option '" + a + "' (see --help)");
    }
    if (o.monkey && !o.headless) return fail("--monkey runs with --headless");
    return o;
}

}  // namespace cakeparty
