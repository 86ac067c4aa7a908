// The headless runner's script.
#include <cmath>
#include <string>

#include "desktop/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cakeparty::ScriptError error;
    const auto script = cakeparty::parseScript(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!script) return 0;
    // Every accepted number is finite once it is a float, as the runner uses it.
    for (const auto& c : *script)
        if (!std::isfinite(float(c.time)) || !std::isfinite(c.from.x) || !std::isfinite(c.from.y) ||
            !std::isfinite(c.to.x) || !std::isfinite(c.to.y) || !std::isfinite(float(c.seconds)))
            __builtin_trap();
    return 0;
}
