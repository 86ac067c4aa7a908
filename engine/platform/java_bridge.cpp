/*
 * Keeps a process-wide table of handlers keyed by class, method and signature together, so
 * overloads that differ only in signature are separate entries. Registration admits only
 * signatures that parameterCount can parse. A call then looks up the exact key, compares the
 * argument count with the signature's, and runs the handler synchronously on the caller's stack.
 */
#include "engine/platform/java_bridge.h"

#include "engine/io/diagnostics.h"

#include <map>
#include <string_view>
#include <tuple>

namespace engine {
namespace {

using Key = std::tuple<std::string, std::string, std::string>;

// Built on first use, so methods can be registered even from another file's static initialiser.
std::map<Key, JavaBridge::Handler>& methods() {
    static std::map<Key, JavaBridge::Handler> table;
    return table;
}

std::string describe(const std::string& c, const std::string& m, const std::string& s) { return c + "." + m + s; }

}  // namespace

void JavaBridge::registerStaticMethod(const std::string& className, const std::string& methodName,
                                      const std::string& signature, Handler handler) {
    if (parameterCount(signature) < 0) {
        diag::report("java bridge", "malformed signature, not registered: " + describe(className, methodName, signature));
        return;
    }
    methods()[{className, methodName, signature}] = std::move(handler);
}

void JavaBridge::unregisterStaticMethod(const std::string& className, const std::string& methodName,
                                        const std::string& signature) {
    methods().erase({className, methodName, signature});
}

void JavaBridge::unregisterAll() { methods().clear(); }

bool JavaBridge::hasStaticMethod(const std::string& className, const std::string& methodName,
                                 const std::string& signature) {
    auto it = methods().find({className, methodName, signature});
    // An entry holding an empty handler counts as absent, just as call treats it.
    return it != methods().end() && it->second;
}

int JavaBridge::parameterCount(const std::string& signature) {
    if (signature.size() < 3 || signature.front() != '(') return -1;
    size_t i = 1;
    int count = 0;
    while (i < signature.size() && signature[i] != ')') {
        while (i < signature.size() && signature[i] == '[') ++i;  // array dimensions
        if (i >= signature.size()) return -1;
        char c = signature[i];
        if (c == 'L') {
            auto semi = signature.find(';', i);
            // A class name needs its closing semicolon and at least one character before it, so
            // "L;" is malformed.
            if (semi == std::string::npos || semi == i + 1) return -1;
            i = semi + 1;
        } else if (std::string_view("ZBCSIJFD").find(c) != std::string_view::npos) {
            ++i;
        } else {
            // Array brackets without an element type also end here: in "([)V" the character after
            // the bracket is ')', which is no type.
            return -1;
        }
        ++count;
    }
    if (i >= signature.size()) return -1;  // no ')'
    std::string_view ret(signature.c_str() + i + 1);
    bool retOk = ret == "V" || (ret.size() == 1 && std::string_view("ZBCSIJFD").find(ret[0]) != std::string_view::npos) ||
                 (ret.size() > 2 && (ret[0] == 'L' || ret[0] == '[') && ret.back() == ';') ||
                 (ret.size() == 2 && ret[0] == '[');
    return retOk ? count : -1;
}

bool JavaBridge::call(const std::string& className, const std::string& methodName, const std::string& signature,
                      const std::vector<std::string>& args) {
    auto it = methods().find({className, methodName, signature});
    if (it == methods().end() || !it->second) {
        diag::report("java bridge", "no static method " + describe(className, methodName, signature) + ", call skipped");
        return false;
    }
    // Not negative here, since registration refused malformed signatures and the key matched
    // exactly.
    int expected = parameterCount(signature);
    if (expected != static_cast<int>(args.size())) {
        diag::report("java bridge", describe(className, methodName, signature) + " takes " + std::to_string(expected) +
                                        " arguments, given " + std::to_string(args.size()) + "; call skipped");
        return false;
    }
    Handler handler = it->second;  // a copy: the handler may register or unregister methods
    handler(args);
    return true;
}

}  // namespace engine
