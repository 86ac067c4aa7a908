// Candles, balloons, gifts, doors and room decorations.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/pictures_kit.h"

namespace assetgen::kit {
namespace P = palette;
namespace {

// An icon sits on a rounded tile; the object is drawn inside the inner box.
struct Box {
    // Top-left corner and size in picture pixels, with y growing downwards. The drawing helpers
    // place their parts as fractions of it, so the same balloon or candle fits a bare picture and
    // an icon.
    double x, y, w, h;
};

// Without the word icon nothing is drawn and the box is the whole picture. With it, a 200 by 100
// picture gives the box 30, 10, 140, 80. Call it before drawing the object, since the tile would
// otherwise cover it.
Box iconTile(const Job& j, Rgb tile) {
    if (!j.has("icon")) return {0, 0, j.w, j.h};
    roundRect(j.cr, 4, 4, j.w - 8, j.h - 8, 18);
    paint(j.cr, lighter(tile, 0.65), 4);
    return {j.w * 0.15, j.h * 0.1, j.w * 0.7, j.h * 0.8};
}

// The height radius is capped at 1.25 times the width radius, so a tall box lengthens the string
// and not the balloon. A box of 100 by 200 gives rx 45 and ry 56.25, because 32% of the height
// would be 64.
void balloonAt(cairo_t* cr, Box b, Rgb c) {
    double cx = b.x + b.w / 2, rx = b.w * 0.45, ry = std::min(b.h * 0.32, rx * 1.25), cy = b.y + ry + 4;
    cairo_set_line_width(cr, 2.5);
    colour(cr, P::ink);
    cairo_move_to(cr, cx, cy + ry + 8);
    cairo_curve_to(cr, cx - 12, cy + ry + (b.h - 2 * ry) * 0.4, cx + 12, cy + ry + (b.h - 2 * ry) * 0.7, cx, b.y + b.h - 2);
    cairo_stroke(cr);
    ellipse(cr, cx, cy, rx, ry);
    paint(cr, c, 4);
    // The knot's base is at ry + 9 and the string starts at ry + 8, so the knot, drawn later,
    // hides the string's upper end.
    cairo_move_to(cr, cx - 7, cy + ry + 9);
    cairo_line_to(cr, cx + 7, cy + ry + 9);
    cairo_line_to(cr, cx, cy + ry - 2);
    cairo_close_path(cr);
    paint(cr, c, 2);
    ellipse(cr, cx - rx * 0.35, cy - ry * 0.4, rx * 0.18, ry * 0.25);
    paint(cr, P::white, 0, 0.6);
}

void balloon(const Job& j) {
    // Red wins over blue, and with neither word the number picks the colour. The tile is made from
    // the same colour, lightened.
    Rgb c = j.has("red") ? P::red : j.has("blue") ? P::blue : seriesColour(j.n);
    Box b = iconTile(j, c);
    balloonAt(j.cr, b, c);
}

// The flame decides how much room is kept above the body. A box 100 wide and 200 high at y 0 puts
// the lit body's top at 44 and its width at the cap of 30; the wick then ends at 34 and the flame
// spans 4 to 40. Unlit, the body starts 3 below the box's top.
void candleAt(cairo_t* cr, Box b, Rgb c, int style, bool flame) {
    double cx = b.x + b.w / 2, top = b.y + (flame ? b.h * 0.22 : 3), bw = std::min(b.w * 0.7, 30.0);
    roundRect(cr, cx - bw / 2, top, bw, b.y + b.h - top - 2, std::min(6.0, bw / 3));
    paint(cr, c, 3);
    // The stripes are drawn twice as wide as the body, so they need this clip. It must be undone
    // before the wick and flame, which stand above the clipped area.
    cairo_save(cr);
    cairo_rectangle(cr, cx - bw / 2, top, bw, b.y + b.h - top);
    cairo_clip(cr);
    cairo_set_line_width(cr, bw * 0.22);
    colour(cr, style % 2 ? P::white : lighter(c, 0.6));
    // Each stripe rises to the right, so one that starts a little below the foot still crosses the
    // body. That is why the loop runs bw past it. The style lowers only the left end, by 0, 3 or 6
    // pixels, which also changes the slope.
    for (double y = top; y < b.y + b.h + bw; y += bw * 0.8) {
        cairo_move_to(cr, cx - bw, y + (style % 3) * 3);
        cairo_line_to(cr, cx + bw, y - bw * 0.6);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_set_line_width(cr, 2);
    colour(cr, P::ink);
    cairo_move_to(cr, cx, top);
    cairo_line_to(cr, cx, top - std::max(3.0, b.h * 0.05));
    cairo_stroke(cr);
    if (flame) {
        ellipse(cr, cx, top - b.h * 0.11, std::max(4.0, bw * 0.3), b.h * 0.09);
        paint(cr, P::orange, 0);
        ellipse(cr, cx, top - b.h * 0.09, std::max(2.0, bw * 0.14), b.h * 0.05);
        paint(cr, P::yellow, 0);
    }
}

// A number candle: the numeral itself is the candle, striped, with its wick at the
// picture's top centre. The icon's foot is where a planted candle's foot stands (slot y + 35
// below the centre); nothing is around it: it is planted as it is, the panel gives the tile.
void numberCandle(const Job& j, Rgb c) {
    cairo_t* cr = j.cr;
    // An icon 100 high gets its wick line at 12 and its foot at 85, which leaves 73 rows for the
    // numeral.
    const double wick = j.h * 0.12, foot = j.has("icon") ? j.h / 2 + 35 : j.h - 4, side = j.w * 0.1;
    glyphPath(cr, std::to_string(j.num(1, j.n)), side, wick, j.w - 2 * side, foot - wick);
    colour(cr, c);
    // The path is kept after the fill because the same numeral outline then becomes the clip for
    // the stripes.
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_set_line_width(cr, 6);
    colour(cr, P::white, 0.75);
    // A stripe climbs half the picture's width from left to right, so the loop starts well above
    // the numeral and ends well below it to leave no bare corner.
    for (double y = wick - j.w; y < foot + j.w; y += 18) {
        cairo_move_to(cr, 0, y + j.w * 0.5);
        cairo_line_to(cr, j.w, y);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    colour(cr, darker(c, 0.45));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 3);
    colour(cr, P::ink);
    // Drawn once the clip is gone, as it lies above the numeral, and carried 3 rows past the
    // numeral's top line so the two meet.
    cairo_move_to(cr, j.w / 2, 1);
    cairo_line_to(cr, j.w / 2, wick + 3);
    cairo_stroke(cr);
}

// Each family moves the colour on by three, so number 1 of family 2 uses series colour 7. Family 3
// leaves before iconTile() is called and therefore gets no tile. The tile's colour depends on the
// family alone.
void candle(const Job& j) {
    int family = j.num(0, 1), i = j.num(1, j.n);
    if (family == 3) return numberCandle(j, seriesColour(i + family * 3));
    Rgb c = seriesColour(i + family * 3);
    Box b = iconTile(j, seriesColour(family + 4));
    // families differ in build: plain, twisted, number-style, star-topped
    if (family == 4 && j.has("icon")) {
        // The star is centred where the shortened box begins, and the candle's flame is painted
        // over its lower half. The box's top must move before its height shrinks, as both use the
        // old height: y 10 and height 80 become 26 and 64, with the foot still at 90.
        star(j.cr, b.x + b.w / 2, b.y + b.h * 0.2, b.w * 0.25, b.w * 0.11, 5);
        paint(j.cr, P::yellow, 2);
        b.y += b.h * 0.2;
        b.h *= 0.8;
    }
    candleAt(j.cr, b, c, i + family, j.has("icon") || j.has("held"));
    if (j.has("icon")) text(j.cr, std::to_string(i), b.x + b.w * 0.85, b.y + b.h * 0.85, j.h * 0.18, P::ink, j.w * 0.4);
}

void lighterTool(const Job& j) {
    cairo_t* cr = j.cr;
    double w = j.w, h = j.h;
    bool on = j.has("on");
    // long barrel from the nozzle at the top-left (2, 15 from the top) down to the handle on the right
    cairo_save(cr);
    // The mouth is placed from the bottom edge. In a picture 160 high it runs from row 7 to row
    // 23, and the barrel widens to rows 48 to 80, where the handle painted next covers its end.
    cairo_move_to(cr, 2, h - 145 - 8);
    cairo_line_to(cr, w * 0.55, h * 0.3);
    cairo_line_to(cr, w * 0.55, h * 0.5);
    cairo_line_to(cr, 2, h - 145 + 8);
    cairo_close_path(cr);
    paint(cr, P::steel, 4);
    roundRect(cr, w * 0.5, h * 0.22, w * 0.48, h * 0.5, h * 0.2);
    paint(cr, on ? P::orange : P::blue, 5);
    roundRect(cr, w * 0.58, h * 0.55, w * 0.12, h * 0.35, 10);
    paint(cr, on ? P::red : P::teal, 4);
    cairo_restore(cr);
}

// The number is the stage of the burst. Stage 0 has 6 rays from 0.15 to 0.6 of the radius; stage 3
// has 12 rays from 0.45 to 0.99. From stage 4 on the tips go beyond the radius.
void firework(const Job& j) {
    cairo_t* cr = j.cr;
    double cx = j.w / 2, cy = j.h / 2, r = j.w / 2 - 2;
    int rays = 6 + 2 * j.n;
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int k = 0; k < rays; ++k) {
        double a = k * 2 * M_PI / rays + j.n * 0.3, r0 = r * (0.15 + 0.1 * j.n);
        colour(cr, seriesColour(k + j.n));
        cairo_move_to(cr, cx + r0 * std::cos(a), cy + r0 * std::sin(a));
        cairo_line_to(cr, cx + r * std::cos(a) * (0.6 + 0.13 * j.n), cy + r * std::sin(a) * (0.6 + 0.13 * j.n));
        // Stroked ray by ray, because one stroke can carry only one colour.
        cairo_stroke(cr);
    }
    star(cr, cx, cy, r * 0.25, r * 0.1, 4);
    paint(cr, P::yellow, 0);
}

void ribbon(cairo_t* cr, double x, double y, double w, double h, Rgb c) {
    cairo_rectangle(cr, x + w * 0.43, y, w * 0.14, h);
    paint(cr, c, 0);
}

// Draws one of three layers: the lid with its bow, the front, or the darker back when neither word
// is given. The front starts lower than the back, but both end at 95% of the height.
void giftbox(const Job& j) {
    cairo_t* cr = j.cr;
    if (j.has("lid")) {
        roundRect(cr, 4, j.h * 0.45, j.w - 8, j.h * 0.5, 8);
        paint(cr, P::purple, 4);
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, j.w / 2 + s * 18, j.h * 0.3, 18, 12);
            paint(cr, P::yellow, 3);
        }
        return;
    }
    bool front = j.has("front");
    cairo_rectangle(cr, 6, j.h * (front ? 0.35 : 0.1), j.w - 12, j.h * (front ? 0.6 : 0.85));
    paint(cr, front ? P::purple : darker(P::purple, 0.3), 5);
    if (front) ribbon(cr, 6, j.h * 0.35, j.w - 12, j.h * 0.6, P::yellow);
}

void gift(const Job& j) {
    cairo_t* cr = j.cr;
    Rgb c = seriesColour(j.n * 2), r = seriesColour(j.n * 2 + 3);
    // The number varies the shape as well as the colours: the top takes one of three heights and
    // the side margin one of two, so number 4 has its top at 0.29 and its margin at 0.10.
    double top = j.h * (0.25 + 0.04 * (j.n % 3)), x = j.w * (0.1 + 0.03 * (j.n % 2));
    roundRect(cr, x, top, j.w - 2 * x, j.h - top - 4, 6);
    paint(cr, c, 4);
    ribbon(cr, x, top, j.w - 2 * x, j.h - top - 4, r);
    cairo_rectangle(cr, x, top + (j.h - top) * 0.4, j.w - 2 * x, (j.h - top) * 0.14);
    paint(cr, r, 0);
    for (int s = -1; s <= 1; s += 2) {
        ellipse(cr, j.w / 2 + s * j.w * 0.12, top - j.h * 0.07, j.w * 0.12, j.h * 0.08);
        paint(cr, r, 3);
    }
}

void doorway(const Job& j) {
    cairo_t* cr = j.cr;
    double w = j.w, h = j.h;
    if (j.has("open")) {
        roundRect(cr, 6, 6, w - 12, h - 12, 30);
        // The same choice of room colour as in background(), so the view through the open door
        // matches the party room with that number.
        paint(cr, P::rooms[(j.n + 2) % 3], 6);
        Box b{w * 0.3, h * 0.15, w * 0.4, h * 0.45};
        balloonAt(cr, b, seriesColour(j.n * 3));
        roundRect(cr, 6, 6, w * 0.18, h - 12, 10);
        paint(cr, P::brown, 4);
        return;
    }
    roundRect(cr, 6, 6, w - 12, h - 12, 30);
    paintGradient(cr, 6, h - 6, lighter(seriesColour(j.n + 3), 0.2), seriesColour(j.n + 3), 6);
    for (int k = 0; k < 2; ++k) {
        // The panels cover 0.12 to 0.44 and 0.54 to 0.86 of the height; the number below is
        // centred on the upper one, at 0.28.
        roundRect(cr, w * 0.2, h * (0.12 + 0.42 * k), w * 0.6, h * 0.32, 14);
        paint(cr, lighter(seriesColour(j.n + 3), 0.35), 4);
    }
    cairo_arc(cr, w * 0.8, h * 0.55, w * 0.06, 0, 2 * M_PI);
    paint(cr, P::yellow, 3);
    text(cr, std::to_string(j.n), w / 2, h * 0.28, h * 0.14, P::white, w);
}

void hanging(const Job& j) {
    cairo_t* cr = j.cr;
    Box b = iconTile(j, seriesColour(j.n + 5));
    int style = j.n % 3;
    if (style == 0) {  // lantern
        cairo_set_line_width(cr, 3);
        colour(cr, P::ink);
        cairo_move_to(cr, b.x + b.w / 2, b.y);
        cairo_line_to(cr, b.x + b.w / 2, b.y + b.h * 0.2);
        cairo_stroke(cr);
        ellipse(cr, b.x + b.w / 2, b.y + b.h * 0.55, b.w * 0.3, b.h * 0.35);
        paint(cr, seriesColour(j.n), 4);
        return;
    }
    // bunting: a string across with flags, or a paper garland
    cairo_set_line_width(cr, 3);
    colour(cr, P::ink);
    cairo_move_to(cr, b.x, b.y + 6);
    cairo_curve_to(cr, b.x + b.w * 0.3, b.y + b.h * 0.3, b.x + b.w * 0.7, b.y + b.h * 0.3, b.x + b.w, b.y + 6);
    cairo_stroke(cr);
    for (int k = 0; k < 4; ++k) {
        // The sine follows the sag of the string closely enough for the flags to hang from it: in
        // a box 100 high the middle of the string is 24 down and the sine gives 26.
        double x = b.x + b.w * (0.14 + 0.24 * k), y = b.y + 6 + b.h * 0.2 * std::sin(M_PI * (0.14 + 0.24 * k));
        if (style == 1) {
            cairo_move_to(cr, x - b.w * 0.1, y);
            cairo_line_to(cr, x + b.w * 0.1, y);
            cairo_line_to(cr, x, y + b.h * 0.45);
            cairo_close_path(cr);
        } else {
            cairo_arc(cr, x, y + b.h * 0.2, b.w * 0.1, 0, 2 * M_PI);
        }
        paint(cr, seriesColour(j.n + k), 3);
    }
}

void dangling(const Job& j) {
    cairo_t* cr = j.cr;
    Box b = iconTile(j, seriesColour(j.n + 1));
    double cx = b.x + b.w / 2;
    cairo_set_line_width(cr, 2.5);
    colour(cr, P::ink);
    cairo_move_to(cr, cx, b.y);
    cairo_line_to(cr, cx, b.y + b.h * 0.85);
    cairo_stroke(cr);
    for (int k = 0; k < 3; ++k) {
        double y = b.y + b.h * (0.25 + 0.27 * k), r = b.w * 0.22;
        // Three steps through three shapes put one star, one heart and one disc on every string;
        // the number only decides which is on top. Number 1 gives heart, disc, star.
        switch ((j.n + k) % 3) {
            case 0: star(cr, cx, y, r, r * 0.45, 5); break;
            case 1: heart(cr, cx, y, r * 0.8); break;
            default: cairo_arc(cr, cx, y, r * 0.75, 0, 2 * M_PI); break;
        }
        paint(cr, seriesColour(j.n + k * 2), 3);
    }
}

}  // namespace

// Pairs each routine's name with its function. The name lighter leads to lighterTool, because
// lighter() is already the colour helper used throughout.
std::vector<Named> partyRoutines() {
    return {{"balloon", balloon},   {"candle", candle},   {"lighter", lighterTool}, {"firework", firework},
            {"giftbox", giftbox},   {"gift", gift},       {"doorway", doorway}, {"hanging", hanging},
            {"dangling", dangling}};
}

}  // namespace assetgen::kit
