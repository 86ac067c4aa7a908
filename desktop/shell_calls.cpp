/*
 * Registers the shell's static methods with the Java bridge through one wrapper, which writes a
 * trace line first and then runs the action, if there is one and the run is not headless.
 */
#include "desktop/shell_calls.h"

#include "desktop/trace.h"
#include "engine/platform/java_bridge.h"
#include "game/app/demo_class.h"

namespace cakeparty {

void onShellCall(const BridgeDef& def, const char* cls, const char* method, const char* sig, const char* gameCall,
                 ShellAction act) {
    // Copied out of def, so the stored handler does not need def later; the Trace it points to
    // must still exist at each call.
    Trace* trace = def.trace;
    const bool headless = def.headless;
    engine::JavaBridge::registerStaticMethod(cls, method, sig, [=](const std::vector<std::string>& a) {
        if (trace) trace->write("bridge", {{"call", gameCall}, {"arg", a.empty() ? "" : a.front()}});
        if (act && !headless) act(a);
    });
}

void registerTracedOnlyCalls(const BridgeDef& def) {
    onShellCall(def, kShellActivityClass, "call_multilang", "(Ljava/lang/String;)V", "My_LanguageCodeIs", nullptr);
    onShellCall(def, kShellBridgeClass, "engineResumeCallback", "()V", "engineResumeCallback", nullptr);
    onShellCall(def, kShellBridgeClass, "taskbarRemoveCallback", "()V", "taskbarRemoveCallback", nullptr);
}

}  // namespace cakeparty
