// The six icing styles: the dollop piped on the cake and the card that offers it in the
// choice are drawn from one shape table, so a card always shows what its style pipes.
#include <cmath>

#include "tools/assetgen/pictures_kit.h"

namespace assetgen::kit {
namespace P = palette;

void icingShape(cairo_t* cr, int style, double cx, double cy, double r) {
    switch (((style - 1) % kIcingStyles + kIcingStyles) % kIcingStyles) {
        case 0: star(cr, cx, cy, r, r * 0.55, 6); break;
        case 1: cairo_new_sub_path(cr), cairo_arc(cr, cx, cy, r, 0, 2 * M_PI); break;
        case 2: heart(cr, cx, cy, r * 0.8); break;
        case 3: star(cr, cx, cy, r, r * 0.7, 10); break;
        case 4: roundRect(cr, cx - r, cy - r * 0.6, 2 * r, r * 1.2, r * 0.5); break;
        default: star(cr, cx, cy, r, r * 0.4, 5); break;
    }
}

namespace {

// One dollop of a style: white icing with a soft shine.
void dollopAt(cairo_t* cr, int style, double cx, double cy, double r) {
    icingShape(cr, style, cx, cy, r);
    paint(cr, P::white, std::max(2.0, r * 0.1));
    cairo_arc(cr, cx - r * 0.3, cy - r * 0.3, r * 0.15, 0, 2 * M_PI);
    paint(cr, lighter(P::steel, 0.6), 0);
}

void dollop(const Job& j) { dollopAt(j.cr, j.n, j.w / 2, j.h / 2, j.w / 2 - 4); }

// The card: one big dollop of its style between two small ones, as they lie piped in a row.
void icingcard(const Job& j) {
    cairo_t* cr = j.cr;
    roundRect(cr, 6, 6, j.w - 12, j.h - 12, 30);
    paint(cr, lighter(seriesColour(j.n), 0.6), 6);
    const double big = j.h * kIcingCardDollop, small = big * 0.5;
    dollopAt(cr, j.n, j.w * 0.19, j.h * 0.58, small);
    dollopAt(cr, j.n, j.w * 0.81, j.h * 0.58, small);
    dollopAt(cr, j.n, j.w / 2, j.h / 2, big);
}

}  // namespace

std::vector<Named> icingRoutines() { return {{"dollop", dollop}, {"icingcard", icingcard}}; }

}  // namespace assetgen::kit
