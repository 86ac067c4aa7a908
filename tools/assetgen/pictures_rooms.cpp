// Backgrounds: the kitchens, the party rooms with their wallpapers, the garden, the
// loading room. Each fills its picture; walls and floors run on past the portrait part.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/pictures_kit.h"

namespace assetgen::kit {
namespace P = palette;
namespace {

constexpr Rgb kLoadingWall = palette::rgb(88, 52, 132);

void bunting(cairo_t* cr, double x0, double w, double x1, double y, int flags) {
    cairo_set_line_width(cr, 3);
    colour(cr, P::ink);
    cairo_move_to(cr, 0, y);
    cairo_curve_to(cr, w / 3, y + 40, 2 * w / 3, y + 40, w, y);
    cairo_stroke(cr);
    // On wider walls the string runs on to the edges, tied off level.
    if (x0 < 0 || x1 > w) {
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, 0, y);
        cairo_move_to(cr, w, y);
        cairo_line_to(cr, x1, y);
        cairo_stroke(cr);
    }
    for (int i = 0; i < flags; ++i) {
        double x = (i + 0.5) * w / flags, yy = y + 30 * std::sin(M_PI * (i + 0.5) / flags);
        cairo_move_to(cr, x - 22, yy);
        cairo_line_to(cr, x + 22, yy);
        cairo_line_to(cr, x, yy + 46);
        cairo_close_path(cr);
        paint(cr, seriesColour(i), 2);
    }
}

// A party room is known by its wallpaper, never by a caption: stripes, dots, or a frieze.
// The first place at or left of x0 of a pattern that repeats every `step` from `start`.
double patternStart(double start, double step, double x0) { return start - step * std::ceil((start - x0) / step); }

void wallpaper(cairo_t* cr, double x0, double w, double wallH, int room, Rgb wall) {
    const Rgb ink = darker(wall, 0.18);
    if (room == 1) {
        colour(cr, P::white, 0.45);
        for (double x = patternStart(24, 96, x0); x < w; x += 96) cairo_rectangle(cr, x, 0, 36, wallH);
        cairo_fill(cr);
        colour(cr, ink, 0.5);
        for (double x = patternStart(18, 96, x0); x < w; x += 96) {
            cairo_rectangle(cr, x, 0, 3, wallH);
            cairo_rectangle(cr, x + 45, 0, 3, wallH);
        }
        cairo_fill(cr);
    } else if (room == 2) {
        for (int row = 0; 40.0 + row * 70 < wallH; ++row)
            for (double x = patternStart((row % 2) ? 35 : 70, 70, x0 - 11); x < w; x += 70) {
                cairo_arc(cr, x, 40 + row * 70, 11, 0, 2 * M_PI);
                colour(cr, row % 2 ? P::white : ink, row % 2 ? 0.7 : 0.45);
                cairo_fill(cr);
            }
    } else {
        // a diamond trellis above a frieze of hearts at rail height
        colour(cr, ink, 0.3);
        cairo_set_line_width(cr, 3);
        for (double x = patternStart(-wallH, 80, x0 - wallH); x < w + wallH; x += 80) {
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x + wallH, wallH);
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x - wallH, wallH);
        }
        cairo_stroke(cr);
        const double y = wallH * 0.8;
        cairo_rectangle(cr, x0, y, w - x0, 56);
        paint(cr, P::cream, 0);
        colour(cr, darker(wall, 0.3));
        cairo_rectangle(cr, x0, y - 4, w - x0, 6);
        cairo_rectangle(cr, x0, y + 54, w - x0, 6);
        cairo_fill(cr);
        for (int k = int(std::floor((x0 - 24) / 64)); 24 + k * 64 < w; ++k) {
            heart(cr, 32 + k * 64, y + 26, 16);
            paint(cr, seriesColour(k % 2 ? 0 : 7), 2);
        }
    }
}

void window(cairo_t* cr, double x, double y, double w, double h, Rgb sky = P::sky) {
    roundRect(cr, x, y, w, h, 14);
    paintGradient(cr, y, y + h, sky, lighter(sky, 0.6), 8);
    colour(cr, P::white);
    cairo_set_line_width(cr, 8);
    cairo_move_to(cr, x + w / 2, y);
    cairo_line_to(cr, x + w / 2, y + h);
    cairo_move_to(cr, x, y + h / 2);
    cairo_line_to(cr, x + w, y + h / 2);
    cairo_stroke(cr);
}

void background(const Job& j) {
    cairo_t* cr = j.cr;
    // Furniture is laid out on w; walls, floors and their patterns run over x0 to x1.
    const double w = j.w, h = j.h, x0 = j.x0, x1 = j.x1;
    bool garden = j.has("garden") || j.has("splash");
    bool kitchen = j.has("kitchen");
    Rgb wall = kitchen ? P::rooms[3] : P::rooms[(j.n + 2) % 3];
    // The loading label is white: its wall is a deep evening plum so the label reads.
    if (j.has("loading")) wall = kLoadingWall;
    if (garden) {
        cairo_rectangle(cr, x0, 0, x1 - x0, h);
        paintGradient(cr, 0, h * 0.7, P::sky, lighter(P::sky, 0.7), 0);
        colour(cr, P::yellow);
        cairo_arc(cr, w * 0.82, h * 0.12, w * 0.08, 0, 2 * M_PI);
        cairo_fill(cr);
        for (int i = 0; i < 3; ++i) {
            colour(cr, P::white, 0.9);
            double cx = w * (0.2 + 0.3 * i), cy = h * (0.1 + 0.06 * (i % 2));
            ellipse(cr, cx, cy, 60, 26);
            ellipse(cr, cx + 40, cy - 14, 40, 24);
            cairo_fill(cr);
        }
        cairo_move_to(cr, x0, h * 0.62);
        cairo_line_to(cr, 0, h * 0.62);
        cairo_curve_to(cr, w * 0.3, h * 0.57, w * 0.7, h * 0.66, w, h * 0.6);
        cairo_line_to(cr, x1, h * 0.6);
        cairo_line_to(cr, x1, h);
        cairo_line_to(cr, x0, h);
        cairo_close_path(cr);
        paintGradient(cr, h * 0.6, h, P::grass, darker(P::grass, 0.2), 0);
    } else {
        cairo_rectangle(cr, x0, 0, x1 - x0, h * 0.68);
        paintGradient(cr, 0, h * 0.68, lighter(wall, 0.3), wall, 0);
        if (j.has("room")) wallpaper(cr, x0, x1, h * 0.68, j.n, wall);
        cairo_rectangle(cr, x0, h * 0.68, x1 - x0, h * 0.32);
        if (j.has("loading")) paintGradient(cr, h * 0.68, h, darker(kLoadingWall, 0.3), darker(kLoadingWall, 0.6), 0);
        else paintGradient(cr, h * 0.68, h, kitchen ? P::wood : lighter(P::brown, 0.3), darker(P::wood, 0.15), 0);
        if (kitchen) {
            colour(cr, P::white, 0.35);
            cairo_set_line_width(cr, 2);
            for (double y = 40; y < h * 0.68; y += 64) {
                cairo_move_to(cr, x0, y);
                cairo_line_to(cr, x1, y);
            }
            for (double x = patternStart(0, 64, x0); x < x1; x += 64) {
                cairo_move_to(cr, x, 0);
                cairo_line_to(cr, x, h * 0.68);
            }
            cairo_stroke(cr);
            // The oven stands 640 tall on frames that do not squeeze it: its window sits high
            // and wide above it rather than behind it.
            if (j.has("oven")) window(cr, w * 0.3, h * 0.025, w * 0.44, h * 0.145);
            else window(cr, w * 0.58, h * 0.08, w * 0.3, h * 0.2);
        } else {
            // The question's board hangs high on the ready screen: its windows sit below it.
            const double top = j.has("ready") ? h * 0.43 : h * 0.16;
            const Rgb sky = j.has("loading") ? mix(P::sky, P::dark, 0.55) : P::sky;  // dusk outside
            window(cr, w * 0.1, top, w * 0.22, h * 0.2, sky);
            window(cr, w * 0.68, top, w * 0.22, h * 0.2, sky);
            bunting(cr, x0, w, x1, h * 0.05, 9);
        }
    }
    if (j.has("splash")) {
        // A birthday cake on the lawn, inside the part every window shows.
        const double cx = w / 2, base = h * 0.8;
        roundRect(cr, cx - 170, base - 130, 340, 130, 24);
        paint(cr, P::pink, 6);
        roundRect(cr, cx - 115, base - 235, 230, 110, 22);
        paint(cr, P::cream, 6);
        for (int i = 0; i < 3; ++i) {
            const double x = cx - 60 + 60 * i;
            roundRect(cr, x - 9, base - 300, 18, 66, 5);
            paint(cr, seriesColour(i + 4), 3);
            ellipse(cr, x, base - 316, 10, 16);
            paint(cr, P::orange, 0);
        }
        for (int i = 0; i < 5; ++i) {
            cairo_arc(cr, cx - 120 + 60 * i, base - 70, 14, 0, 2 * M_PI);
            paint(cr, P::red, 3);
        }
        text(cr, "Cake Party", w / 2, h * 0.3, std::min(w, h) * 0.13, P::pink, std::min(w, h) * 0.72);
    }
    if (j.has("ready")) {
        // The question's board stands where the manifest says its text must fit.
        Box b{w * 0.06, h * 0.18, w * 0.94, h * 0.38};
        for (const Statement& s : j.entry ? j.entry->geometry : std::vector<Statement>{})
            if (s.claim == Claim::TextFits && !s.insideDrawing) {
                b = s.box;
                break;
            }
        roundRect(cr, b.x0, h - b.y1, b.x1 - b.x0, b.y1 - b.y0, 30);
        paint(cr, P::cream, 10);
    }
}

}  // namespace

std::vector<Named> backgroundRoutines() { return {{"background", background}}; }

}  // namespace assetgen::kit
