// contactsheet DIR OUT.png: the PNG shots of DIR in a captioned grid, in the order they were taken.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Collects the PNG files of a folder, sorts them by time of writing and draws them four to a row
// on one sheet, each scaled to fit its cell with its file name below. The sheet size follows from
// the number of shots, so they are gathered before anything is drawn. Exits with 2 on wrong usage,
// 1 when there are no shots or the sheet cannot be written, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: contactsheet DIR OUT.png\n");
        return 2;
    }
    const fs::path dir = argv[1], outPath = argv[2];
    std::vector<fs::path> shots;
    std::error_code ec;
    // A folder that cannot be opened yields no entries and ends in the "no PNG shots" message. The
    // output's own name is skipped, so an earlier sheet is not drawn into the new one.
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".png" && e.path() != fs::absolute(outPath) &&
            e.path().filename() != outPath.filename())
            shots.push_back(e.path());
    // Shots with equal times fall back to their paths, which keeps the order fixed.
    std::sort(shots.begin(), shots.end(), [](const fs::path& a, const fs::path& b) {
        auto ta = fs::last_write_time(a), tb = fs::last_write_time(b);
        return ta != tb ? ta < tb : a < b;
    });
    if (shots.empty()) {
        std::fprintf(stderr, "contactsheet: no PNG shots in %s\n", dir.c_str());
        return 1;
    }
    const int cols = 4, cellW = 240, thumbH = 320, captionH = 28, pad = 12;
    // Rounds up: 9 shots give (9 + 3) / 4 = 3 rows.
    const int rows = int((shots.size() + cols - 1) / cols);
    const int W = pad + cols * (cellW + pad), H = pad + rows * (thumbH + captionH + pad);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.95, 0.93, 0.90);
    cairo_paint(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans 11");
    pango_layout_set_font_description(layout, font);
    for (size_t i = 0; i < shots.size(); ++i) {
        // Shot 5 goes to column 1, row 1: x = 12 + 252 = 264, y = 12 + 360 = 372.
        const double x = pad + double(i % cols) * (cellW + pad), y = pad + double(i / cols) * (thumbH + captionH + pad);
        cairo_surface_t* img = cairo_image_surface_create_from_png(shots[i].c_str());
        if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
            const double iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
            // The smaller ratio fits both ways: 480x320 is halved to 240x160 and centred with 80
            // above it.
            const double s = std::min(cellW / iw, thumbH / ih);
            cairo_save(cr);
            cairo_translate(cr, x + (cellW - iw * s) / 2, y + (thumbH - ih * s) / 2);
            cairo_scale(cr, s, s);
            cairo_set_source_surface(cr, img, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_surface_destroy(img);
        cairo_set_source_rgb(cr, 0.2, 0.15, 0.1);
        pango_layout_set_text(layout, shots[i].stem().c_str(), -1);
        pango_layout_set_width(layout, cellW * PANGO_SCALE);
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        cairo_move_to(cr, x, y + thumbH + 4);
        pango_cairo_show_layout(cr, layout);
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    const auto status = cairo_surface_write_to_png(sheet, outPath.c_str());
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "contactsheet: cannot write %s: %s\n", outPath.c_str(), cairo_status_to_string(status));
        return 1;
    }
    return 0;
}
