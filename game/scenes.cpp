/*
 * Looks screens up by class name in one constant table that pairs each name with its factory
 * function. find() does the lookup for createSceneNamed() and startAtScene(), and an unknown name
 * ends as nullptr from the one and false from the other. sceneNames() lists the same rows, so
 * their order is the order callers see.
 */
#include "game/scenes.h"

#include "engine/core/director.h"

#include "game/decoration/cake_extra_toppings.h"
#include "game/decoration/cake_topping_view.h"
#include "game/menus/main_screen.h"
#include "game/menus/new_screen.h"
#include "game/menus/splash_screen.h"
#include "game/celebration/phase_7.h"
#include "game/decoration/phase_8.h"
#include "game/phases/cake_maker_view.h"
#include "game/phases/phase_2_oven.h"
#include "game/phases/phase3_phase4.h"

namespace cakeparty {
namespace {

struct NamedScene {
    const char* name;
    engine::ScenePtr (*create)();
    /// The screen this one is only ever pushed over (its pop must find it there).
    const char* over = nullptr;
};

// In playing order; each screen adds its row when it is built.
constexpr NamedScene kScenes[] = {
    {"SplashScreen", &SplashScreen::createScene},
    {"MainScreen", &MainScreen::createScene},
    {"NewScreen", &NewScreen::createScene},
    {"CakeMaker_View", &CakeMaker_View::createScene},
    {"Phase_2_oven", &Phase_2_oven::createScene},
    {"phase3_phase4", &phase3_phase4::createScene},
    {"Cake_Topping_View", &Cake_Topping_View::createScene},
    {"Cake_ExtraToppings", &Cake_ExtraToppings::createScene},
    {"phase_7", &phase_7::createScene},
    {"phase_8", &phase_8::createScene, "phase_7"},
};

// Exact, case-sensitive match. The pointer leads into the constant table, so it stays valid for
// the whole run.
const NamedScene* find(std::string_view name) {
    for (const auto& s : kScenes)
        if (name == s.name) return &s;
    return nullptr;
}

}  // namespace

engine::ScenePtr createSceneNamed(std::string_view name) {
    const NamedScene* s = find(name);
    return s ? s->create() : nullptr;
}

bool startAtScene(std::string_view name) {
    const NamedScene* s = find(name);
    if (!s) return false;
    auto* director = engine::Director::getInstance();
    // For "phase_8" the running scene is replaced by phase_7 first and phase_8 is then pushed,
    // which leaves phase_7 underneath for the later pop. `over` must name a row of the table,
    // since the result of that lookup goes to replaceScene() untested.
    if (s->over) {
        director->replaceScene(createSceneNamed(s->over));
        director->pushScene(s->create());
    } else {
        director->replaceScene(s->create());
    }
    return true;
}

std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    for (const auto& s : kScenes) names.emplace_back(s.name);
    return names;
}

}  // namespace cakeparty
