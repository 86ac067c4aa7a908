/*
 * Carries the application through launch, background and foreground. Launch resets the stored
 * flags, loads the localisation dictionary, picks a portrait or landscape canvas and the
 * tall-screen globals from the frame size, then registers the shell's callbacks and runs the
 * splash scene. Its settings stay in memory until one flush at the end, while the background and
 * foreground handlers flush at once. Those two share the stored flag "isResumeOnLangChange", which
 * decides whether a return to the foreground is reported to the shell.
 */
#include "game/app/app_delegate.h"

#include <charconv>
#include <set>

#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/io/file_utils.h"
#include "engine/io/plist.h"
#include "engine/io/user_default.h"
#include "game/app/demo_class.h"
#include "game/app/globals.h"
#include "game/menus/splash_screen.h"

namespace cakeparty {

namespace {
constexpr int kFirstRotationEntry = 1000;

// Launch writes its keys in memory and flushes once when it is done: a flush rewrites the
// whole store, and a large store made every start slow when each key flushed on its own.
void store(const char* key, int v) { engine::UserDefault::getInstance().setIntegerForKey(key, v); }
// The argument's type picks the overload, so a float needs its f: a plain 1.0 converts equally
// well to all three and would not compile.
void store(const char* key, bool v) { engine::UserDefault::getInstance().setBoolForKey(key, v); }
void store(const char* key, float v) { engine::UserDefault::getInstance().setFloatForKey(key, v); }
}  // namespace

void resetRotationEntries() {
    auto& store = engine::UserDefault::getInstance();
    const int last = store.getIntegerForKey("SpineResetData");
    if (last < kFirstRotationEntry) return;
    // The entries are visited in order; a missing numbered string reads as "" and sends
    // its flag to "SpineDataFlag_" itself. Writing each distinct flag once gives the
    // same store as writing it for every entry.
    std::set<std::string> names;
    // How many entries a gapless range would hold. With last = 1003 the span is 4; if only "1000"
    // and "1002" are stored, present ends at 2 and the empty name joins the set.
    const long long span = static_cast<long long>(last) - kFirstRotationEntry + 1;
    long long present = 0;
    for (const std::string& key : store.keys()) {
        int n = 0;
        const auto [p, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
        if (ec != std::errc() || p != key.data() + key.size() || n < kFirstRotationEntry || n > last) continue;
        if (std::to_string(n) != key) continue;  // "01000" is not the key "1000"
        names.insert(store.getStringForKey(key));
        ++present;
    }
    if (present < span) names.insert("");
    for (const std::string& s : names) store.setBoolForKey("SpineDataFlag_" + s, false);
}

namespace {
bool tallScreen(float frameWidth, float frameHeight) { return !(frameWidth == 800 && frameHeight == 1216); }
}  // namespace

void decideTallScreen(float frameWidth, float frameHeight) {
    I5_Width = 44;
    isIphone5 = true;
    BtnScaleY = 0.8f;
    if (!tallScreen(frameWidth, frameHeight)) {
        isIphone5 = false;
        I5_Width = 0;
        BtnScaleY = 1.0f;
    }
}

// A square frame counts as landscape, as it does at launch. 800x1216 and 768x1024 are both
// portrait but differ in the tall-screen test, so they are not alike; 1024x768 and 1920x1080 are.
bool framesLayOutAlike(float w1, float h1, float w2, float h2) {
    return (w1 < h1) == (w2 < h2) && tallScreen(w1, h1) == tallScreen(w2, h2);
}

}  // namespace cakeparty

engine::GLContextAttrs AppDelegate::initGLContextAttrs() { return {8, 8, 8, 8, 24, 8, 0}; }

bool AppDelegate::applicationDidFinishLaunching() {
    using namespace cakeparty;
    engine::Director* director = engine::Director::getInstance();
    demoClass::My_LanguageCodeIs(13);

    // Must come before "SpineResetData" is set to 1000 below, since the stored count is the upper
    // end of the range it clears.
    resetRotationEntries();
    store("SpineIndex", 1);
    store("IsAppOpenFirsTime_Spine", false);
    store("SpineResetData", 1000);

    // Emptied first, so a missing file or one whose root is not a dictionary leaves no entries
    // from before.
    towerPositions.clear();
    const std::string dictPath = engine::FileUtils::getInstance().fullPathForFilename("MultiLanguage.plist");
    if (!dictPath.empty())
        if (auto dict = engine::readPlistFile(dictPath); dict && dict->isDict()) towerPositions = dict->asDict();

    store("AdScaleRatio", 1.0f);
    store("Scale_Ratio", 1.0f);
    store("Ad_Gravity_Bottom", true);
    director->setAnimationInterval(1.0 / 60);
    const engine::Size frame = director->getFrameSize();
    if (frame.width < frame.height)
        director->setDesignResolutionSize(768, 1024);
    else
        director->setDesignResolutionSize(1024, 768);
    decideTallScreen(frame.width, frame.height);

    registerNativeCallbacks();
    director->runWithScene(SplashScreen::createScene());
    engine::UserDefault::getInstance().flush();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    auto& store = engine::UserDefault::getInstance();
    store.setBoolForKey("isResumeOnLangChange", false);
    store.flush();
    engine::Director::getInstance()->pause();
    engine::audio().pauseAllEffects();
    engine::audio().pauseBackgroundMusic();
}

// Going to the background stores false, so the first return takes the else branch and only sets
// the flag. A second return with no background between finds it true, clears it and calls the
// shell.
void AppDelegate::applicationWillEnterForeground() {
    auto& store = engine::UserDefault::getInstance();
    if (store.getBoolForKey("isResumeOnLangChange")) {
        store.setBoolForKey("isResumeOnLangChange", false);
        store.flush();
        demoClass::engineResumeCallback();
    } else {
        store.setBoolForKey("isResumeOnLangChange", true);
        store.flush();
    }
    engine::Director::getInstance()->resume();
    engine::audio().resumeAllEffects();
    engine::audio().resumeBackgroundMusic();
}
