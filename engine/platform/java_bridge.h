// Stand-in for the Java bridge: the desktop shell registers what each static Java method does,
// and the game calls them by class, method name and JNI signature, as it would on the device.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class JavaBridge {
public:
    using Handler = std::function<void(const std::vector<std::string>& args)>;

    /// Makes (className, methodName, signature) callable; a second registration replaces the first.
    /// `signature` is JNI style, e.g. "(Ljava/lang/String;)V" or "()V".
    static void registerStaticMethod(const std::string& className, const std::string& methodName,
                                     const std::string& signature, Handler handler);
    /// Forgets one method, or every method.
    static void unregisterStaticMethod(const std::string& className, const std::string& methodName,
                                       const std::string& signature);
    static void unregisterAll();

    /// Whether the lookup by all three would succeed.
    static bool hasStaticMethod(const std::string& className, const std::string& methodName,
                                const std::string& signature);

    /// Calls the method with its arguments as text. False, with a diagnostic, when no method matches
    /// all three names or the number of arguments differs from the signature's: the call is skipped.
    template <class... Args>
    static bool callStaticVoidMethod(const std::string& className, const std::string& methodName,
                                     const std::string& signature, const Args&... args) {
        return call(className, methodName, signature, std::vector<std::string>{toArg(args)...});
    }

    /// The number of parameters in a JNI signature, or -1 when it is malformed.
    static int parameterCount(const std::string& signature);

private:
    static bool call(const std::string& className, const std::string& methodName, const std::string& signature,
                     const std::vector<std::string>& args);
    static std::string toArg(const std::string& s) { return s; }
    static std::string toArg(const char* s) { return s ? s : ""; }
    static std::string toArg(bool b) { return b ? "true" : "false"; }
    template <class T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
    static std::string toArg(T v) {
        return std::to_string(v);
    }
};

}  // namespace engine
