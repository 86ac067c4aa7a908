/*
 * Judges manifest statements about a picture by reading its pixels through cairo. judgePixels
 * loads the file and hands it to the check for the claim, which returns an empty string when the
 * statement holds and otherwise a phrase saying what the picture does instead. Pixel rows count
 * down from the top while design points count up, so conversions between the two flip y with the
 * picture's height. Alpha limits decide what counts as drawn, covering or see-through, and small
 * slacks keep soft outlines and band edges from failing a picture.
 */
#include "desktop/asset_pixels.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

namespace cakeparty {
namespace {

using assetgen::Claim;
using assetgen::Placement;
using assetgen::Statement;

// A pixel is drawn from this alpha on, and covers what lies under it from kCovers on.
constexpr int kDrawn = 16, kCovers = 128;
// Anti-aliased outlines may differ by this share of the drawn pixels.
constexpr double kEdgeSlack = 0.005;
// Band edges may sit this many design points off.
constexpr double kBandSlack = 2;

// Rows follow each other without padding, which at() relies on. Neither accessor checks its range,
// so callers keep x and y inside the picture.
struct Pixels {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;  // premultiplied, rows top-down
    uint32_t at(int x, int y) const { return argb[size_t(y) * size_t(w) + size_t(x)]; }
    int alpha(int x, int y) const { return int(at(x, y) >> 24); }
};

std::optional<Pixels> load(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        // Cairo reports failure through an error surface, not null, and that surface takes a
        // destroy call like a good one.
        cairo_surface_destroy(s);
        return std::nullopt;
    }
    cairo_surface_flush(s);
    Pixels p;
    p.w = cairo_image_surface_get_width(s), p.h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < p.h; ++y) {
        // Rows are copied one by one because the stride can be wider than the visible row.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        p.argb.insert(p.argb.end(), row, row + p.w);
    }
    cairo_surface_destroy(s);
    return p;
}

std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.0f", v);
    return b;
}

// Design point of pixel (x, y) (its centre) of a picture placed at p.
void toDesign(const Pixels& px, const Placement& p, int x, int y, double* dx, double* dy) {
    *dx = p.x + (x + 0.5 - p.anchorX * px.w) * p.scaleX;
    *dy = p.y + ((px.h - y - 0.5) - p.anchorY * px.h) * p.scaleY;
}

std::string clearCorners(const Statement& s, const Pixels& p) {
    const int n = int(std::ceil(s.amount));
    static const char* corner[] = {"top-left", "top-right", "bottom-left", "bottom-right"};
    for (int c = 0; c < 4; ++c) {
        // Bit 0 of c picks the right side and bit 1 the bottom: with w = 100 and n = 12, c = 1
        // starts at x 88, y 0. The clamps let a square larger than the picture shrink to it.
        const int x0 = c % 2 ? std::max(0, p.w - n) : 0, y0 = c / 2 ? std::max(0, p.h - n) : 0;
        for (int y = y0; y < std::min(p.h, y0 + n); ++y)
            for (int x = x0; x < std::min(p.w, x0 + n); ++x)
                if (p.alpha(x, y) >= kDrawn)
                    return std::string("its drawing reaches into its ") + corner[c] + " corner (pixel " + num(x) + ", " +
                           num(y) + "): it stands on a backing";
    }
    return {};
}

// Maps the centre of each solid pixel to its design point and from there into the other picture,
// so the two may differ in size, scale and anchor.
std::string liesUnder(const Statement& s, const Pixels& p, const std::string& dir) {
    const auto cover = load((std::filesystem::path(dir) / s.other).string());
    if (!cover) return s.other + " is not a readable PNG picture";
    const Placement& q = s.otherAt;
    long drawn = 0, bare = 0;
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            if (p.alpha(x, y) < kCovers) continue;
            ++drawn;
            double dx, dy;
            toDesign(p, s.at, x, y, &dx, &dy);
            // The inverse of toDesign for the covering picture: with dx 110, q.x 100, scale 2,
            // anchor 0.5 and width 40, cx is 10 / 2 + 20 = 25. cyUp is measured from the bottom
            // edge, hence the flip when iy is taken.
            const double cx = (dx - q.x) / q.scaleX + q.anchorX * cover->w;
            const double cyUp = (dy - q.y) / q.scaleY + q.anchorY * cover->h;
            const int ix = int(std::floor(cx)), iy = int(std::floor(cover->h - cyUp));
            const bool covered = ix >= 0 && iy >= 0 && ix < cover->w && iy < cover->h && cover->alpha(ix, iy) >= kCovers;
            if (covered) continue;
            ++bare;
            x0 = std::min(x0, dx), x1 = std::max(x1, dx), y0 = std::min(y0, dy), y1 = std::max(y1, dy);
        }
    // Of 10000 solid pixels 50 may stay bare, 51 fail. A picture without solid pixels passes,
    // which also keeps the percentage below from dividing by zero.
    if (drawn == 0 || double(bare) <= kEdgeSlack * double(drawn)) return {};
    return num(100.0 * double(bare) / double(drawn)) + " % of its drawing shows beside " + s.other + " (x " + num(x0) +
           " to " + num(x1) + ", y " + num(y0) + " to " + num(y1) + ")";
}

// bands() indexes its name table with these values, so both must keep the same order.
enum class Hue { Other, Yellow, Green, Red };

Hue hueOf(uint32_t px) {
    const int a = int(px >> 24);
    if (a < 200) return Hue::Other;
    // Undoes the premultiplication: a stored red of 153 at alpha 204 becomes 153 * 1.25 = 191.25,
    // or 0.75 of full.
    const double k = 255.0 / a;
    const double r = ((px >> 16) & 255) * k / 255, g = ((px >> 8) & 255) * k / 255, b = (px & 255) * k / 255;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), c = hi - lo;
    // Black and greyish colours have no usable hue. Leaving here also keeps c above zero for the
    // divisions that follow.
    if (hi <= 0 || c / hi < 0.3) return Hue::Other;
    double h = hi == r ? std::fmod((g - b) / c + 6, 6.0) : hi == g ? (b - r) / c + 2 : (r - g) / c + 4;
    h *= 60;
    // Red lies on both sides of 0 degrees, so it takes two limits. The gaps between the ranges,
    // such as 25 to 35, count as Other.
    if (h < 25 || h > 335) return Hue::Red;
    if (h >= 35 && h <= 70) return Hue::Yellow;
    if (h >= 75 && h <= 165) return Hue::Green;
    return Hue::Other;
}

std::string bands(const Statement& s, const Pixels& p) {
    static const char* name[] = {"neither yellow, green nor red", "yellow", "green", "red"};
    const int x = p.w / 2;
    for (int y = 0; y < p.h; ++y) {
        const Hue h = hueOf(p.at(x, y));
        if (h == Hue::Other && p.alpha(x, y) < 200) continue;  // the rounded ends, the frame
        double dx, dy;
        toDesign(p, s.at, x, y, &dx, &dy);
        Hue want;
        // With lineY 100 and lineY2 150, points below 98 belong to the lowest band, 102 up to 148
        // must be green, and 152 upwards red. The rows in between are not judged.
        if (dy < s.lineY - kBandSlack) want = Hue::Yellow;
        else if (dy >= s.lineY + kBandSlack && dy < s.lineY2 - kBandSlack) want = Hue::Green;
        else if (dy >= s.lineY2 + kBandSlack) want = Hue::Red;
        else continue;  // at a band's edge
        // Below the green band anything but green or red will do: the gauge may start in any colour.
        const bool ok = want == Hue::Yellow ? (h != Hue::Green && h != Hue::Red) : h == want;
        if (!ok)
            return "at y " + num(dy) + " its middle is " + name[int(h)] + ", where it should be " +
                   (want == Hue::Yellow ? std::string("neither green nor red") : name[int(want)]);
    }
    return {};
}

// Glass lets most of what is behind it through: at most this alpha (of 255).
constexpr int kGlass = 160;

// Looks at the single pixel under the point otherAt, using the same inverse mapping as liesUnder.
// Alpha 160 still passes, 161 does not.
std::string seeThrough(const Statement& s, const Pixels& p) {
    const Placement& at = s.at;
    const double x = (s.otherAt.x - at.x) / at.scaleX + at.anchorX * p.w;
    const double yUp = (s.otherAt.y - at.y) / at.scaleY + at.anchorY * p.h;
    const int ix = int(std::floor(x)), iy = int(std::floor(p.h - yUp));
    if (ix < 0 || iy < 0 || ix >= p.w || iy >= p.h) return {};  // beside the picture: nothing hides it
    const int a = p.alpha(ix, iy);
    return a <= kGlass ? std::string() : "it is " + num(100.0 * a / 255) + " % opaque there, hiding what lies behind";
}

}  // namespace

bool judgedByPixels(Claim c) {
    return c == Claim::ClearCorners || c == Claim::LiesUnder || c == Claim::Bands || c == Claim::SeeThrough;
}

std::string judgePixels(const Statement& s, const std::string& path, const std::string& dir) {
    const auto p = load(path);
    if (!p) return "not a readable PNG picture";
    // The cases must match judgedByPixels: a claim without a case here comes back empty, which
    // reads as a statement that holds.
    switch (s.claim) {
        case Claim::ClearCorners: return clearCorners(s, *p);
        case Claim::LiesUnder: return liesUnder(s, *p, dir);
        case Claim::Bands: return bands(s, *p);
        case Claim::SeeThrough: return seeThrough(s, *p);
        default: return {};
    }
}

}  // namespace cakeparty
