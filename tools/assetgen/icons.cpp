#include "tools/assetgen/icons.h"

#include <cairo-svg.h>

#include <filesystem>

#include "tools/assetgen/pictures_kit.h"

namespace assetgen {
namespace fs = std::filesystem;
namespace P = palette;

namespace {

// The icon is drawn on this many units and scaled, so the pack's outlines keep their weight
// relative to the picture at every size.
constexpr double kDesign = 256;
constexpr int kSizes[] = {48, 64, 128, 256, 512};

kit::Routine packRoutine(const char* key) {
    for (const auto& r : kit::kitchenRoutines())
        if (std::string(r.key) == key) return r.draw;
    return kit::blob;
}

}  // namespace

void drawIcon(cairo_t* cr, double size) {
    cairo_save(cr);
    cairo_scale(cr, size / kDesign, size / kDesign);
    // A rounded tile of the main screen's sky, so the cake stands out on dark and light panels.
    kit::roundRect(cr, 8, 8, kDesign - 16, kDesign - 16, 44);
    kit::paintGradient(cr, 8, kDesign - 8, kit::lighter(P::sky, 0.5), P::sky, 6);
    // The tiered cake of the pack, as the main screen shows it, a little below the middle.
    const double cake = 200;
    cairo_save(cr);
    cairo_translate(cr, (kDesign - cake) / 2, 44);
    kit::Job j{cr, cake, cake, {"cake"}, 0, "icon", {}, nullptr};
    packRoutine("cake")(j);
    cairo_restore(cr);
    // Its candle lit: the candle's wick ends 0.06 of the cake's height below its top.
    const double cx = kDesign / 2, wick = 44 + cake * 0.06;
    kit::ellipse(cr, cx, wick - 14, 10, 17);
    kit::paint(cr, P::orange, 0);
    kit::ellipse(cr, cx, wick - 10, 5, 9);
    kit::paint(cr, P::yellow, 0);
    cairo_restore(cr);
}

bool writeIcons(const std::string& dir, const std::string& name, std::string* err) {
    auto fail = [&](const std::string& why) {
        if (err) *err = why;
        return false;
    };
    std::error_code ec;
    for (int size : kSizes) {
        const fs::path folder = fs::path(dir) / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        fs::create_directories(folder, ec);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(s);
        drawIcon(cr, size);
        cairo_destroy(cr);
        const fs::path png = folder / (name + ".png"), tmp = folder / (name + ".png.tmp");
        const cairo_status_t st = cairo_surface_write_to_png(s, tmp.c_str());
        cairo_surface_destroy(s);
        if (st != CAIRO_STATUS_SUCCESS) return fail(png.string() + ": " + cairo_status_to_string(st));
        fs::rename(tmp, png, ec);
        if (ec) return fail(png.string() + ": " + ec.message());
    }
    const fs::path folder = fs::path(dir) / "hicolor" / "scalable" / "apps";
    fs::create_directories(folder, ec);
    const fs::path svg = folder / (name + ".svg"), tmp = folder / (name + ".svg.tmp");
    cairo_surface_t* s = cairo_svg_surface_create(tmp.c_str(), kDesign, kDesign);
    cairo_t* cr = cairo_create(s);
    drawIcon(cr, kDesign);
    cairo_destroy(cr);
    cairo_surface_finish(s);
    const cairo_status_t st = cairo_surface_status(s);
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS) return fail(svg.string() + ": " + cairo_status_to_string(st));
    fs::rename(tmp, svg, ec);
    if (ec) return fail(svg.string() + ": " + ec.message());
    return true;
}

}  // namespace assetgen
