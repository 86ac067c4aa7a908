// Furniture, panels, buttons, labels and the oven's controls.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/pictures_kit.h"

namespace assetgen::kit {
namespace P = palette;
namespace {

// The popup board: deep enough that white text on it reads well.
constexpr Rgb kBerry = palette::rgb(118, 42, 104);

void shade(const Job& j) {
    cairo_rectangle(j.cr, 0, 0, j.w, j.h);
    colour(j.cr, P::dark, 0.55);
    cairo_fill(j.cr);
}

// Draws one of three lights: the lit oven chamber, a flickering candle glow, or the darkened room.
// The oven is tested first, so it wins if both words are present.
void glow(const Job& j) {
    cairo_t* cr = j.cr;
    if (j.has("oven")) {
        // The whole chamber lit: a warm fill, brightest in the middle, with the glowing
        // elements along its floor and ceiling (seen through the door's glass round the tin).
        roundRect(cr, 4, 4, j.w - 8, j.h - 8, 24);
        // The gradient reaches 60% of the width from the centre. Beyond that the last stop's
        // colour carries on, so the corners stay lit at 0.8 opacity.
        cairo_pattern_t* p = cairo_pattern_create_radial(j.w / 2, j.h / 2, 0, j.w / 2, j.h / 2, j.w * 0.6);
        cairo_pattern_add_color_stop_rgba(p, 0, 1.0, 0.85, 0.35, 0.95);
        cairo_pattern_add_color_stop_rgba(p, 1, P::orange.r, P::orange.g * 0.8, P::orange.b, 0.8);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        // The context holds its own reference to the pattern, so this gives up only the one made
        // here.
        cairo_pattern_destroy(p);
        cairo_set_line_width(cr, 8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        colour(cr, P::rgb(255, 90, 40));
        for (double y : {j.h * 0.1, j.h * 0.9}) {
            cairo_move_to(cr, j.w * 0.1, y);
            // Nine points run from 10% to 90% of the width, and after the first they alternate 8
            // above and 8 below the line, which makes the zigzag of a heating element.
            for (int k = 1; k <= 8; ++k) cairo_line_to(cr, j.w * (0.1 + 0.1 * k), y + (k % 2 ? -8 : 8));
        }
        cairo_stroke(cr);
        return;
    }
    if (j.has("flicker")) {
        // The frame number sets the size of the glow and of the flame in it: frame 0 gives 0.7 and
        // frame 2 gives 0.94.
        double k = j.has("flicker") ? 0.7 + 0.12 * j.n : 1.0;
        Rgb c = j.has("oven") ? P::orange : P::yellow;
        cairo_pattern_t* p = cairo_pattern_create_radial(j.w / 2, j.h * 0.55, 0, j.w / 2, j.h * 0.55, j.w / 2 * k);
        cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.95);
        cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
        cairo_set_source(cr, p);
        // Paints the whole surface, yet nothing shows outside the glow, since the outer stop is
        // fully transparent and carries on outwards.
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        if (j.has("flicker")) {
            ellipse(cr, j.w / 2, j.h * 0.55, j.w * 0.12 * k, j.h * 0.28 * k);
            paint(cr, P::orange, 0);
        }
        return;
    }
    // Lights out: a dark shade over the room, lit warm where the cake's candles stand on the
    // party table (picture row 737 lies there both at 1 x 1.3 on tall frames and at 1 x 1).
    const double cx = j.w / 2, cy = j.h * 0.72;
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, j.w * 0.62);
    cairo_matrix_t m;  // maps the picture to the pattern: a halo wider than it is high
    cairo_matrix_init_scale(&m, 1.0, 1 / 0.75);
    // The shift is applied to a point before the scale, so the halo's centre lands on 0, 0 and
    // only distances from it are stretched. A point 75 below the centre counts as 100, which makes
    // the halo three quarters as high as it is wide.
    cairo_matrix_translate(&m, -cx, -cy);
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_add_color_stop_rgba(p, 0.0, 1.0, 0.50, 0.08, 0.30);
    cairo_pattern_add_color_stop_rgba(p, 0.3, 0.78, 0.32, 0.05, 0.46);
    cairo_pattern_add_color_stop_rgba(p, 0.62, 0.12, 0.05, 0.14, 0.80);
    cairo_pattern_add_color_stop_rgba(p, 1.0, 0.03, 0.02, 0.10, 0.92);
    // The shade is thinnest at the centre and 0.92 opaque at the rim; padding keeps that darkest
    // value out to the corners.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

void roundfade(const Job& j) {
    // Filled everywhere but a small hole: at 1x the window is nearly closed, at 17x the hole covers it.
    cairo_t* cr = j.cr;
    // At 17x this radius is just over two picture widths, which is how the hole comes to cover the
    // window.
    double hole = j.w * 0.12;
    cairo_rectangle(cr, j.x0, 0, j.x1 - j.x0, j.h);
    // Starts the circle afresh; without it a line would be drawn from the rectangle's corner to
    // the start of the arc.
    cairo_new_sub_path(cr);
    // The circle runs against the direction of the rectangle. Under cairo's default winding rule
    // the two cancel inside it, and that leaves the hole. An ordinary cairo_arc would fill it in.
    cairo_arc_negative(cr, j.w / 2, j.h / 2, hole, 2 * M_PI, 0);
    colour(cr, P::dark);
    cairo_fill(cr);
    cairo_set_line_width(cr, 8);
    colour(cr, P::white);
    // The line is 8 wide and centred 4 outside the hole, so the white ring touches the hole's edge
    // without narrowing it.
    cairo_arc(cr, j.w / 2, j.h / 2, hole + 4, 0, 2 * M_PI);
    cairo_stroke(cr);
}

// Draws a white symbol centred on cx, cy, with all its measures taken from s. A name it does not
// know draws nothing. The colour, line width, cap and join it sets stay in force afterwards, as
// nothing is saved or restored here.
void icon(cairo_t* cr, const std::string& what, double cx, double cy, double s) {
    colour(cr, P::white);
    cairo_set_line_width(cr, s * 0.14);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (what == "home") {
        cairo_move_to(cr, cx - s * 0.55, cy);
        cairo_line_to(cr, cx, cy - s * 0.5);
        cairo_line_to(cr, cx + s * 0.55, cy);
        cairo_stroke(cr);
        cairo_rectangle(cr, cx - s * 0.35, cy - s * 0.05, s * 0.7, s * 0.5);
        cairo_fill(cr);
    } else if (what == "reset") {
        // With y downwards the angles run clockwise, from 54 degrees above the right-hand side
        // round to the top. The gap of 36 degrees at the upper right is where the arrowhead goes.
        cairo_arc(cr, cx, cy, s * 0.4, -M_PI * 0.3, M_PI * 1.5);
        cairo_stroke(cr);
        cairo_move_to(cr, cx + s * 0.05, cy - s * 0.62);
        cairo_line_to(cr, cx + s * 0.3, cy - s * 0.4);
        cairo_line_to(cr, cx + s * 0.02, cy - s * 0.2);
        cairo_stroke(cr);
    } else if (what == "next") {
        cairo_move_to(cr, cx - s * 0.45, cy);
        cairo_line_to(cr, cx + s * 0.4, cy);
        cairo_move_to(cr, cx + s * 0.05, cy - s * 0.35);
        cairo_line_to(cr, cx + s * 0.42, cy);
        cairo_line_to(cr, cx + s * 0.05, cy + s * 0.35);
        cairo_stroke(cr);
    } else if (what == "play") {
        cairo_move_to(cr, cx - s * 0.3, cy - s * 0.45);
        cairo_line_to(cr, cx + s * 0.45, cy);
        cairo_line_to(cr, cx - s * 0.3, cy + s * 0.45);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (what == "share") {
        double p[3][2] = {{cx + s * 0.35, cy - s * 0.35}, {cx - s * 0.35, cy}, {cx + s * 0.35, cy + s * 0.35}};
        cairo_move_to(cr, p[0][0], p[0][1]);
        cairo_line_to(cr, p[1][0], p[1][1]);
        cairo_line_to(cr, p[2][0], p[2][1]);
        cairo_stroke(cr);
        // The dots come after the lines so that they cover the joints and ends.
        for (auto& q : p) {
            cairo_arc(cr, q[0], q[1], s * 0.16, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    } else if (what == "music") {
        cairo_move_to(cr, cx - s * 0.15, cy + s * 0.35);
        cairo_line_to(cr, cx - s * 0.15, cy - s * 0.45);
        cairo_line_to(cr, cx + s * 0.35, cy - s * 0.3);
        cairo_stroke(cr);
        ellipse(cr, cx - s * 0.3, cy + s * 0.35, s * 0.18, s * 0.14);
        cairo_fill(cr);
    } else if (what == "speaker" || what == "speakeroff") {
        cairo_move_to(cr, cx - s * 0.5, cy - s * 0.15);
        cairo_line_to(cr, cx - s * 0.25, cy - s * 0.15);
        cairo_line_to(cr, cx + s * 0.05, cy - s * 0.45);
        cairo_line_to(cr, cx + s * 0.05, cy + s * 0.45);
        cairo_line_to(cr, cx - s * 0.25, cy + s * 0.15);
        cairo_line_to(cr, cx - s * 0.5, cy + s * 0.15);
        cairo_close_path(cr);
        cairo_fill(cr);
        if (what == "speaker") {
            cairo_arc(cr, cx + s * 0.05, cy, s * 0.3, -0.8, 0.8);
            cairo_stroke(cr);
            // The outer wave has its own stroke because cairo_arc would otherwise join it to the
            // end of the inner one with a straight line.
            cairo_arc(cr, cx + s * 0.05, cy, s * 0.5, -0.8, 0.8);
            cairo_stroke(cr);
        } else {
            colour(cr, P::red);
            cairo_move_to(cr, cx + s * 0.2, cy - s * 0.3);
            cairo_line_to(cr, cx + s * 0.55, cy + s * 0.3);
            cairo_move_to(cr, cx + s * 0.55, cy - s * 0.3);
            cairo_line_to(cr, cx + s * 0.2, cy + s * 0.3);
            cairo_stroke(cr);
        }
    } else if (what == "camera") {
        roundRect(cr, cx - s * 0.5, cy - s * 0.3, s, s * 0.65, s * 0.12);
        cairo_fill(cr);
        cairo_rectangle(cr, cx - s * 0.2, cy - s * 0.42, s * 0.4, s * 0.15);
        cairo_fill(cr);
        colour(cr, P::blue);
        cairo_arc(cr, cx, cy + s * 0.03, s * 0.2, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (what == "room") {
        roundRect(cr, cx - s * 0.3, cy - s * 0.5, s * 0.6, s, s * 0.1);
        cairo_stroke(cr);
        cairo_arc(cr, cx + s * 0.14, cy + s * 0.05, s * 0.07, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// The second word picks both the colour and the shape. The words ok, eatagain and play have shapes
// of their own and return early; the rest share the round button at the end, with the symbol from
// icon(). A new symbol therefore needs a branch in icon(), and a place in the colour chain unless
// yellow will do.
void button(const Job& j) {
    cairo_t* cr = j.cr;
    // A job with no second word is treated as ok.
    std::string what = j.words.size() > 1 ? j.words[1] : "ok";
    Rgb c = what == "home" ? P::orange : what == "reset" ? P::purple : what == "next" || what == "play" ? P::green
          : what == "share" ? P::blue : what == "camera" ? P::teal : what == "music" ? P::pink
          : what == "speaker" || what == "speakeroff" ? P::yellow : what == "room" ? P::red : P::yellow;
    double m = 4;
    if (what == "ok") {
        // The caption sits 35 up from the bottom edge: the face is centred there, as tall as
        // that allows, so a caption's tall letters stay on it.
        const double face = 2 * (35 - 3);
        // The face is 64 high and runs from 67 to 3 above the bottom edge, so the picture must be
        // at least that tall.
        roundRect(cr, 3, j.h - 35 - face / 2, j.w - 6, face, face * 0.45);
        paintGradient(cr, j.h - 35 - face / 2, j.h - m, lighter(c, 0.3), c, 5);
        return;
    }
    if (what == "eatagain") {
        roundRect(cr, m, m, j.w - 2 * m, j.h - 2 * m, j.h * 0.4);
        paintGradient(cr, m, j.h - m, lighter(c, 0.3), c, 5);
        if (what == "eatagain") text(cr, "Eat again!", j.w / 2, j.h / 2, j.h * 0.32, P::red, j.w * 0.85);
        return;
    }
    double cx = j.w / 2, cy = j.h / 2, r = std::min(j.w, j.h) / 2 - m;
    if (what == "play") {
        if (j.has("candle")) {
            // A candle on the cake, under the scene's glow (21 above the button's old top edge,
            // 7 right of its centre); the cake itself fills the lower 240 pixels.
            const double wick = 31, x = j.w / 2 + 7;
            // The candle is drawn first, while coordinates still count from the picture's top, and
            // its body covers rows 35 to 97. The cake is painted afterwards and hides the foot
            // wherever they overlap.
            roundRect(cr, x - 8, wick + 4, 16, 62, 4);
            paint(cr, P::blue, 3);
            cairo_set_line_width(cr, 3);
            colour(cr, P::ink);
            cairo_move_to(cr, x, wick + 4);
            cairo_line_to(cr, x, wick);
            cairo_stroke(cr);
            // From here on row 0 is the top of the lower 240 rows, so the cake is drawn as if it
            // had a picture of its own, with its centre at 120. The shift is not undone in this
            // routine, so anything added after it moves too.
            cairo_translate(cr, 0, j.h - 240);
            cy = 120;
            r = std::min(j.w, 240.0) / 2 - m;
        }
        const double h = j.has("candle") ? 240 : j.h;
        // The darker ellipse shows below the lighter one as the side of the cake. At a height of
        // 240 it reaches row 236 and the upper one row 216, so 20 rows are left visible at the
        // front.
        ellipse(cr, cx, cy + 8, j.w / 2 - m, h / 2 - m - 8);
        paint(cr, darker(P::pink, 0.2), 5);
        ellipse(cr, cx, cy - 4, j.w / 2 - m - 8, h / 2 - m - 16);
        paintGradient(cr, 0, h, lighter(P::pink, 0.4), P::pink, 4);
        cairo_arc(cr, cx, cy, r * 0.55, 0, 2 * M_PI);
        paint(cr, P::green, 5);
        icon(cr, "play", cx + r * 0.05, cy, r * 0.55);
        return;
    }
    // This disc sits lower than the face painted over it and ends 5 rows further down, which
    // leaves a dark crescent as the button's thickness.
    ellipse(cr, cx, cy + 3, r, r - 2);
    paint(cr, darker(c, 0.35), 0);
    cairo_arc(cr, cx, cy - 2, r - 2, 0, 2 * M_PI);
    paintGradient(cr, cy - r, cy + r, lighter(c, 0.35), c, 4);
    // The gloss goes on before the symbol, so it never dulls it.
    ellipse(cr, cx - r * 0.3, cy - r * 0.5, r * 0.35, r * 0.18);
    colour(cr, P::white, 0.4);
    cairo_fill(cr);
    icon(cr, what, cx, cy - 2, r * 0.9);
}

void board(const Job& j) {
    // A dark board carries white text; the light one dark text.
    const bool dark = j.has("dark");
    double m = 8;
    roundRect(j.cr, m, m, j.w - 2 * m, j.h - 2 * m, 36);
    paint(j.cr, dark ? kBerry : P::cream, 10);
    // The inner line runs 30 in from the picture's edge on every side, so the board has to be more
    // than 60 wide and high.
    roundRect(j.cr, m + 22, m + 22, j.w - 2 * m - 44, j.h - 2 * m - 44, 24);
    cairo_set_line_width(j.cr, dark ? 6 : 4);
    colour(j.cr, dark ? lighter(P::pink, 0.3) : P::pink, 0.7);
    cairo_stroke(j.cr);
}

void title(const Job& j) {
    // With the word board only the empty sign is drawn and the caption is ignored; the return
    // keeps the lettering further down from being painted on it.
    if (j.has("board")) {
        // A sign hanging on two ropes; the title sits on the board in its lower part.
        const double top = j.h * 0.27, bottom = j.h - 6;
        cairo_set_line_width(j.cr, 6);
        colour(j.cr, darker(P::wood, 0.3));
        for (int i = 0; i < 2; ++i) {
            // The ropes go from 40 either side of the middle out to 60 from each edge, so to 60
            // and 440 in a picture 500 wide. They end 10 rows below the board's top, and the board
            // painted next hides those ends. The studs further down use the same two positions.
            cairo_move_to(j.cr, j.w / 2 + (i ? 40 : -40), 8);
            cairo_line_to(j.cr, 60 + i * (j.w - 120), top + 10);
        }
        cairo_stroke(j.cr);
        cairo_arc(j.cr, j.w / 2, 10, 8, 0, 2 * M_PI);
        paint(j.cr, P::steel, 3);
        roundRect(j.cr, 10, top, j.w - 20, bottom - top, 40);
        paintGradient(j.cr, top, bottom, lighter(P::wood, 0.2), P::wood, 8);
        for (int i = 0; i < 2; ++i) {
            cairo_arc(j.cr, 60 + i * (j.w - 120), top + 22, 9, 0, 2 * M_PI);
            paint(j.cr, P::steel, 3);
        }
        return;
    }
    // Without a caption the game's own title is used.
    text(j.cr, j.caption.empty() ? "Cake Party" : j.caption, j.w / 2, j.h / 2, j.h * 0.55, P::pink, j.w * 0.95);
}

void label(const Job& j) {
    // Corner and lettering sizes follow the height, so a longer label only gets wider: at 100 high
    // the corner is 40, nearly half of the 88 rows the plate takes.
    roundRect(j.cr, 6, 6, j.w - 12, j.h - 12, j.h * 0.4);
    paint(j.cr, P::cream, 5);
    text(j.cr, j.caption, j.w / 2, j.h / 2, j.h * 0.42, P::brown, j.w * 0.9, false);
}

void sparkle(const Job& j) {
    for (int i = 0; i < 4; ++i) {
        // Alternate stars sit at 35% and 65% of the height. With points 30% long they reach from
        // 5% to 95% and stay inside the picture.
        double x = j.w * (0.15 + 0.23 * i), y = j.h * (0.35 + 0.3 * (i % 2));
        star(j.cr, x, y, j.h * 0.3, j.h * 0.1, 4);
        paint(j.cr, i % 2 ? P::yellow : P::white, 0);
    }
}

void hand(const Job& j) {
    cairo_t* cr = j.cr;
    cairo_save(cr);
    cairo_translate(cr, 0, 0);
    // finger from the top-left corner, palm below right
    roundRect(cr, 4, 2, j.w * 0.22, j.h * 0.55, j.w * 0.11);
    paint(cr, P::rgb(255, 214, 180), 4);
    roundRect(cr, j.w * 0.08, j.h * 0.38, j.w * 0.8, j.h * 0.55, j.w * 0.25);
    paint(cr, P::rgb(255, 214, 180), 4);
    cairo_restore(cr);
}

}  // namespace



// Stands outside the unnamed namespace, so other source files can call it, and it is not in the
// list that sceneRoutines() returns. The number picks the colour and is written on the shape only
// when it is above zero.
void blob(const Job& j) {
    double m = 4;
    roundRect(j.cr, m, m, j.w - 2 * m, j.h - 2 * m, std::min(j.w, j.h) * 0.35);
    paint(j.cr, seriesColour(j.n), 4);
    if (j.n > 0) text(j.cr, std::to_string(j.n), j.w / 2, j.h / 2, std::min(j.w, j.h) * 0.45, P::white, j.w * 0.8);
}

namespace {

void dot(const Job& j) {
    cairo_pattern_t* p = cairo_pattern_create_radial(j.w / 2, j.h / 2, 0, j.w / 2, j.h / 2, j.w / 2);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
    // Solid out to 70% of the radius, then fading to nothing at the rim. Every stop is white and
    // only the opacity changes, so the soft edge does not darken.
    cairo_pattern_add_color_stop_rgba(p, 0.7, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(j.cr, p);
    cairo_arc(j.cr, j.w / 2, j.h / 2, j.w / 2, 0, 2 * M_PI);
    cairo_fill(j.cr);
    cairo_pattern_destroy(p);
}

void marker(const Job& j) {
    ellipse(j.cr, j.w / 2, j.h / 2, j.w / 2 - 3, j.h / 2 - 3);
    paint(j.cr, P::yellow, 3, 0.85);
}

void panel(const Job& j) {
    double m = 6;
    // The corner follows the shorter side, so a long panel and a tall one get the same rounding
    // for the same thickness.
    roundRect(j.cr, m, m, j.w - 2 * m, j.h - 2 * m, std::min(j.w, j.h) * 0.3);
    paintGradient(j.cr, 0, j.h, lighter(P::pink, 0.55), lighter(P::pink, 0.2), 6);
}

void arrow(const Job& j) {
    cairo_t* cr = j.cr;
    double m = 6;
    bool hint = j.has("hint");
    // points right; the hint arrow points left with its tail at the right edge
    if (hint) {
        // Together these two calls turn x into the width minus x, so the one outline below serves
        // both directions. In a picture 100 wide the tip moves from 94 to 6. They must come before
        // the path, because cairo fixes points as they are added.
        cairo_translate(cr, j.w, 0);
        cairo_scale(cr, -1, 1);
    }
    // The shaft takes the middle 40% of the height and the head starts at half the width.
    cairo_move_to(cr, m, j.h * 0.3);
    cairo_line_to(cr, j.w * 0.5, j.h * 0.3);
    cairo_line_to(cr, j.w * 0.5, m);
    cairo_line_to(cr, j.w - m, j.h / 2);
    cairo_line_to(cr, j.w * 0.5, j.h - m);
    cairo_line_to(cr, j.w * 0.5, j.h * 0.7);
    cairo_line_to(cr, m, j.h * 0.7);
    cairo_close_path(cr);
    paint(cr, hint ? P::yellow : P::orange, 5);
}

void swatch(const Job& j) {
    // Numbers count from 1 and the table from 0. Anything below 1 takes the first colour and
    // anything above 15 the last, so the index stays within 0 to 14.
    Rgb c = P::frosting[std::clamp(j.n, 1, 15) - 1];
    cairo_arc(j.cr, j.w / 2, j.h / 2, j.w / 2 - 5, 0, 2 * M_PI);
    paint(j.cr, P::white, 5);
    // a swirl of cream in the colour
    for (int k = 0; k < 3; ++k) {
        // The layers go from the bottom up, at 65%, 51% and 37% of the height, each narrower than
        // the last and painted over the one beneath.
        ellipse(j.cr, j.w / 2, j.h * (0.65 - 0.14 * k), j.w * (0.32 - 0.07 * k), j.h * 0.12);
        paint(j.cr, c, 3);
    }
}

void face(const Job& j) {
    cairo_t* cr = j.cr;
    Rgb c = j.has("green") ? P::green : j.has("red") ? P::red : P::yellow;
    double cx = j.w / 2, cy = j.h / 2, r = j.w / 2 - 4;
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    paint(cr, c, 4);
    colour(cr, P::ink);
    cairo_arc(cr, cx - r * 0.35, cy - r * 0.2, r * 0.12, 0, 2 * M_PI);
    // Both eyes are in one path, so a line joins them. It runs along a single row and back again,
    // encloses no area, and so does not show in the fill.
    cairo_arc(cr, cx + r * 0.35, cy - r * 0.2, r * 0.12, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_line_width(cr, r * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // With y downwards, the angles below zero are the upper half of a circle. The sad mouth is
    // therefore an arch over a centre low on the face, and the happy one is the lower part of a
    // circle centred near the middle. Half a radian is left off at each end of both.
    if (j.has("red")) cairo_arc_negative(cr, cx, cy + r * 0.6, r * 0.4, -0.5, -M_PI + 0.5);
    else if (j.has("green")) cairo_arc(cr, cx, cy + r * 0.05, r * 0.45, 0.5, M_PI - 0.5);
    else {
        cairo_move_to(cr, cx - r * 0.3, cy + r * 0.4);
        cairo_line_to(cr, cx + r * 0.3, cy + r * 0.4);
    }
    cairo_stroke(cr);
}

void switchKnob(const Job& j) {
    cairo_t* cr = j.cr;
    bool on = j.has("on");
    double cx = j.w / 2, cy = j.h / 2, r = j.w / 2 - 6;
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    paint(cr, on ? P::green : P::steel, 5);
    cairo_arc(cr, cx, cy, r * 0.6, 0, 2 * M_PI);
    paint(cr, P::white, 4);
    // Measured clockwise from the right, so on points down to the right and off points up to the
    // left, exactly opposite.
    double a = on ? 0.25 * M_PI : -0.75 * M_PI;
    cairo_set_line_width(cr, 10);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    colour(cr, on ? P::red : P::ink);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + r * 0.55 * std::cos(a), cy + r * 0.55 * std::sin(a));
    cairo_stroke(cr);
    text(cr, on ? "ON" : "OFF", cx, cy + r * 0.8, r * 0.32, on ? P::green : P::ink, j.w, true);
}

// Where design y lands in a picture's pixel rows (top-down), by the manifest's placement.
double rowOf(const Job& j, const Placement& at, double y) {
    // The inverse of the placement: the distance from the anchor is divided by the scale to get
    // picture pixels, then counted from the bottom and turned into a row from the top. With height
    // 200, anchor 0.5, scale 2 and the picture at 100, design y 140 is 120 up, so row 80. The
    // scale must not be zero.
    return j.h - ((y - at.y) / at.scaleY + at.anchorY * j.h);
}

void progress(const Job& j) {
    cairo_t* cr = j.cr;
    // The frame is a separate picture of the same rounded shape as the gauge's clip below, so at
    // equal sizes the two line up.
    if (j.has("frame")) {
        roundRect(cr, 4, 4, j.w - 8, j.h - 8, j.w / 2 - 4);
        paint(cr, P::white, 6);
        return;
    }
    // Yellow while baking, green from where the bake face turns happy, red from where it turns
    // sad: the band edges are the manifest's, so the gauge and the face always agree.
    double greenRow = j.h * 0.75, redRow = j.h * 0.45;
    // Without an entry or a Bands statement the rows set above stay in use. If there are several
    // such statements the last one counts, since the loop does not stop. The list is a temporary
    // copy that lives as long as the loop, so the references into it hold.
    for (const Statement& s : j.entry ? j.entry->geometry : std::vector<Statement>{})
        if (s.claim == assetgen::Claim::Bands) greenRow = rowOf(j, s.at, s.lineY), redRow = rowOf(j, s.at, s.lineY2);
    cairo_save(cr);
    roundRect(cr, 4, 4, j.w - 8, j.h - 8, j.w / 2 - 4);
    // The bands below are plain rectangles; this clip gives them the round ends of the gauge.
    cairo_clip(cr);
    // The bands share their edges and need redRow above greenRow, that is, the smaller number.
    // With the fallback rows in a picture 400 high, yellow fills 300 to 400, green 180 to 300 and
    // red 0 to 180.
    cairo_rectangle(cr, 0, greenRow, j.w, j.h - greenRow);
    paintGradient(cr, greenRow, j.h, P::yellow, darker(P::yellow, 0.1), 0);
    cairo_rectangle(cr, 0, redRow, j.w, greenRow - redRow);
    paintGradient(cr, redRow, greenRow, lighter(P::green, 0.1), P::green, 0);
    cairo_rectangle(cr, 0, 0, j.w, redRow);
    paintGradient(cr, 0, redRow, darker(P::red, 0.3), P::red, 0);
    colour(cr, P::white);
    // Each divider straddles its edge by one row and is painted after both bands, or they would
    // cover it.
    cairo_rectangle(cr, 0, greenRow - 1, j.w, 2);
    cairo_rectangle(cr, 0, redRow - 1, j.w, 2);
    cairo_fill(cr);
    cairo_restore(cr);
}

void guideline(const Job& j) {
    cairo_t* cr = j.cr;
    double dash[] = {18, 14};
    // Dashes of 18 with gaps of 14. The pattern stays set on the context, so any line stroked
    // after this one is dashed too.
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 6);
    colour(cr, P::white, 0.9);
    if (j.has("round")) ellipse(cr, j.w / 2, j.h / 2, j.w / 2 - 8, j.h / 2 - 8);
    else {
        cairo_move_to(cr, 10, 10);
        // A curve like this dips three quarters of the way to its control points, so in a picture
        // 100 high the line sags from row 10 to row 70, not to 90.
        cairo_curve_to(cr, j.w * 0.3, j.h - 10, j.w * 0.7, j.h - 10, j.w - 10, 10);
    }
    cairo_stroke(cr);
}

// Fits the shared shadow() helper to the form the routine list needs, filling the picture from its
// centre.
void shadowPic(const Job& j) { shadow(j.cr, j.w / 2, j.h / 2, j.w / 2, j.h / 2, 0.35); }

void stand(const Job& j) {
    cairo_t* cr = j.cr;
    ellipse(cr, j.w / 2, j.h * 0.3, j.w / 2 - 6, j.h * 0.22);
    paint(cr, P::white, 5);
    // The foot begins at 45% of the height, above the plate's lower edge at 52%, and is painted
    // over it, so no gap shows between them.
    cairo_move_to(cr, j.w * 0.4, j.h * 0.45);
    cairo_line_to(cr, j.w * 0.6, j.h * 0.45);
    cairo_line_to(cr, j.w * 0.7, j.h * 0.9);
    cairo_line_to(cr, j.w * 0.3, j.h * 0.9);
    cairo_close_path(cr);
    paint(cr, lighter(P::pink, 0.5), 5);
}

void table(const Job& j) {
    cairo_t* cr = j.cr;
    bool party = j.has("party");
    roundRect(cr, 6, j.h * 0.08, j.w - 12, j.h * 0.34, 20);
    paint(cr, party ? P::white : P::wood, 6);
    if (party) {
        for (int i = 0; i < 8; ++i) {
            cairo_arc(cr, j.w * (i + 0.5) / 8, j.h * 0.42, j.w / 16, 0, M_PI);
            paint(cr, seriesColour(i), 3);
        }
    }
    // The lower part begins at 42%, exactly where the table top above it ends.
    cairo_rectangle(cr, j.w * 0.08, j.h * 0.42, j.w * 0.84, j.h * 0.54);
    paint(cr, party ? lighter(P::pink, 0.3) : darker(P::wood, 0.15), 6);
}

void tree(const Job& j) {
    cairo_t* cr = j.cr;
    cairo_rectangle(cr, j.w * 0.42, j.h * 0.5, j.w * 0.16, j.h * 0.48);
    paint(cr, P::brown, 5);
    for (int k = 0; k < 3; ++k) {
        // The comparison counts as 1 for the middle crown only and lifts it by 8% of the height.
        // The trunk is painted first, so the crowns hide its upper end.
        cairo_arc(cr, j.w * (0.3 + 0.2 * k), j.h * (0.3 - 0.08 * (k == 1)), j.w * 0.28, 0, 2 * M_PI);
        paint(cr, k == 1 ? P::grass : darker(P::grass, 0.15), 5);
    }
}

void leaf(const Job& j) {
    cairo_t* cr = j.cr;
    cairo_set_line_width(cr, 8);
    colour(cr, P::brown);
    cairo_move_to(cr, j.w / 2, 0);
    cairo_curve_to(cr, j.w * 0.4, j.h * 0.4, j.w * 0.6, j.h * 0.6, j.w / 2, j.h * 0.9);
    cairo_stroke(cr);
    for (int i = 0; i < 5; ++i) {
        // Even leaves go to the left and odd ones to the right, from 15% to 79% of the height, so
        // the last still hangs on the stem, which ends at 90%.
        double y = j.h * (0.15 + 0.16 * i), side = i % 2 ? 1 : -1;
        ellipse(cr, j.w / 2 + side * j.w * 0.22, y, j.w * 0.2, j.h * 0.08);
        paint(cr, P::grass, 3);
    }
}

void pattern(const Job& j) {
    cairo_t* cr = j.cr;
    roundRect(cr, 6, 6, j.w - 12, j.h - 12, 30);
    paint(cr, P::cream, 6);
    double cx = j.w / 2, cy = j.h / 2;
    // The branches only lay down an outline; the one paint call after them fills whichever was
    // chosen. A job with neither word gets the circle.
    if (j.has("heart")) heart(cr, cx, cy, j.w * 0.3);
    else if (j.has("square")) roundRect(cr, cx - j.w * 0.3, cy - j.h * 0.28, j.w * 0.6, j.h * 0.56, 16);
    else cairo_arc(cr, cx, cy, j.w * 0.32, 0, 2 * M_PI);
    paint(cr, P::sponge, 6);
}

void category(const Job& j) {
    cairo_t* cr = j.cr;
    roundRect(cr, 6, 6, j.w - 12, j.h - 12, 26);
    paint(cr, seriesColour(j.n + 3), 5);
    roundRect(cr, 18, 18, j.w - 36, j.h - 36, 20);
    paint(cr, P::white, 0, 0.8);
    double cx = j.w / 2, cy = j.h / 2;
    if (j.has("candle")) {
        roundRect(cr, cx - 10, cy - 16, 20, 44, 5);
        paint(cr, seriesColour(j.n), 3);
        ellipse(cr, cx, cy - 26, 7, 11);
        paint(cr, P::orange, 0);
    } else if (j.has("fruit")) {
        cairo_arc(cr, cx, cy + 4, 22, 0, 2 * M_PI);
        paint(cr, P::red, 3);
    } else if (j.has("sprinkle")) {
        for (int i = 0; i < 7; ++i) {
            // Each sprinkle is moved and turned within its own save and restore, otherwise the
            // shifts and turns would add up from one to the next.
            cairo_save(cr);
            cairo_translate(cr, cx - 30 + 10 * i, cy + (i % 3 - 1) * 14);
            // The angle is in radians, so the seven sprinkles lie at visibly different slants
            // without any random numbers, and the picture comes out the same each time.
            cairo_rotate(cr, i);
            roundRect(cr, -9, -3, 18, 6, 3);
            paint(cr, seriesColour(i), 0);
            cairo_restore(cr);
        }
    } else if (j.has("chocolate")) {
        roundRect(cr, cx - 26, cy - 18, 52, 36, 5);
        paint(cr, P::brown, 3);
    } else {
        star(cr, cx, cy, 26, 12, 5);
        paint(cr, P::yellow, 3);
    }
}

void wall(const Job& j) {
    cairo_t* cr = j.cr;
    cairo_rectangle(cr, 0, 0, j.w, j.h);
    paintGradient(cr, 0, j.h, lighter(P::purple, 0.6), lighter(P::purple, 0.35), 0);
    // The openings and the floor keep their places from the centre, where the doors stand;
    // the picture reaches further, to cover the window in the squeezed door layer.
    const double left = (j.w - 768) / 2, centre = j.h / 2;
    for (int i = 0; i < 3; ++i) {
        // The offsets belong to a layout 768 wide that is centred in the picture. At a width of
        // 1024 the left margin is 128 and the openings are centred at 290, 519 and 746. Change
        // them only together with the doors that stand in front.
        double x = left + (i == 0 ? 162 : i == 1 ? 391 : 618), bottom = centre + 151;
        // The opening ends 161 below the centre, 3 rows above the floor, which is painted
        // afterwards.
        roundRect(cr, x - 105, bottom - 345, 210, 355, 30);
        paint(cr, darker(P::purple, 0.2), 8);
    }
    cairo_rectangle(cr, 0, centre + 164, j.w, j.h - centre - 164);
    paint(cr, lighter(P::brown, 0.3), 0);
}

void lights(const Job& j) {
    cairo_t* cr = j.cr;
    cairo_set_line_width(cr, 4);
    colour(cr, P::ink);
    cairo_move_to(cr, 0, 20);
    cairo_curve_to(cr, j.w / 3, 50, 2 * j.w / 3, 50, j.w, 20);
    cairo_stroke(cr);
    for (int i = 0; i < 7; ++i) {
        // Raising the number by one swaps lit and unlit bulbs, so an even and an odd picture shown
        // in turn make the string blink.
        bool lit = (i + j.n) % 2 == 0;
        // The sine imitates the sag of the wire and the added 16 hangs the bulb under it. The
        // middle bulb is centred at row 60 with its top at 46, just below the wire at about 42.
        double x = (i + 0.5) * j.w / 7, y = 20 + 24 * std::sin(M_PI * (i + 0.5) / 7) + 16;
        ellipse(cr, x, y, 10, 14);
        paint(cr, lit ? P::yellow : darker(P::yellow, 0.5), 3);
    }
}

void bite(const Job& j) {
    cairo_t* cr = j.cr;
    double cx = j.w / 2, cy = j.h / 2, r = j.w * 0.42;
    cairo_new_path(cr);
    for (int i = 0; i <= 36; ++i) {
        // Points come every 10 degrees and every third is drawn in to 0.86 of the radius, which
        // gives twelve notches. The last point, 36, falls on the first with the same radius, so
        // the outline closes without a step.
        double a = i * 2 * M_PI / 36, rr = r * (i % 3 == 0 ? 0.86 : 1.0);
        cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    colour(cr, P::white);
    cairo_fill(cr);
}

}  // namespace

// Pairs each name with its function. Two differ: switch is a reserved word in C++, so its function
// is switchKnob, and shadow leads to shadowPic because shadow() is the shared helper. A new
// drawing also needs its pair here to be among the routines returned.
std::vector<Named> sceneRoutines() {
    return {{"shade", shade},   {"glow", glow},       {"roundfade", roundfade},
            {"button", button},         {"board", board},   {"title", title},     {"label", label},
            {"sparkle", sparkle},       {"hand", hand},     {"dot", dot},         {"marker", marker},
            {"panel", panel},           {"arrow", arrow},   {"swatch", swatch},   {"face", face},
            {"switch", switchKnob},     {"progress", progress}, {"guideline", guideline}, {"shadow", shadowPic},
            {"stand", stand},           {"table", table},   {"tree", tree},       {"leaf", leaf},
            {"pattern", pattern},       {"category", category}, {"wall", wall},
            {"lights", lights},         {"bite", bite}};
}

}  // namespace assetgen::kit
