/*
 * Delivers calls by name through a process-wide table with one handler per name. The handler runs
 * synchronously inside invoke, whose result says only that a handler ran, not whether it
 * succeeded.
 */
#include "engine/platform/native_callbacks.h"

#include "engine/io/diagnostics.h"

#include <map>

namespace engine {
namespace {
std::map<std::string, NativeCallbacks::Handler>& handlers() {
    static std::map<std::string, NativeCallbacks::Handler> table;
    return table;
}
}  // namespace

void NativeCallbacks::registerHandler(const std::string& name, Handler handler) { handlers()[name] = std::move(handler); }

void NativeCallbacks::unregisterHandler(const std::string& name) { handlers().erase(name); }

void NativeCallbacks::unregisterAll() { handlers().clear(); }

bool NativeCallbacks::invoke(const std::string& name, const std::string& arg) {
    auto it = handlers().find(name);
    // A name registered with an empty handler is reported like an unknown one, since calling an
    // empty std::function would throw.
    if (it == handlers().end() || !it->second) {
        diag::report("native call", "nothing handles \"" + name + "\"");
        return false;
    }
    Handler handler = it->second;  // a copy: the handler may replace itself
    handler(arg);
    return true;
}

}  // namespace engine
