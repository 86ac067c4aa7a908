/*
 * Tests what the manifest states about where a drawing lies, such as clear edges, window cover,
 * room for text or contrast. The file is measured once in its own units, from its pixels or from a
 * skeleton's setup pose, and the statements that need a position place that box on the design
 * canvas and compare it there. Both spaces have y up, so picture rows are flipped while measuring.
 * An empty string means that a statement holds; other text goes to the caller's callback.
 * Statements judged by pixels go to a separate judge, which gets the path instead of the
 * measurements.
 */
#include "desktop/asset_geometry.h"
#include "desktop/asset_pixels.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/fx/skeleton/skeleton_node.h"
#include "engine/render/label.h"

namespace cakeparty {
namespace fs = std::filesystem;
using assetgen::Box;
using assetgen::Claim;
using assetgen::Placement;
using assetgen::Statement;

namespace {

// The windows the game launches in, as design canvases.
constexpr Box kWindows[] = {{0, 0, 768, 1024}, {0, 0, 1024, 768}};
// The rounded face every caption of the game is set in.
constexpr const char* kGameFont = "Arial Rounded MT Bold";
// A pixel belongs to the drawing from this alpha on (of 255).
constexpr int kDrawnAlpha = 16;

/// What a file shows, in its own units with y up, relative to where it is placed.
struct Drawn {
    double w = 0, h = 0;        ///< picture size (0 for skeletons)
    Box local;                  ///< the drawn area
    bool fromAnchor = true;     ///< pictures: local is measured from the bottom-left corner
    double clear[4] = {};       ///< pictures: clear pixels left, bottom, right, top
    double luminance = 0;       ///< median relative luminance of the opaque pixels
};

// Turns an sRGB value of 0 to 255 into linear light from 0 to 1. Values up to 10 take the straight
// part of the curve, since 10 / 255 is 0.0392; from 11 on the power applies.
double channel(double c) {
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminanceOf(double r, double g, double b) { return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b); }
// The order of the two does not matter. White on black gives 1.05 / 0.05 = 21, and equal
// luminances give 1.
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Returns nothing and fills why when the picture cannot be read or has no pixel that counts as
// drawn.
std::optional<Drawn> pictureFacts(const std::string& path, std::string* why) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // Cairo returns a surface object even on failure, with the error in its status, so it has to
    // be destroyed on this path too.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        *why = "not a readable PNG picture";
        return std::nullopt;
    }
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    // The box starts inside out, so the first drawn pixel sets all four sides, and x1 still at -1
    // after the loop means that none was found.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    std::vector<double> lum;
    for (int y = 0; y < h; ++y) {
        // The stride is in bytes and may be larger than the row of pixels, so rows are found by
        // stride and not by width.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const int a = int(p >> 24);
            if (a < kDrawnAlpha) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            // Nearly transparent or soft edge pixels count for the box but not for the colour. At
            // alpha 250 a stored 200 becomes 200 * 255 / 250 = 204.
            if (a > 240) {  // premultiplied: undo it for the colour
                const double k = 255.0 / a;
                lum.push_back(luminanceOf(((p >> 16) & 255) * k, ((p >> 8) & 255) * k, (p & 255) * k));
            }
        }
    }
    // This frees the memory behind data, so nothing below may read pixels; the sizes were copied
    // before.
    cairo_surface_destroy(s);
    Drawn d;
    d.w = w, d.h = h;
    if (x1 < 0) {
        *why = "draws nothing (every pixel is transparent)";
        return std::nullopt;
    }
    // Pixel rows run top-down; the drawing's box is kept y up from the bottom-left corner.
    d.local = {double(x0), double(h - 1 - y1), double(x1 + 1), double(h - y0)};
    // In a picture 100 high with drawn rows 10 to 79, 20 rows are clear at the bottom and 10 at
    // the top, and the box runs from y 20 to 90.
    d.clear[0] = x0, d.clear[1] = h - 1 - y1, d.clear[2] = w - 1 - x1, d.clear[3] = y0;
    if (!lum.empty()) {
        // Finds the median without sorting the whole list; for an even count it is the upper of
        // the two middle values. Without opaque pixels the luminance stays 0, which is treated as
        // black.
        std::nth_element(lum.begin(), lum.begin() + lum.size() / 2, lum.end());
        d.luminance = lum[lum.size() / 2];
    }
    return d;
}

std::optional<Drawn> skeletonFacts(const std::string& path, std::string* why) {
    const std::string atlas = (fs::path(path).parent_path() / (fs::path(path).stem().string() + ".atlas")).string();
    auto node = engine::SkeletonNode::createWithFile(path, atlas);
    if (node->isEmpty()) {
        *why = "the skeleton or its atlas does not load";
        return std::nullopt;
    }
    // The pose is set before the bounds are taken, because they describe the current pose.
    node->setToSetupPose();
    const engine::Rect b = node->getPoseBounds();
    if (b.size.width <= 0 || b.size.height <= 0) {
        *why = "the skeleton draws nothing in its setup pose";
        return std::nullopt;
    }
    Drawn d;
    // The bounds are relative to the skeleton's own origin, so place must not shift them by an
    // anchor. The picture size stays 0, which judge uses to recognise a skeleton.
    d.fromAnchor = false;
    d.local = {b.getMinX(), b.getMinY(), b.getMaxX(), b.getMaxY()};
    return d;
}

// A box in the file's units placed on the design canvas.
Box place(const Box& local, const Drawn& d, const Placement& p) {
    // A picture 200 wide with anchor 0.5 at x 384 and scale 1 has its origin at 100, so a drawing
    // from 10 to 190 lands at 294 to 474.
    const double ox = d.fromAnchor ? p.anchorX * d.w : 0, oy = d.fromAnchor ? p.anchorY * d.h : 0;
    const double ax = p.x + (local.x0 - ox) * p.scaleX, bx = p.x + (local.x1 - ox) * p.scaleX;
    const double ay = p.y + (local.y0 - oy) * p.scaleY, by = p.y + (local.y1 - oy) * p.scaleY;
    // A negative scale mirrors the box and swaps its ends; sorting them keeps x0 and y0 the
    // smaller ones, as inside expects.
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.0f", v);
    return b;
}
std::string describe(const Box& b) {
    return "x " + num(b.x0) + " to " + num(b.x1) + ", y " + num(b.y0) + " to " + num(b.y1);
}
bool inside(const Box& in, const Box& out) {
    constexpr double slack = 0.5;  // half a point of rounding
    return in.x0 >= out.x0 - slack && in.x1 <= out.x1 + slack && in.y0 >= out.y0 - slack && in.y1 <= out.y1 + slack;
}

// Lays the text out with the engine's label to get its real size, then spreads it around the
// anchor: 100 wide at x 384 with anchor 0.5 gives 334 to 434. Mirroring does not change the size,
// hence the absolute scale.
Box textBox(const Statement& s) {
    auto label = engine::Label::createWithSystemFont(assetgen::statementLines(s), kGameFont, float(s.textSize), {},
                                                     engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    const engine::Size size = label->getContentSize();
    const double w = size.width * std::abs(s.textAt.scaleX), h = size.height * std::abs(s.textAt.scaleY);
    return {s.textAt.x - w * s.textAt.anchorX, s.textAt.y - h * s.textAt.anchorY, s.textAt.x + w * (1 - s.textAt.anchorX),
            s.textAt.y + h * (1 - s.textAt.anchorY)};
}

// Empty when the statement holds, else what the file does instead.
std::string judge(const Statement& s, const Drawn& d) {
    // Without a position the box is all zeros; claims about edges and contrast do not use it.
    const Box placed = s.at.given ? place(d.local, d, s.at) : Box{};
    switch (s.claim) {
        case Claim::ClearOfEdges: {
            if (d.w <= 0) return "only a picture has edges";
            static const char* side[] = {"left", "bottom", "right", "top"};
            for (int k = 0; k < 4; ++k)
                if (d.clear[k] < s.amount)
                    return "its drawing comes " + num(d.clear[k]) + " px from its " + side[k] + " edge";
            return {};
        }
        // Here the window must lie inside the drawing, the reverse of StaysInside. With no window
        // size in the statement both windows are tested, else the one that matches.
        case Claim::CoversWindow:
            for (const Box& win : kWindows)
                if ((s.windowW <= 0 || (win.x1 == s.windowW && win.y1 == s.windowH)) && !inside(win, placed))
                    return "its drawing spans " + describe(placed) + ", short of the " + num(win.x1) + " x " +
                           num(win.y1) + " window";
            return {};
        case Claim::StaysInside:
            return inside(placed, s.box) ? std::string() : "its drawing spans " + describe(placed);
        case Claim::ShowsTopAbove: {
            // The amount is a percentage of the drawing's height. A drawing 400 high with amount
            // 25 needs 100 points above the line; with its top at 900 and the line at 780 it shows
            // 120 and passes.
            const double wanted = (placed.y1 - placed.y0) * s.amount / 100.0;
            const double shown = placed.y1 - s.lineY;
            return shown + 0.5 >= wanted ? std::string()
                                         : "only " + num(std::max(0.0, shown)) + " of its " + num(placed.y1 - placed.y0) +
                                               " points show above y " + num(s.lineY) + " (wants " + num(wanted) + ")";
        }
        case Claim::TextFits: {
            const Box text = textBox(s);
            const Box room = s.insideDrawing ? placed : s.box;
            return inside(text, room) ? std::string() : "the text spans " + describe(text) + ", its room " + describe(room);
        }
        case Claim::Contrast: {
            // Compares with the median luminance of the drawing, so a small patch of another shade
            // hardly matters.
            const double c = contrast(d.luminance, luminanceOf(s.rgb[0], s.rgb[1], s.rgb[2]));
            char b[64];
            std::snprintf(b, sizeof b, "the text reaches a contrast of only %.2f", c);
            // The tiny addition keeps a ratio that equals the limit from failing through rounding.
            return c + 1e-9 >= s.amount ? std::string() : b;
        }
        default: return {};  // judged by judgePixels
    }
    return {};
}

}  // namespace

void checkGeometry(const assetgen::Entry& e, const std::string& dir,
                   const std::function<void(const std::string&)>& fault) {
    // Files without statements are not opened here at all.
    if (e.geometry.empty()) return;
    const std::string path = (fs::path(dir) / e.name).string();
    std::string why;
    const bool skeleton = fs::path(e.name).extension() == ".json";
    const std::optional<Drawn> d = skeleton ? skeletonFacts(path, &why) : pictureFacts(path, &why);
    for (const Statement& s : e.geometry) {
        // If measuring failed, each statement that needs the measurements reports that reason,
        // while those judged by pixels are still judged.
        const std::string failed = judgedByPixels(s.claim) ? judgePixels(s, path, dir) : d ? judge(s, *d) : why;
        if (!failed.empty()) fault("line " + std::to_string(s.line) + ": " + failed + " (" + s.source + ")");
    }
}

}  // namespace cakeparty
