// Calls coming in from the platform shell (the runner's "native NAME ARG"), delivered by name.
#pragma once

#include <functional>
#include <string>

namespace engine {

class NativeCallbacks {
public:
    using Handler = std::function<void(const std::string& arg)>;

    /// Makes `name` reach `handler`; a second registration replaces the first.
    static void registerHandler(const std::string& name, Handler handler);
    /// Forgets one handler, or all of them.
    static void unregisterHandler(const std::string& name);
    static void unregisterAll();
    /// Runs the handler for `name` with `arg` ("" when none). False, with a diagnostic, when there is none.
    static bool invoke(const std::string& name, const std::string& arg = "");
};

}  // namespace engine
