// Drawing helpers shared by the picture routines (internal to the generator).
#pragma once

#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/assetgen/manifest.h"
#include "tools/assetgen/palette.h"

namespace assetgen::kit {

using palette::Rgb;

/// What a routine is asked to draw: the look's words and the file's series number.
struct Job {
    cairo_t* cr;
    double w, h;                     ///< picture size in pixels (for a picture with sides: its portrait part)
    std::vector<std::string> words;  ///< look words before ':' (words[0] is the routine)
    int n = 0;                       ///< series number of the file (0 if none)
    std::string name, caption;       ///< file name; description after ':'
    const Entry* entry = nullptr;    ///< the manifest row, with its geometry statements
    /// The span a full-width fill covers, in the drawing's units: 0 to w, or wider when the
    /// picture has sides beyond its portrait part (walls and floors go on there, furniture not).
    double x0 = 0, x1 = w;
    bool has(const std::string& word) const;
    /// The k-th number among the look words (0-based), or fallback.
    int num(int k, int fallback) const;
};

using Routine = void (*)(const Job&);

inline Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
inline Rgb darker(Rgb c, double f = 0.35) { return mix(c, palette::ink, f); }
inline Rgb lighter(Rgb c, double f = 0.45) { return mix(c, palette::white, f); }
inline Rgb seriesColour(int n) { return palette::series[((n % 10) + 10) % 10]; }

void colour(cairo_t* cr, Rgb c, double a = 1.0);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void star(cairo_t* cr, double cx, double cy, double r1, double r2, int points);
void heart(cairo_t* cr, double cx, double cy, double s);
/// Fills the current path with c and strokes it with a darker outline of width lw.
void paint(cairo_t* cr, Rgb c, double lw, double alpha = 1.0);
/// Fills the current path with a vertical gradient from top colour a to bottom colour b.
void paintGradient(cairo_t* cr, double y0, double y1, Rgb a, Rgb b, double lw);
/// Centred text in the rounded face, shrunk to fit maxWidth.
void text(cairo_t* cr, const std::string& s, double cx, double cy, double size, Rgb c, double maxWidth,
          bool outline = true);
/// Adds the outline of text s, in the rounded face, to the path: its inked part fills the
/// height of the box (x, y, w, h) and is centred in it, narrowed to the box's width if need be.
void glyphPath(cairo_t* cr, const std::string& s, double x, double y, double w, double h);
/// A soft drop shadow ellipse.
void shadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.25);

}  // namespace assetgen::kit

namespace assetgen::kit {

/// A drawing routine under its look keyword.
struct Named {
    const char* key;
    Routine draw;
};

std::vector<Named> backgroundRoutines();  ///< kitchens, party rooms, the garden, the loading room
std::vector<Named> sceneRoutines();    ///< furniture, panels, buttons, labels, the oven's controls
std::vector<Named> kitchenRoutines();  ///< bowls, tools, ingredients, oven, cakes
std::vector<Named> partyRoutines();    ///< candles, balloons, gifts, decorations
std::vector<Named> icingRoutines();    ///< the icing styles' dollops and choice cards
std::vector<Named> cakeRoutines();     ///< the shaped, frosted cakes and the sponge they share

/// How many icing styles there are; style n and n + kIcingStyles draw alike.
inline constexpr int kIcingStyles = 6;
/// The radius of a card's middle dollop, as a part of the card's height.
inline constexpr double kIcingCardDollop = 0.3;
/// Adds the outline of icing style n's shape (outer radius r) to the path: the one table
/// both the piped dollop and its choice card are drawn from.
void icingShape(cairo_t* cr, int style, double cx, double cy, double r);

/// The rounded blob with the item's number, for looks no routine knows.
void blob(const Job& j);

}  // namespace assetgen::kit
