/*
 * Calls between engine code and its platform go through tables of handlers: JavaBridge finds one
 * by class, method and signature, NativeCallbacks by name alone, and both return whether a handler
 * was run. Message boxes go through one replaceable handler. All of this is process-wide state, so
 * the Bridge fixture registers two Java methods before each of its tests, collects what ran in
 * calls, and clears every handler afterwards.
 */
#include "engine/platform/java_bridge.h"
#include "engine/platform/message_box.h"
#include "engine/platform/native_callbacks.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr const char* kBridge = "org/cakeparty/Bridge";
constexpr const char* kStr = "(Ljava/lang/String;)V";

class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        JavaBridge::registerStaticMethod(kBridge, "SaveImageToGallery", kStr,
                                         [this](const auto& args) { calls.push_back("gallery " + args.at(0)); });
        JavaBridge::registerStaticMethod(kBridge, "engineResumeCallback", "()V",
                                         [this](const auto& args) { calls.push_back("resume"); });
    }
    // Handlers capture the fixture or a test's locals, so none may stay registered once the test
    // is over.
    void TearDown() override {
        JavaBridge::unregisterAll();
        NativeCallbacks::unregisterAll();
        setMessageBoxHandler({});
    }
    std::vector<std::string> calls;
};

TEST_F(Bridge, CallsReachTheMethodMatchingAllThreeNames) {
    EXPECT_TRUE(JavaBridge::callStaticVoidMethod(kBridge, "SaveImageToGallery", kStr, std::string("/d/p.png")));
    EXPECT_TRUE(JavaBridge::callStaticVoidMethod(kBridge, "engineResumeCallback", "()V"));
    EXPECT_EQ(calls, (std::vector<std::string>{"gallery /d/p.png", "resume"}));
}

TEST_F(Bridge, CallsThatDoNotMatchAreSkipped) {
    const struct {
        const char* cls;
        const char* method;
        const char* sig;
    } misses[] = {
        {kBridge, "SaveImageToGallery", "(I)V"},          // wrong signature
        {kBridge, "SaveImageToGallery", "()V"},           // wrong signature
        {"org/cakeparty/Activity", "SaveImageToGallery", kStr},  // wrong class
        {kBridge, "saveImageToGallery", kStr},            // names are case-sensitive
        {kBridge, "SaveImageAndroidJNI", kStr},           // never registered
    };
    for (const auto& m : misses)
        EXPECT_FALSE(JavaBridge::callStaticVoidMethod(m.cls, m.method, m.sig, "x")) << m.method << m.sig;
    // The right names with the wrong number of arguments are skipped too.
    EXPECT_FALSE(JavaBridge::callStaticVoidMethod(kBridge, "SaveImageToGallery", kStr));
    EXPECT_FALSE(JavaBridge::callStaticVoidMethod(kBridge, "engineResumeCallback", "()V", 1));
    EXPECT_TRUE(calls.empty());

    JavaBridge::unregisterStaticMethod(kBridge, "engineResumeCallback", "()V");
    EXPECT_FALSE(JavaBridge::callStaticVoidMethod(kBridge, "engineResumeCallback", "()V"));
}

TEST_F(Bridge, ArgumentsArriveAsText) {
    std::vector<std::string> got;
    JavaBridge::registerStaticMethod("C", "m", "(ILjava/lang/String;Z[I)V", [&](const auto& a) { got = a; });
    EXPECT_TRUE(JavaBridge::callStaticVoidMethod("C", "m", "(ILjava/lang/String;Z[I)V", 13, "Image_Save.png", true, ""));
    EXPECT_EQ(got, (std::vector<std::string>{"13", "Image_Save.png", "true", ""}));
}

TEST(JavaSignature, ParameterCount) {
    // An array prefix belongs to the type after it, so (IJ[Ljava/lang/String;[[D)Z counts I, J,
    // one String array and one double[][], giving 4. The return type is not counted but must be
    // present and valid, hence -1 for () and ()X. Zero is a good count, so callers must test for
    // -1.
    const std::pair<const char*, int> cases[] = {
        {"()V", 0}, {"(Ljava/lang/String;)V", 1}, {"(IJ[Ljava/lang/String;[[D)Z", 4},
        {"()Ljava/lang/String;", 0}, {"", -1}, {"V", -1}, {"(", -1}, {"(L;)V", -1},
        {"(Ljava/lang/String)V", -1}, {"(Q)V", -1}, {"()", -1}, {"()X", -1},
    };
    for (auto [sig, n] : cases) EXPECT_EQ(JavaBridge::parameterCount(sig), n) << sig;
    // A malformed signature cannot be registered, so it can never be called.
    JavaBridge::registerStaticMethod("C", "m", "(Q)V", [](const auto&) { FAIL(); });
    EXPECT_FALSE(JavaBridge::hasStaticMethod("C", "m", "(Q)V"));
}

TEST_F(Bridge, HandlersMayUnregisterThemselvesWhileRunning) {
    int runs = 0;
    // The handler removes its own table entry and then still uses its capture in ++runs. The
    // bridge therefore has to keep the callable alive until it returns; running it in place inside
    // the table would touch a destroyed closure.
    JavaBridge::registerStaticMethod("C", "once", "()V", [&](const auto&) {
        JavaBridge::unregisterAll();
        ++runs;
    });
    EXPECT_TRUE(JavaBridge::callStaticVoidMethod("C", "once", "()V"));
    EXPECT_FALSE(JavaBridge::callStaticVoidMethod("C", "once", "()V"));
    EXPECT_EQ(runs, 1);

    NativeCallbacks::registerHandler("ScaleMyView", [&](const std::string& arg) {
        // Registering an empty function removes the name, so the second invoke finds nothing and
        // returns false.
        NativeCallbacks::registerHandler("ScaleMyView", {});
        calls.push_back("scale " + arg);
    });
    EXPECT_TRUE(NativeCallbacks::invoke("ScaleMyView", "43"));
    EXPECT_FALSE(NativeCallbacks::invoke("ScaleMyView", "43"));
    EXPECT_EQ(calls, (std::vector<std::string>{"scale 43"}));
}

TEST_F(Bridge, NativeCallsReachHandlersByName) {
    NativeCallbacks::registerHandler("isAdColonyAdAvailable", [&](const std::string& arg) { calls.push_back("ad [" + arg + "]"); });
    // With the argument left out the handler receives an empty string, which gives "ad []".
    EXPECT_TRUE(NativeCallbacks::invoke("isAdColonyAdAvailable"));
    EXPECT_FALSE(NativeCallbacks::invoke("somethingElse", "1"));
    EXPECT_EQ(calls, (std::vector<std::string>{"ad []"}));
}

TEST_F(Bridge, MessageBoxesGoToTheHandler) {
    std::vector<std::pair<std::string, std::string>> shown;
    // Text comes first in the call, but the pairs store the title first. Only the "body", "head"
    // call can reveal swapped arguments, since the other passes the same string twice.
    setMessageBoxHandler([&](const std::string& text, const std::string& title) { shown.emplace_back(title, text); });
    showMessageBox("AdColony ad Available", "AdColony ad Available");
    showMessageBox("body", "head");
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{
                         {"AdColony ad Available", "AdColony ad Available"}, {"head", "body"}}));
    setMessageBoxHandler({});
    showMessageBox("unseen", "default");  // the default handler only reports
    EXPECT_EQ(shown.size(), 2u);
}

}  // namespace
