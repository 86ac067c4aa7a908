// Bowls, tools, ingredients, the oven and cakes.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/pictures_kit.h"

namespace assetgen::kit {
namespace P = palette;
namespace {

// The first matching word wins, and anything unknown gets the flour colour.
Rgb fillColour(const Job& j) {
    if (j.has("milk")) return P::white;
    if (j.has("egg")) return P::yellow;
    if (j.has("sugar")) return P::rgb(250, 250, 245);
    if (j.has("butter")) return P::rgb(255, 225, 110);
    // Stage 1 is a fifth of the way from cream to sponge and stage 5 is pure sponge; other numbers
    // are clamped into that range.
    if (j.has("batter")) return mix(P::cream, P::sponge, std::clamp(j.num(0, 1), 1, 5) / 5.0);
    return P::cream;  // flour
}

void bowl(const Job& j) {
    cairo_t* cr = j.cr;
    double w = j.w, h = j.h;
    // The far side of the bowl is a picture of its own. Its ellipse runs from 6 to w - 6 at 0.3 h,
    // just where the front's rim has its corners, so the two line up when both pictures have the
    // same size.
    if (j.has("back")) {
        ellipse(cr, w / 2, h * 0.3, w / 2 - 6, h * 0.2);
        paint(cr, lighter(P::blue, 0.55), 5);
        return;
    }
    if (!j.has("noshadow")) shadow(cr, w / 2, h * 0.92, w * 0.42, h * 0.07);
    cairo_move_to(cr, 6, h * 0.3);
    cairo_curve_to(cr, 10, h * 0.85, w * 0.3, h * 0.9, w / 2, h * 0.9);
    cairo_curve_to(cr, w * 0.7, h * 0.9, w - 10, h * 0.85, w - 6, h * 0.3);
    // The near rim sags between the corners, to about 0.435 h in the middle, which leaves the
    // inside open to view.
    cairo_curve_to(cr, w * 0.7, h * 0.48, w * 0.3, h * 0.48, 6, h * 0.3);
    cairo_close_path(cr);
    paintGradient(cr, h * 0.3, h * 0.9, P::blue, darker(P::blue, 0.25), 6);
    for (int i = 0; i < 5; ++i) {
        cairo_arc(cr, w * (0.25 + 0.125 * i), h * 0.66, w * 0.03, 0, 2 * M_PI);
        paint(cr, P::white, 0, 0.8);
    }
}

void fill(const Job& j) {
    cairo_t* cr = j.cr;
    Rgb c = fillColour(j);
    if (j.has("egg")) {
        ellipse(cr, j.w / 2, j.h / 2, j.w / 2 - 4, j.h / 2 - 4);
        paint(cr, P::white, 3);
        cairo_arc(cr, j.w / 2, j.h / 2, j.h * 0.25, 0, 2 * M_PI);
        paint(cr, P::orange, 3);
        return;
    }
    if (j.has("butter")) {
        roundRect(cr, j.w * 0.3, j.h * 0.2, j.w * 0.4, j.h * 0.6, 10);
        paint(cr, c, 4);
        return;
    }
    ellipse(cr, j.w / 2, j.h * 0.6, j.w / 2 - 4, j.h * 0.36);
    paint(cr, c, 4);
    // A second, smaller and lighter ellipse set higher makes dry ingredients look heaped, while
    // liquids stay flat.
    if (j.has("sugar") || j.has("flour")) {
        ellipse(cr, j.w / 2, j.h * 0.45, j.w * 0.3, j.h * 0.3);
        paint(cr, lighter(c, 0.4), 3);
    }
    if (j.has("batter")) {
        // swirls grow with the mixing stage
        int stage = std::clamp(j.num(0, 1), 1, 5);
        cairo_set_line_width(cr, 4);
        colour(cr, darker(c, 0.25));
        for (int k = 0; k < stage; ++k) {
            // From pi to 2 pi is the upper half of the circle, as y grows downwards. Each arc is
            // stroked at once, since arcs left in one path would be joined by straight lines.
            cairo_arc(cr, j.w * (0.25 + 0.12 * k), j.h * 0.6, j.h * 0.15, M_PI, 2 * M_PI);
            cairo_stroke(cr);
        }
    }
}

void spoon(const Job& j) {
    cairo_t* cr = j.cr;
    if (j.has("scoop")) {
        cairo_rectangle(cr, j.w * 0.42, 6, j.w * 0.16, j.h * 0.65);
        paint(cr, P::wood, 4);
        // The head is painted after the handle and overlaps its end, from 0.63 h against 0.65 h,
        // so no gap shows at the joint.
        ellipse(cr, j.w / 2, j.h * 0.8, j.w * 0.4, j.h * 0.17);
        paint(cr, j.has("stir") ? P::sponge : P::wood, 4);
        return;
    }
    cairo_rectangle(cr, 6, j.h * 0.4, j.w * 0.6, j.h * 0.18);
    paint(cr, P::steel, 4);
    ellipse(cr, j.w * 0.78, j.h * 0.5, j.w * 0.2, j.h * 0.4);
    paint(cr, P::steel, 4);
}

void flourbag(const Job& j) {
    // The bag stands at the window's left edge: its left side keeps a wide margin.
    cairo_t* cr = j.cr;
    cairo_move_to(cr, j.w * 0.24, j.h * 0.15);
    cairo_line_to(cr, j.w * 0.84, j.h * 0.15);
    cairo_line_to(cr, j.w * 0.9, j.h * 0.95);
    cairo_line_to(cr, j.w * 0.18, j.h * 0.95);
    cairo_close_path(cr);
    paint(cr, P::rgb(240, 225, 200), 6);
    // The open mouth spans 0.24 w to 0.84 w, the same as the bag's top edge, and is painted later
    // so that it hides that edge.
    ellipse(cr, j.w * 0.54, j.h * 0.15, j.w * 0.3, j.h * 0.08);
    paint(cr, P::white, 4);
    text(cr, "FLOUR", j.w * 0.54, j.h * 0.6, j.h * 0.14, P::blue, j.w * 0.6, false);
}

void milkjug(const Job& j) {
    cairo_t* cr = j.cr;
    cairo_save(cr);
    if (j.has("pour")) {
        // Tipped, the carton's corners would reach past the picture: it is drawn smaller.
        cairo_translate(cr, j.w / 2, j.h / 2);
        // Cairo applies these to the points in reverse order: the centre moves to the origin, the
        // carton is shrunk and turned clockwise by 0.8 radians (about 46 degrees), then moved
        // back. Without the two translations it would swing around the picture's top left corner.
        cairo_rotate(cr, 0.8);
        cairo_scale(cr, 0.72, 0.72);
        cairo_translate(cr, -j.w / 2, -j.h / 2);
    }
    cairo_move_to(cr, j.w * 0.2, j.h * 0.15);
    cairo_line_to(cr, j.w * 0.7, j.h * 0.15);
    cairo_line_to(cr, j.w * 0.75, j.h * 0.95);
    cairo_line_to(cr, j.w * 0.15, j.h * 0.95);
    cairo_close_path(cr);
    paint(cr, P::white, 6);
    cairo_set_line_width(cr, 14);
    colour(cr, P::blue);
    cairo_arc(cr, j.w * 0.75, j.h * 0.5, j.w * 0.16, -M_PI / 2, M_PI / 2);
    cairo_stroke(cr);
    cairo_rectangle(cr, j.w * 0.18, j.h * 0.45, j.w * 0.55, j.h * 0.16);
    paint(cr, P::blue, 0);
    cairo_restore(cr);
}

void stream(const Job& j) {
    // The radius is half the width, so both ends are round, and they touch the picture's top and
    // bottom edges.
    roundRect(j.cr, j.w * 0.3, 0, j.w * 0.4, j.h, j.w * 0.2);
    paint(j.cr, j.has("milk") ? P::white : P::cream, 3);
}

void egg(const Job& j) {
    cairo_t* cr = j.cr;
    if (j.has("open")) {
        for (int s = -1; s <= 1; s += 2) {
            cairo_move_to(cr, j.w / 2 + s * 6, j.h * 0.2);
            // The left shell takes the left half circle and the right shell the right one. For the
            // right one cairo_arc raises the end angle by a full turn, from 0.5 pi to 2.5 pi,
            // because it is smaller than the start. Closing the path back to the point near the
            // middle makes the broken edge.
            cairo_arc(cr, j.w / 2 + s * 20, j.h * 0.45, j.w * 0.28, s < 0 ? M_PI * 0.5 : M_PI * 1.5, s < 0 ? M_PI * 1.5 : M_PI * 0.5);
            cairo_close_path(cr);
            paint(cr, P::cream, 4);
        }
        ellipse(cr, j.w / 2, j.h * 0.85, j.w * 0.2, j.h * 0.1);
        paint(cr, P::orange, 3);
        return;
    }
    ellipse(cr, j.w / 2, j.h * 0.55, j.w * 0.42, j.h * 0.43);
    paint(cr, P::cream, 5);
}

void eggbox(const Job& j) {
    cairo_t* cr = j.cr;
    // The number says how many eggs are gone. With none given it counts as 1 and leaves two eggs,
    // at 0.33 w and 0.67 w; from 3 upwards the box is empty.
    int eggs = std::max(0, 3 - j.num(0, 1));
    roundRect(cr, 6, j.h * 0.45, j.w - 12, j.h * 0.5, 18);
    paint(cr, P::rgb(200, 170, 130), 5);
    for (int k = 0; k < eggs; ++k) {
        ellipse(cr, j.w * (0.33 + 0.34 * k), j.h * 0.42, j.w * 0.15, j.h * 0.28);
        paint(cr, P::cream, 4);
    }
}

void sugarbowl(const Job& j) {
    cairo_t* cr = j.cr;
    cairo_save(cr);
    if (j.has("pour")) {
        cairo_translate(cr, j.w / 2, j.h / 2);
        cairo_rotate(cr, 0.7);
        cairo_translate(cr, -j.w / 2, -j.h / 2);
    }
    // The sugar is painted before the bowl, whose straight top edge at 0.35 h runs through the
    // middle of this ellipse. Only the upper half stays visible, as a mound above the rim.
    ellipse(cr, j.w / 2, j.h * 0.35, j.w * 0.42, j.h * 0.15);
    paint(cr, P::white, 4);
    cairo_move_to(cr, j.w * 0.08, j.h * 0.35);
    cairo_curve_to(cr, j.w * 0.1, j.h * 0.95, j.w * 0.9, j.h * 0.95, j.w * 0.92, j.h * 0.35);
    cairo_close_path(cr);
    paint(cr, P::pink, 5);
    cairo_restore(cr);
}

void jar(const Job& j) {
    cairo_t* cr = j.cr;
    roundRect(cr, j.w * 0.1, j.h * 0.15, j.w * 0.8, j.h * 0.8, 26);
    paint(cr, lighter(P::sky, 0.4), 5, 0.9);
    // The contents are painted over the jar and inset on each side, so a border of glass remains
    // around them, with empty glass above.
    roundRect(cr, j.w * 0.18, j.h * 0.45, j.w * 0.64, j.h * 0.45, 18);
    paint(cr, P::rgb(255, 225, 110), 3);
}

void jarcap(const Job& j) {
    roundRect(j.cr, 4, 4, j.w - 8, j.h - 8, 12);
    paint(j.cr, P::red, 4);
}

void knife(const Job& j) {
    cairo_t* cr = j.cr;
    double w = j.w, h = j.h;
    if (j.has("butter")) {
        // handle bottom-right, blade tip top-left
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        // Turning by the angle of the diagonal lets both parts be drawn along a level x axis, with
        // negative x towards the top left. For 300 by 400 the diagonal is 500 and len is 240, so
        // each end stops 10 pixels short of its corner. The blade runs on to x = 12, under the
        // handle that starts at 0.
        cairo_rotate(cr, std::atan2(h, w));
        double len = std::hypot(w, h) * 0.48;
        roundRect(cr, -len, -12, len * 1.05, 24, 12);
        paint(cr, P::steel, 4);
        roundRect(cr, 0, -16, len, 32, 14);
        paint(cr, P::red, 4);
        cairo_restore(cr);
        return;
    }
    if (j.has("palette")) {
        roundRect(cr, 6, h * 0.3, w * 0.62, h * 0.4, h * 0.2);
        paint(cr, P::steel, 4);
        // The handle starts 6 pixels before the blade ends and is painted over it, which hides the
        // joint.
        roundRect(cr, w * 0.62, h * 0.38, w * 0.36, h * 0.26, h * 0.13);
        paint(cr, P::purple, 4);
        return;
    }
    // cake knife: long blade on the left, its edge along the upper half
    cairo_move_to(cr, 6, h * 0.18);
    cairo_line_to(cr, w * 0.62, h * 0.2);
    cairo_line_to(cr, w * 0.62, h * 0.5);
    cairo_line_to(cr, w * 0.1, h * 0.42);
    cairo_close_path(cr);
    paint(cr, P::steel, 4);
    roundRect(cr, w * 0.6, h * 0.28, w * 0.38, h * 0.26, h * 0.12);
    paint(cr, P::orange, 4);
}

void butter(const Job& j) {
    ellipse(j.cr, j.w / 2, j.h / 2, j.w / 2 - 3, j.h / 2 - 3);
    paint(j.cr, P::rgb(255, 225, 110), 3);
}

void pan(const Job& j) {
    cairo_t* cr = j.cr;
    // Seen from above and in front: a rim (outer and inner ellipse) over a side wall. The
    // front picture, centred on the pan and as wide, is the near half of the rim alone, so
    // the batter shows inside the pan between the two.
    const double rimX = j.w / 2, outerRx = j.w / 2 - 6, innerRx = outerRx - 18, outerRy = 62, innerRy = 50;
    if (j.has("front")) {
        // The full pan picture is taken to be 240 high, with this one centred on it. A front
        // picture 120 high starts 60 down, so the rim centres 104 and 98 become 44 and 38 here.
        // These numbers must change together with those of the full pan below.
        const double top = (240 - j.h) / 2;  // the front picture's top edge in the pan's picture
        const double outerY = 104 - top, innerY = 98 - top;
        cairo_save(cr);
        cairo_translate(cr, rimX, outerY);
        cairo_scale(cr, outerRx, outerRy);
        // This follows the near half of the outer rim from right to left, and the negative arc
        // below returns along the inner rim from left to right. Together they enclose a band; two
        // arcs in the same direction would cross over instead.
        cairo_arc(cr, 0, 0, 1, 0, M_PI);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, rimX, innerY);
        cairo_scale(cr, innerRx, innerRy);
        cairo_arc_negative(cr, 0, 0, 1, M_PI, 0);
        cairo_restore(cr);
        cairo_close_path(cr);
        paint(cr, P::steel, 4);
        return;
    }
    // Heights are fixed pixels while widths follow the picture. The wall comes first, then the rim
    // over its straight top edge, then the inside. As the inner ellipse sits 6 higher, the rim is
    // 18 thick in front (166 against 148) and only 6 at the back, which gives the slanted view.
    cairo_move_to(cr, rimX - outerRx, 104);
    cairo_curve_to(cr, rimX - outerRx + 6, 200, rimX - outerRx + 30, 226, rimX, 230);
    cairo_curve_to(cr, rimX + outerRx - 30, 226, rimX + outerRx - 6, 200, rimX + outerRx, 104);
    cairo_close_path(cr);
    paint(cr, darker(P::steel, 0.1), 6);
    ellipse(cr, rimX, 104, outerRx, outerRy);
    paint(cr, P::steel, 6);
    ellipse(cr, rimX, 98, innerRx, innerRy);
    paint(cr, darker(P::steel, 0.25), 3);
}

void tin(const Job& j) {
    cairo_t* cr = j.cr;
    if (j.has("front")) {
        cairo_rectangle(cr, 6, j.h * 0.1, j.w - 12, j.h * 0.8);
        paintGradient(cr, 0, j.h, P::red, darker(P::red, 0.2), 5);
        return;
    }
    ellipse(cr, j.w / 2, j.h * 0.35, j.w / 2 - 6, j.h * 0.25);
    paint(cr, darker(P::red, 0.3), 5);
    // The wall covers the lower half of the opening, so only its far edge shows above.
    cairo_rectangle(cr, 6, j.h * 0.35, j.w - 12, j.h * 0.5);
    paint(cr, P::red, 5);
}

void batter(const Job& j) {
    cairo_t* cr = j.cr;
    ellipse(cr, j.w / 2, j.h * 0.6, j.w / 2 - 4, j.h * 0.38);
    // The word "dome" changes the colour alone; the shape is the same.
    paint(cr, j.has("dome") ? P::cream : P::sponge, 4);
}

void oven(const Job& j) {
    cairo_t* cr = j.cr;
    double w = j.w, h = j.h;
    roundRect(cr, 6, 6, w - 12, h - 12, 34);
    paintGradient(cr, 0, h, lighter(P::red, 0.2), P::red, 8);
    // control panel along the top
    roundRect(cr, 30, 24, w - 60, h * 0.18, 20);
    paint(cr, P::cream, 5);
    // baking chamber around (393, 408) design points, i.e. left of centre, low
    double cx = (393 - 418) + w / 2, cy = h / 2 + (501 - 408);
    roundRect(cr, cx - 190, cy - 135, 380, 270, 24);
    paint(cr, P::dark, 6);
    for (int k = 0; k < 2; ++k) {
        cairo_rectangle(cr, cx - 180, cy - 60 + 90 * k, 360, 6);
        paint(cr, P::steel, 0);
    }
    // Both feet go into one path and are filled by the single paint below.
    cairo_rectangle(cr, 40, h - 40, 40, 30);
    cairo_rectangle(cr, w - 80, h - 40, 40, 30);
    paint(cr, P::dark, 0);
}

void door(const Job& j) {
    // Hinged along the chamber's bottom edge: closed it stands over the chamber, open it lies
    // towards the viewer below the hinge. The picture is centred at (425, 307) design points
    // and the chamber spans (203, 273)-(583, 543), so the door's edges are fixed in it.
    cairo_t* cr = j.cr;
    // These fit a picture of 504 by 516. The chamber's left edge is 222 left of the centre, and
    // 252 - 222 = 30; its right edge is 158 to the right, giving 410 = 504 - 94; its bottom is 34
    // below the centre, and 258 + 34 = 292. Moving the door or chamber, or resizing the picture,
    // means working these out again.
    const double left = 30, right = j.w - 94, hinge = 292, top = 6;
    const Rgb window = P::rgb(150, 170, 190);
    if (j.has("open")) {
        // The edge nearer the viewer is 24 wider on either side, for perspective.
        const double low = hinge + 150, spread = 24;
        cairo_move_to(cr, left, hinge);
        cairo_line_to(cr, right, hinge);
        cairo_line_to(cr, right + spread, low);
        cairo_line_to(cr, left - spread, low);
        cairo_close_path(cr);
        paint(cr, darker(P::steel, 0.1), 6);
        // its inside faces up: the window seen from within, the handle underneath
        cairo_move_to(cr, left + 70, hinge + 30);
        cairo_line_to(cr, right - 70, hinge + 30);
        cairo_line_to(cr, right - 60, low - 30);
        cairo_line_to(cr, left + 60, low - 30);
        cairo_close_path(cr);
        paint(cr, darker(window, 0.15), 4, 0.8);
        return;
    }
    const bool half = j.has("half");
    // The hinge stays put and the free edge moves: closed, the door reaches from 6 to 292; half
    // open, it is only 150 high, from 142, and its top is 16 wider on each side because it leans
    // forward.
    const double edge = half ? hinge - 150 : top, spread = half ? 16 : 0;
    cairo_move_to(cr, left - spread, edge);
    cairo_line_to(cr, right + spread, edge);
    cairo_line_to(cr, right, hinge);
    cairo_line_to(cr, left, hinge);
    cairo_close_path(cr);
    paint(cr, P::steel, 7);
    // The window is glass: the chamber, the tin and the oven's glow show through it.
    const double span = hinge - edge, mid = (left + right) / 2, width = right - left;
    // Window and handle are parts of span, so they shorten with the half-open door. Closed, span
    // is 286: the window runs from about 63 to 269 and the handle from 26 to 49, clear of it.
    const double wx = mid - width * 0.35, wy = edge + span * 0.2, ww = width * 0.7, wh = span * 0.72;
    roundRect(cr, wx, wy, ww, wh, 20);
    // Clearing cuts a transparent hole in the steel just painted; a thin tint alone would leave
    // the steel showing. The operator must go back to OVER before the tint, or the later drawing
    // would erase too. The path is kept through both fills for the frame's stroke.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill_preserve(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    colour(cr, P::sky, 0.18);
    cairo_fill_preserve(cr);
    colour(cr, darker(P::steel, 0.3));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    cairo_save(cr);
    // The stroke used up the window's path, so it is built again for the clip, which keeps the
    // slanted shine inside the glass until the restore.
    roundRect(cr, wx, wy, ww, wh, 20);
    cairo_clip(cr);
    colour(cr, P::white, 0.35);
    for (int k = 0; k < 2; ++k) {
        const double x = wx + ww * (0.2 + 0.18 * k);
        cairo_move_to(cr, x, wy + wh);
        cairo_line_to(cr, x + wh * 0.5, wy);
        // The first streak is 14 wide and the second 8.
        cairo_line_to(cr, x + wh * 0.5 + 14 - 6 * k, wy);
        cairo_line_to(cr, x + 14 - 6 * k, wy + wh);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_restore(cr);
    roundRect(cr, mid - width * 0.22, edge + span * 0.07, width * 0.44, std::max(8.0, span * 0.08), 8);
    paint(cr, P::dark, 3);
}

// Built from the bottom up: base ellipse, plain side, then the icing over the side's top edge. The
// ellipses touch y and y + h, so the body fills its box apart from the outlines. For y 0 and h 100
// the side runs from 15 to 88, the two ellipse centres.
void cakeBody(cairo_t* cr, double x, double y, double w, double h, Rgb icing) {
    ellipse(cr, x + w / 2, y + h - h * 0.12, w / 2, h * 0.12);
    paint(cr, darker(P::sponge, 0.1), 5);
    cairo_rectangle(cr, x, y + h * 0.15, w, h * 0.73);
    paint(cr, P::sponge, 0);
    // Only the upright edges are stroked; an outlined rectangle would draw a straight line across
    // the round base.
    cairo_set_line_width(cr, 5);
    colour(cr, darker(P::sponge, 0.55));
    cairo_move_to(cr, x, y + h * 0.15);
    cairo_line_to(cr, x, y + h * 0.88);
    cairo_move_to(cr, x + w, y + h * 0.15);
    cairo_line_to(cr, x + w, y + h * 0.88);
    cairo_stroke(cr);
    ellipse(cr, x + w / 2, y + h * 0.15, w / 2, h * 0.15);
    paint(cr, icing, 5);
}

void cake(const Job& j) {
    cairo_t* cr = j.cr;
    double w = j.w, h = j.h;
    if (j.has("bottom")) {
        // body below the cut line (24 px above the centre)
        cakeBody(cr, w * 0.08, h / 2 - 24, w * 0.84, h / 2 + 10, P::sponge);
        return;
    }
    if (j.has("top")) {
        cairo_move_to(cr, w * 0.08, h / 2 - 24);
        // The curve does not reach its control points: for h 400 they lie at 20, but the dome
        // peaks at 59.
        cairo_curve_to(cr, w * 0.1, h * 0.05, w * 0.9, h * 0.05, w * 0.92, h / 2 - 24);
        cairo_close_path(cr);
        paint(cr, darker(P::sponge, 0.15), 5);
        return;
    }
    if (j.has("small")) {
        cakeBody(cr, w * 0.15, h * 0.35, w * 0.7, h * 0.6, P::pink);
        cairo_arc(cr, w * 0.4, h * 0.5, 8, 0, 2 * M_PI);
        // A straight line joins this eye to the first one. It encloses no area, so the plain fill
        // does not show it; painting with an outline would.
        cairo_arc(cr, w * 0.6, h * 0.5, 8, 0, 2 * M_PI);
        paint(cr, P::ink, 0);
        return;
    }
    // tiered birthday cake with an unlit candle (the scene's one flame is its glow sprite)
    cakeBody(cr, w * 0.08, h * 0.55, w * 0.84, h * 0.42, P::pink);
    cakeBody(cr, w * 0.22, h * 0.3, w * 0.56, h * 0.32, P::white);
    roundRect(cr, w * 0.47, h * 0.1, w * 0.06, h * 0.2, 4);
    paint(cr, P::blue, 3);
    cairo_set_line_width(cr, 3);
    colour(cr, P::ink);
    cairo_move_to(cr, w / 2, h * 0.1);
    cairo_line_to(cr, w / 2, h * 0.06);
    cairo_stroke(cr);
}

void cream(const Job& j) {
    cairo_t* cr = j.cr;
    bool flat = j.has("flat");
    for (int k = 0; k < (flat ? 1 : 3); ++k) {
        // Dollops are stacked from the widest up: centres at 0.75, 0.53 and 0.31 h, half widths
        // 0.45, 0.33 and 0.21 w. The flat form is one broad layer.
        ellipse(cr, j.w / 2, j.h * (flat ? 0.6 : 0.75 - 0.22 * k), j.w * (flat ? 0.46 : 0.45 - 0.12 * k),
                j.h * (flat ? 0.3 : 0.17));
        paint(cr, P::white, 4);
    }
}

void pipingbag(const Job& j) {
    cairo_t* cr = j.cr;
    // nozzle tip at (12 %, 85 % from the top)
    double tx = j.w * 0.12, ty = j.h * 0.85;
    cairo_move_to(cr, tx + 6, ty - 6);
    cairo_line_to(cr, j.w * 0.95, j.h * 0.2);
    cairo_curve_to(cr, j.w * 0.9, 0, j.w * 0.6, 0, j.w * 0.5, j.h * 0.1);
    cairo_close_path(cr);
    paint(cr, P::white, 6);
    // The nozzle is painted last, over the bag's narrow end, and its point lies exactly on the
    // tip. Its size is fixed in pixels, whatever the picture's size.
    cairo_move_to(cr, tx, ty);
    cairo_line_to(cr, tx + 34, ty - 10);
    cairo_line_to(cr, tx + 10, ty - 34);
    cairo_close_path(cr);
    paint(cr, P::steel, 4);
}

void strawberry(const Job& j) {
    cairo_t* cr = j.cr;
    cairo_move_to(cr, j.w / 2, j.h - 4);
    // Control points outside the picture only pull the sides out; the curve itself stays within
    // about 0.15 w to 0.85 w.
    cairo_curve_to(cr, -j.w * 0.1, j.h * 0.4, j.w * 0.2, j.h * 0.15, j.w / 2, j.h * 0.22);
    cairo_curve_to(cr, j.w * 0.8, j.h * 0.15, j.w * 1.1, j.h * 0.4, j.w / 2, j.h - 4);
    paint(cr, P::red, 3);
    star(cr, j.w / 2, j.h * 0.2, j.w * 0.3, j.w * 0.1, 5);
    paint(cr, P::green, 2);
}

void topping(const Job& j) {
    cairo_t* cr = j.cr;
    Rgb c = seriesColour(j.n);
    double cx = j.w / 2, cy = j.h / 2, r = std::min(j.w, j.h) / 2 - 4;
    if (j.has("sprinkle")) {
        for (int i = 0; i < 6; ++i) {
            cairo_save(cr);
            // The series number shifts the angles, so the strands look scattered, yet the same
            // number gives the same picture each time. Saving and restoring around each strand
            // keeps the turns from adding up.
            cairo_translate(cr, cx + r * 0.55 * std::cos(i + j.n), cy + r * 0.55 * std::sin(i * 2.1 + j.n));
            cairo_rotate(cr, i * 0.9 + j.n);
            roundRect(cr, -r * 0.3, -r * 0.09, r * 0.6, r * 0.18, r * 0.09);
            paint(cr, seriesColour(j.n + i), 0);
            cairo_restore(cr);
        }
    } else if (j.has("fruit")) {
        // The remainder picks the fruit: 3 gives a strawberry, 4 a round slice with spokes, 5 a
        // plain round fruit.
        if (j.n % 3 == 0) {
            Job s = j;
            strawberry(s);
            return;
        }
        cairo_arc(cr, cx, cy, r * 0.8, 0, 2 * M_PI);
        paint(cr, c, 3);
        if (j.n % 3 == 1) {
            for (int i = 0; i < 6; ++i) {
                // Six spokes, 60 degrees apart, stop at 0.7 r inside the 0.8 r disc, leaving a
                // rim; they are stroked together after the loop.
                cairo_move_to(cr, cx, cy);
                cairo_line_to(cr, cx + r * 0.7 * std::cos(i * M_PI / 3), cy + r * 0.7 * std::sin(i * M_PI / 3));
            }
            cairo_set_line_width(cr, 2);
            colour(cr, P::white);
            cairo_stroke(cr);
        }
    } else if (j.has("sweet")) {
        // Odd numbers give a star and even ones a heart.
        if (j.n % 2) star(cr, cx, cy, r, r * 0.5, 5);
        else heart(cr, cx, cy, r * 0.75);
        paint(cr, c, 3);
    } else {
        // The corners take four degrees of roundness in turn: n = 5 gives 0.15 r and n = 7 gives
        // 0.25 r.
        roundRect(cr, cx - r * 0.8, cy - r * 0.6, r * 1.6, r * 1.2, r * (0.1 + 0.05 * (j.n % 4)));
        paint(cr, j.n % 2 ? P::brown : darker(P::brown, 0.3), 3);
        ellipse(cr, cx, cy, r * 0.3, r * 0.2);
        paint(cr, c, 0);
    }
}

}  // namespace

// The routines are local to this file, so this table is the only way to reach them from outside; a
// new one needs its keyword here.
std::vector<Named> kitchenRoutines() {
    return {{"bowl", bowl},   {"fill", fill},         {"spoon", spoon},         {"flourbag", flourbag},
            {"milkjug", milkjug}, {"stream", stream}, {"egg", egg},             {"eggbox", eggbox},
            {"sugarbowl", sugarbowl}, {"jar", jar},   {"jarcap", jarcap},       {"knife", knife},
            {"butter", butter}, {"pan", pan},         {"tin", tin},             {"batter", batter},
            {"oven", oven},   {"door", door},         {"cake", cake},           {"cream", cream},
            {"pipingbag", pipingbag}, {"strawberry", strawberry},
            {"topping", topping}};
}

}  // namespace assetgen::kit
