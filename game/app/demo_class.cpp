/*
 * Passes requests to the platform shell through static Java calls, and handles the calls the shell
 * makes back by name. An incoming pixel count is parsed and range-checked in ScaleMyView, kept in
 * the global ScalePixels, and turned by ScaleMyView_Global into an animated vertical squeeze of
 * the running scene. The stored "Ad_Gravity_Bottom" decides both the formula and the edge the
 * scene shrinks toward. The ad callbacks show a message and save a flag.
 */
#include "game/app/demo_class.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/io/diagnostics.h"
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

namespace {
bool galleryCopyFailed = false;
}

// The result depends on the shell calling SaveImageToGalleryFailed before this call returns. The
// flag is cleared first so an earlier failure is not reported again; a failure that arrives later
// goes unseen here.
bool demoClass::saveToGallry(const std::string& fullPath) {
    galleryCopyFailed = false;
    JavaBridge::callStaticVoidMethod(kShellBridgeClass, "SaveImageToGallery", "(Ljava/lang/String;)V", fullPath);
    return !galleryCopyFailed;
}

void SaveImageToGalleryFailed() { galleryCopyFailed = true; }

void demoClass::engineResumeCallback() {
    JavaBridge::callStaticVoidMethod(kShellBridgeClass, "engineResumeCallback", "()V");
}

void demoClass::getInstance() { JavaBridge::callStaticVoidMethod(kShellActivityClass, "getInstance", "()V"); }

namespace {

// The y scale the shell's pixels squeeze the running scene to, toward its top edge (bottom
// gravity) or its bottom edge.
float squeezeOf(float pixels, bool gravityBottom) { return gravityBottom ? pixels / 100.f : pixels / -100.f + 0.01f; }

}  // namespace

void ScaleMyView_Global() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    auto& store = engine::UserDefault::getInstance();
    const bool bottom = store.getBoolForKey("Ad_Gravity_Bottom");
    scene->setAnchorPoint({0.5f, bottom ? 1.0f : 0.0f});
    const float s = squeezeOf(ScalePixels, bottom);
    if (scene->getScaleY() == s) return;
    // Back to full height first, so the half-second animation runs from 1 down to the new scale
    // whatever the scene had before. The store gets the final scale at once, not the animated one.
    scene->setScaleY(1.0f);
    scene->runAction(engine::ScaleTo::create(0.5f, 1.0f, s));
    store.setFloatForKey("Scale_Ratio", s);
    store.flush();
}

namespace {

// The shell's number read as a C parse would (leading blanks, a sign, digits; no number at
// all reads as 0), but with its range checked: beyond an int it is refused, not overflowed.
std::optional<int> shellInteger(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    // from_chars takes a minus but no plus, so a plus is stepped over here. In "+-5" it is left in
    // place, so the parse fails and gives 0 instead of -5.
    if (at < text.size() && text[at] == '+' && at + 1 < text.size() && text[at + 1] != '-') ++at;
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), n);
    if (ec == std::errc::result_out_of_range) return std::nullopt;
    return ec == std::errc() ? n : 0;
}

}  // namespace

void ScaleMyView(const std::string& text) {
    const std::optional<int> n = shellInteger(text);
    if (!n) {
        engine::diag::report("ScaleMyView", "refused \"" + text + "\": not a number of pixels an int holds");
        return;
    }
    // Widened before adding 1, since the largest int would overflow. With bottom gravity "79"
    // gives 80 pixels and a scale of 0.8; otherwise "-80" gives -79 and 0.79 + 0.01, again 0.8.
    // Text without a number gives 1 pixel, which the range check below refuses.
    const float pixels = float(int64_t{*n} + 1);
    // The shell makes room for a bar: what is left of the screen is at least half and at most all.
    const float s = squeezeOf(pixels, engine::UserDefault::getInstance().getBoolForKey("Ad_Gravity_Bottom"));
    if (!(s >= 0.5f && s <= 1.0f)) {
        engine::diag::report("ScaleMyView", "refused \"" + text + "\": it would squeeze the scene to " +
                                                std::to_string(s) + " of the screen (0.5 to 1 are taken)");
        return;
    }
    // Set only after both checks, so a refused call leaves the previous value. With no scene
    // running the value is still kept, and the shell is told through taskbarRemoveCallback
    // instead.
    ScalePixels = pixels;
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

// The handlers share one signature taking a string; only ScaleMyView uses it.
void registerNativeCallbacks() {
    using engine::NativeCallbacks;
    NativeCallbacks::registerHandler("ScaleMyView", [](const std::string& arg) { ScaleMyView(arg); });
    NativeCallbacks::registerHandler("isAdColonyAdAvailable", [](const std::string&) { isAdColonyAdAvailable(); });
    NativeCallbacks::registerHandler("AdColonyVideoShown", [](const std::string&) { AdColonyVideoShown(); });
    NativeCallbacks::registerHandler("SaveImageToGalleryFailed", [](const std::string&) { SaveImageToGalleryFailed(); });
}

}  // namespace cakeparty
