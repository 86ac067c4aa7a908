// The cake after the shape is chosen. Each frosted picture is the whole cake of its shape,
// top and sides; the plain and the display cake are the one picture per scene that every
// shape is drawn over, so they stay inside what all three shapes cover: whichever shape the
// child chose, only that shape shows. The manifest says where the pictures meet (each
// "lies under" statement), and the sponge is fitted to exactly those statements.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/assetgen/pictures_kit.h"

namespace assetgen::kit {
namespace P = palette;
namespace {

// Every frosted picture is this size; the shape fills it, its side band the lowest part.
constexpr double kFrostedW = 500, kFrostedH = 360, kSide = 46;

enum class Shape { Round = 1, Heart = 2, Square = 3 };

// The top face of `shape` in a frosted picture, moved by (dx, dy) pixels.
void topFace(cairo_t* cr, Shape shape, double dx, double dy) {
    const double cx = kFrostedW / 2 + dx, cy = (kFrostedH - kSide) / 2 + 4 + dy;
    const double rx = kFrostedW / 2 - 10, ry = (kFrostedH - kSide) / 2 - 10;
    cairo_new_sub_path(cr);
    switch (shape) {
        case Shape::Round: ellipse(cr, cx, cy, rx, ry); break;
        case Shape::Square: roundRect(cr, cx - rx, cy - ry, 2 * rx, 2 * ry, ry * 0.35); break;
        case Shape::Heart: {
            // The point faces the viewer; the lobes reach the back corners.
            cairo_move_to(cr, cx, cy + ry);
            cairo_curve_to(cr, cx - rx * 0.9, cy + ry * 0.35, cx - rx * 1.05, cy - ry * 0.4, cx - rx * 0.8, cy - ry * 0.82);
            cairo_curve_to(cr, cx - rx * 0.55, cy - ry * 1.08, cx - rx * 0.1, cy - ry * 1.0, cx, cy - ry * 0.6);
            cairo_curve_to(cr, cx + rx * 0.1, cy - ry * 1.0, cx + rx * 0.55, cy - ry * 1.08, cx + rx * 0.8, cy - ry * 0.82);
            cairo_curve_to(cr, cx + rx * 1.05, cy - ry * 0.4, cx + rx * 0.9, cy + ry * 0.35, cx, cy + ry);
            cairo_close_path(cr);
            break;
        }
    }
}

// The whole cake's outline: the top face swept down over the side band.
void silhouette(cairo_t* cr, Shape shape, double dx, double dy) {
    for (double d = 0; d <= kSide; d += 2) topFace(cr, shape, dx, dy + d);
}

Shape shapeOf(const Job& j) {
    if (j.has("heart")) return Shape::Heart;
    if (j.has("square")) return Shape::Square;
    return Shape::Round;
}

// The cake of one shape in its frosting colour: the side band, darker, under the top.
void frosting(const Job& j) {
    cairo_t* cr = j.cr;
    const Shape shape = shapeOf(j);
    const Rgb c = P::frosting[std::clamp(j.n, 1, 15) - 1];
    for (double d = kSide; d > 0; d -= 2) {
        topFace(cr, shape, 0, d);
        colour(cr, darker(c, d == kSide ? 0.3 : 0.14));
        cairo_fill(cr);
    }
    topFace(cr, shape, 0, kSide);
    colour(cr, darker(c, 0.45));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    topFace(cr, shape, 0, 0);
    paint(cr, c, 5);
    ellipse(cr, j.w * 0.35, j.h * 0.3, j.w * 0.12, j.h * 0.05);
    paint(cr, P::white, 0, 0.5);
}

// The shapes this picture lies under, each moved into this picture's pixels.
struct Over {
    Shape shape;
    double dx, dy;
};

std::vector<Over> coveringShapes(const Job& j) {
    std::vector<Over> out;
    for (const Statement& s : j.entry ? j.entry->geometry : std::vector<Statement>{}) {
        int shape = 0, colourNo = 0;
        if (s.claim != Claim::LiesUnder || std::sscanf(s.other.c_str(), "p4_frosting_%d_%d", &shape, &colourNo) != 2 ||
            shape < 1 || shape > 3)
            continue;
        // A design point lands at (x - X + w/2, Y + h/2 - y) in a picture centred on (X, Y).
        out.push_back({Shape(shape), (s.otherAt.x - kFrostedW / 2) - (s.at.x - j.w / 2),
                       (s.at.y + j.h / 2) - (s.otherAt.y + kFrostedH / 2)});
    }
    return out;
}

// The unfrosted sponge: a round cake as large as fits inside every shape it lies under, so
// it never shows beside the one the child chose (it is baked round; frosting shapes it).
void sharedSponge(const Job& j) {
    cairo_t* cr = j.cr;
    const auto shapes = coveringShapes(j);
    double cx = j.w / 2, cy = j.h / 2;
    if (!shapes.empty()) {
        cx = cy = 0;
        for (const Over& o : shapes) cx += kFrostedW / 2 + o.dx, cy += (kFrostedH - kSide) / 2 + o.dy;
        cx /= double(shapes.size()), cy /= double(shapes.size());
    }
    auto inAll = [&](double x, double y) {
        bool in = x > 2 && y > 2 && x < j.w - 2 && y < j.h - 2;
        for (const Over& o : shapes) {
            if (!in) break;
            cairo_new_path(cr);
            silhouette(cr, o.shape, o.dx, o.dy);
            in = cairo_in_fill(cr, x, y);
        }
        cairo_new_path(cr);
        return in;
    };
    // Shrink a cylinder as wide as a frosted cake until its outline (with a 6 px margin) fits.
    double rx = kFrostedW / 2, ry = (kFrostedH - kSide) / 2, side = kSide;
    for (double k = 1; k > 0.2; k -= 0.02) {
        rx = (kFrostedW / 2 - 16) * k, ry = ((kFrostedH - kSide) / 2 - 16) * k, side = kSide * std::max(k, 0.6);
        bool fits = true;
        for (int a = 0; a < 72 && fits; ++a) {
            const double c = std::cos(a * M_PI / 36), s = std::sin(a * M_PI / 36);
            fits = inAll(cx + (rx + 6) * c, cy + (ry + 6) * s) && inAll(cx + (rx + 6) * c, cy + side + (ry + 6) * s);
        }
        if (fits) break;
    }
    ellipse(cr, cx, cy + side, rx, ry);
    cairo_rectangle(cr, cx - rx, cy, 2 * rx, side);
    colour(cr, P::sponge);
    cairo_fill(cr);
    ellipse(cr, cx, cy + side, rx, ry);
    colour(cr, darker(P::sponge, 0.45));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    ellipse(cr, cx, cy, rx, ry);
    paint(cr, lighter(P::sponge, 0.3), 4);
    // crumbs on the cut top
    for (int k = 0; k < 36; ++k) {
        const double a = k * 2.39996, r = std::sqrt((k + 0.5) / 36.0) * 0.85;
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + rx * r * std::cos(a), cy + ry * r * std::sin(a), 3, 0, 2 * M_PI);
    }
    colour(cr, darker(P::sponge, 0.15));
    cairo_fill(cr);
}

}  // namespace

std::vector<Named> cakeRoutines() { return {{"frosting", frosting}, {"shared", sharedSponge}}; }

}  // namespace assetgen::kit
