#include "desktop/monkey_tasks.h"

#include <cctype>

namespace cakeparty {
namespace {

using P = TaskPath;

// Each scene's task in the moves a child makes, on the nodes the scene names. The moves do
// not know the scene's state: one made too early does nothing, as a child's would. Each phase
// answers its popup "no" (the popup shows after a stray tap on home or reset, or the back key).
constexpr TaskMove kMain[] = {{P::Tap, "playButton"}};
constexpr TaskMove kNew[] = {{P::Tap, "nextButton"}};
constexpr TaskMove kBatter[] = {
    // Tools pour where they meet the bowl's mouth.
    {P::Line, "flourSpoon", "bowlFront", {}, {}, Aim::Top},
    {P::Line, "milkJug", "bowlFront", {}, {}, Aim::Top},
    {P::Line, "eggTool", "bowlFront", {}, {}, Aim::Top},
    {P::Line, "sugarBowl", "bowlFront", {}, {}, Aim::Top},
    // The knife is dipped in the jar on its way: the sweep over the table passes its mouth.
    {P::Rows, "butterKnife", "bowlFront", "tableTop", {}, Aim::Top},
    {P::Rows, "scoop", {}, "batterMix"},
    {P::Line, "bowlFront", "pan"},
    {P::Tap, "nextButton"},
    {P::Tap, "noButton"},
};
constexpr TaskMove kOven[] = {
    {P::Tap, "ovenDoor"},
    {P::Line, "cakeTin", "ovenGlow"},
    {P::Tap, "ovenSwitch"},
    {P::Tap, "nextButton"},
    {P::Tap, "noButton"},
};
constexpr TaskMove kCutFrost[] = {
    {P::Through, "cutKnife", "cutDots*", {}, "cutProbe"},
    {P::Tap, "cakePatterns*"},
    {P::Tap, "frostingItem*"},
    {P::Through, "creamKnife", "coverDots*", {}, "eraseBrush"},
    {P::Tap, "nextButton"},
    {P::Tap, "noButton"},
};
constexpr TaskMove kIcing[] = {
    {P::Tap, "choice*"},
    {P::Tap, "colourItem*"},
    {.path = P::Through, .from = "pipingBag", .to = "dollop*", .probe = "probe", .hiddenTargets = true},
    {P::Tap, "nextButton"},
    {P::Tap, "noButton"},
};
constexpr TaskMove kToppings[] = {
    {P::Tap, "category*"},
    {P::Line, "toppingItem*", "cakeStand"},
    {P::Tap, "nextButton"},
    {P::Tap, "noButton"},
};
constexpr TaskMove kParty[] = {
    {P::Tap, "categoryButton*"},
    {P::Line, "candleItem*", "slotMarker*"},
    {P::Tap, "nextButton"},
    {.path = P::Through, .from = "lighter", .to = "candleCopy*", .probe = "tipProbe", .aim = Aim::Top},
    {P::TapEach, "eatDot*"},
    {P::Tap, "noButton"},
    {P::Tap, "photoOkButton"},
};
constexpr TaskMove kRoom[] = {
    {P::Tap, "doorOutside*"},
    {P::Tap, "balloonItem*"},
    {P::Tap, "accessoryItem*"},
    {P::Tap, "danglingItem*"},
    {P::Tap, "nextButton"},
    {P::Tap, "noButton"},
};

constexpr SceneTask kTasks[] = {
    {"SplashScreen", "MainScreen"},
    {"MainScreen", "NewScreen", {}, kMain},
    {"NewScreen", "CakeMaker_View", {}, kNew},
    {"CakeMaker_View", "Phase_2_oven", {}, kBatter},
    {"Phase_2_oven", "phase3_phase4", {}, kOven},
    {"phase3_phase4", "Cake_Topping_View", {}, kCutFrost},
    {"Cake_Topping_View", "Cake_ExtraToppings", {}, kIcing},
    {"Cake_ExtraToppings", "phase_7", {}, kToppings},
    // The party's candles lead to the room; its own end is the cake eaten up.
    {"phase_7", {}, "eatAgainButton", kParty},
    {"phase_8", "phase_7", {}, kRoom},
};

}  // namespace

const SceneTask* taskOf(std::string_view scene) {
    for (const SceneTask& t : kTasks)
        if (t.scene == scene) return &t;
    return nullptr;
}

bool leavesTask(std::string_view name) {
    return name == "homeButton" || name == "partyHomeButton" || name == "resetButton" || name == "yesButton";
}

bool matchesName(std::string_view pattern, std::string_view name) {
    if (!pattern.empty() && pattern.back() == '*') {
        pattern.remove_suffix(1);
        return name.size() > pattern.size() && name.substr(0, pattern.size()) == pattern;
    }
    return name == pattern;
}

int memberNumber(std::string_view name) {
    size_t at = name.size();
    while (at > 0 && std::isdigit(static_cast<unsigned char>(name[at - 1]))) --at;
    int n = 0;
    for (size_t i = at; i < name.size() && n < 100000; ++i) n = n * 10 + (name[i] - '0');
    return n;
}

}  // namespace cakeparty
