// Every piece of state the scenes share, with its starting value. One thread reads
// and writes these; the main screen resets the progress group for each new cake.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/geometry.h"
#include "engine/io/plist.h"

extern bool isIphone5;
extern int32_t I5_Width;
extern float BtnScaleY;
extern float ScalePixels;
/// The localisation dictionary, held for the life of the program.
extern engine::PlistDict towerPositions;
extern int32_t music;
extern int32_t effects;
extern int32_t which_cake;
extern int32_t P3_4WhichItemSelected;
extern int32_t whichBg;
extern bool is_door_open;
extern int32_t which_phase_part;
extern bool isPhase9Open;
extern bool ISplayvocal;
extern int32_t whichvalue_random;
extern int32_t whichvalue_random_count;
extern std::array<int32_t, 100> var_global_store;
extern std::array<int32_t, 100> var_global_store_main;

namespace cakeparty {

/// Back to a fresh cake: what every new main screen does before building a node.
void resetProgressGlobals();

/// Every global back to its value at program load (tests and repeated headless runs).
void resetAllGlobals();

/// The design-scale factors read from the current window size.
struct DesignScale {
    float x = 1, y = 1, avg = 1;
};
DesignScale designScale();

/// A design point in window pixels: (x × the design scale's x, y × its y).
engine::Vec2 designAt(float x, float y);
inline engine::Vec2 designAt(engine::Vec2 p) { return designAt(p.x, p.y); }

/// (100000, 100000): where hidden nodes wait, off every screen.
inline constexpr engine::Vec2 kParkedAt{100000, 100000};

}  // namespace cakeparty
