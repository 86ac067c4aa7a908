// The pack's one bright palette.
#pragma once

namespace assetgen::palette {

struct Rgb {
    double r, g, b;
};

constexpr Rgb rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

constexpr Rgb white = rgb(255, 255, 255);
constexpr Rgb ink = rgb(74, 44, 42);  // outlines: a warm dark brown reads friendlier than black
constexpr Rgb cream = rgb(255, 244, 222);
constexpr Rgb red = rgb(239, 71, 90);
constexpr Rgb orange = rgb(255, 150, 50);
constexpr Rgb yellow = rgb(255, 214, 64);
constexpr Rgb green = rgb(110, 200, 90);
constexpr Rgb teal = rgb(50, 196, 184);
constexpr Rgb blue = rgb(70, 150, 235);
constexpr Rgb purple = rgb(160, 110, 230);
constexpr Rgb pink = rgb(255, 128, 190);
constexpr Rgb brown = rgb(170, 105, 60);
constexpr Rgb sponge = rgb(245, 200, 120);
constexpr Rgb wood = rgb(205, 140, 80);
constexpr Rgb steel = rgb(185, 200, 215);
constexpr Rgb sky = rgb(150, 215, 255);
constexpr Rgb grass = rgb(120, 210, 100);
constexpr Rgb dark = rgb(60, 50, 70);

/// Bright colours for numbered series (index by number mod 10).
constexpr Rgb series[10] = {red, orange, yellow, green, teal, blue, purple, pink, rgb(255, 105, 80), rgb(120, 220, 240)};

/// The game's frosting and icing colours 1..15 (index 0 is colour 1).
constexpr Rgb frosting[15] = {rgb(252, 236, 210), rgb(235, 139, 162), rgb(228, 134, 133), rgb(178, 152, 219),
                              rgb(255, 85, 76),   rgb(245, 181, 0),   rgb(132, 194, 89),  rgb(61, 212, 179),
                              rgb(113, 180, 218), rgb(255, 110, 199), rgb(254, 205, 72),  rgb(242, 235, 170),
                              rgb(202, 239, 106), rgb(115, 177, 185), rgb(220, 119, 240)};

/// Room wall colours for the three party rooms and the kitchen.
constexpr Rgb rooms[4] = {rgb(255, 220, 235), rgb(210, 235, 255), rgb(230, 255, 215), rgb(255, 236, 200)};

}  // namespace assetgen::palette
