#include "game/app/demo_class.h"

#include <cstdlib>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/io/user_default.h"
#include "engine/platform/java_bridge.h"
#include "engine/platform/message_box.h"
#include "engine/platform/native_callbacks.h"
#include "game/app/globals.h"

using engine::JavaBridge;

void demoClass::My_LanguageCodeIs(int) {
    JavaBridge::callStaticVoidMethod(kShellActivityClass, "call_multilang", "(Ljava/lang/String;)V", "13");
}

void demoClass::Open_Share_Sheet() {
    JavaBridge::callStaticVoidMethod(kShellBridgeClass, "SaveImageAndroidJNI", "(Ljava/lang/String;)V",
                                     "Image_Save.png");
}

void demoClass::saveToGallry(const std::string& fullPath) {
    JavaBridge::callStaticVoidMethod(kShellBridgeClass, "SaveImageToGallery", "(Ljava/lang/String;)V", fullPath);
}

void demoClass::engineResumeCallback() {
    JavaBridge::callStaticVoidMethod(kShellBridgeClass, "engineResumeCallback", "()V");
}

void demoClass::getInstance() { JavaBridge::callStaticVoidMethod(kShellActivityClass, "getInstance", "()V"); }

void ScaleMyView_Global() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    auto& store = engine::UserDefault::getInstance();
    float s;
    if (store.getBoolForKey("Ad_Gravity_Bottom")) {
        scene->setAnchorPoint({0.5f, 1.0f});
        s = ScalePixels / 100.f;
    } else {
        scene->setAnchorPoint({0.5f, 0.0f});
        s = ScalePixels / -100.f + 0.01f;
    }
    if (scene->getScaleY() == s) return;
    scene->setScaleY(1.0f);
    scene->runAction(engine::ScaleTo::create(0.5f, 1.0f, s));
    store.setFloatForKey("Scale_Ratio", s);
    store.flush();
}

void ScaleMyView(const std::string& text) {
    // The shell sends a decimal number; anything else reads as 0, as the shell's own parse would give.
    ScalePixels = float(std::atoi(text.c_str()) + 1);
    if (engine::Director::getInstance()->getRunningScene())
        ScaleMyView_Global();
    else
        JavaBridge::callStaticVoidMethod(kShellBridgeClass, "taskbarRemoveCallback", "()V");
}

void isAdColonyAdAvailable() {
    engine::showMessageBox("AdColony ad Available", "AdColony ad Available");
    auto& store = engine::UserDefault::getInstance();
    store.setBoolForKey("isAdColonyAdAvailable", true);
    store.flush();
}

void AdColonyVideoShown() {
    engine::showMessageBox("AdColony Video Compelte", "AdColony Video Compelte");
    auto& store = engine::UserDefault::getInstance();
    store.setBoolForKey("isAdColonyAdAvailable", false);
    store.flush();
}

namespace cakeparty {

void registerNativeCallbacks() {
    using engine::NativeCallbacks;
    NativeCallbacks::registerHandler("ScaleMyView", [](const std::string& arg) { ScaleMyView(arg); });
    NativeCallbacks::registerHandler("isAdColonyAdAvailable", [](const std::string&) { isAdColonyAdAvailable(); });
    NativeCallbacks::registerHandler("AdColonyVideoShown", [](const std::string&) { AdColonyVideoShown(); });
}

}  // namespace cakeparty
