// Diagnostics for files that fail to load and similar trouble: silent by default,
// printed to standard error under --verbose. The game goes on either way.
#pragma once

#include <cstdio>
#include <string>

namespace engine::diag {

inline bool& verboseFlag() {
    static bool on = false;
    return on;
}
inline void setVerbose(bool on) { verboseFlag() = on; }
inline bool isVerbose() { return verboseFlag(); }

/// "what: why", shown only under --verbose.
inline void report(const std::string& what, const std::string& why) {
    if (verboseFlag()) std::fprintf(stderr, "cakeparty: %s: %s\n", what.c_str(), why.c_str());
}

}  // namespace engine::diag
