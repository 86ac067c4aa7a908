/*
 * Holds the state the scenes share and turns the window size into scale factors. Two resets put
 * values back: one for a new cake, and a wider one that calls it and then restores the screen,
 * sound and dictionary globals. A changed starting value must be changed in the matching reset
 * too.
 */
#include "game/app/globals.h"

#include "engine/core/director.h"

bool isIphone5 = false;
int32_t I5_Width = 0;
float BtnScaleY = 1.0f;
float ScalePixels = 100.0f;
engine::PlistDict towerPositions;
int32_t music = 1;
int32_t effects = 1;
int32_t which_cake = 1;
int32_t P3_4WhichItemSelected = 1;
int32_t whichBg = 1;
bool is_door_open = true;
int32_t which_phase_part = 1;
bool isPhase9Open = false;
bool ISplayvocal = false;
int32_t whichvalue_random = 0;
int32_t whichvalue_random_count = 0;
std::array<int32_t, 100> var_global_store{};
std::array<int32_t, 100> var_global_store_main{};

namespace cakeparty {

void resetProgressGlobals() {
    which_cake = 1;
    P3_4WhichItemSelected = 1;
    is_door_open = true;
    isPhase9Open = false;
    whichBg = 1;
    which_phase_part = 1;
    ISplayvocal = false;
    whichvalue_random = 0;
    whichvalue_random_count = 0;
    var_global_store.fill(0);
    var_global_store_main.fill(0);
}

void resetAllGlobals() {
    resetProgressGlobals();
    isIphone5 = false;
    I5_Width = 0;
    BtnScaleY = 1.0f;
    ScalePixels = 100.0f;
    towerPositions.clear();
    music = 1;
    effects = 1;
}

engine::Vec2 designAt(float x, float y) {
    const auto ds = designScale();
    return {x * ds.x, y * ds.y};
}

DesignScale designScale() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const float w = win.width, h = win.height;
    // A window without a size gives factors of 1, so design points pass through unchanged.
    if (w <= 0 || h <= 0) return {};
    DesignScale s;
    // A 768 x 1024 window and a 1024 x 768 one both give 1 and 1; a square one divides both sides
    // by 1024.
    s.x = w < h ? w / 768.f : w / 1024.f;
    s.y = w > h ? h / 768.f : h / 1024.f;
    s.avg = (s.x + s.y) / 2.f;
    return s;
}

}  // namespace cakeparty
