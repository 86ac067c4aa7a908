/*
 * Measures how far two PNG files differ by counting pixels, and applies that to each picture of a
 * folder. A pair that cannot be compared gets a negative share instead of an error, so one bad
 * file does not stop the rest.
 */
#include "desktop/shot_compare.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>

namespace cakeparty {
namespace fs = std::filesystem;

double differingShare(const fs::path& a, const fs::path& b) {
    // On failure cairo returns a surface in an error state, not null, so its size can be asked and
    // it can be destroyed like a good one.
    cairo_surface_t* sa = cairo_image_surface_create_from_png(a.c_str());
    cairo_surface_t* sb = cairo_image_surface_create_from_png(b.c_str());
    double share = -1;
    const int w = cairo_image_surface_get_width(sa), h = cairo_image_surface_get_height(sa);
    // The formats must match as well, so an opaque picture and one with alpha count as not
    // comparable.
    if (cairo_surface_status(sa) == CAIRO_STATUS_SUCCESS && cairo_surface_status(sb) == CAIRO_STATUS_SUCCESS &&
        w == cairo_image_surface_get_width(sb) && h == cairo_image_surface_get_height(sb) && w > 0 && h > 0 &&
        cairo_image_surface_get_format(sa) == cairo_image_surface_get_format(sb)) {
        const unsigned char* da = cairo_image_surface_get_data(sa);
        const unsigned char* db = cairo_image_surface_get_data(sb);
        const int stride = cairo_image_surface_get_stride(sa);
        size_t differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Cairo loads PNG files at four bytes a pixel, and equal width and format give
                // both surfaces the same stride.
                const unsigned char* pa = da + size_t(y) * stride + x * 4;
                const unsigned char* pb = db + size_t(y) * stride + x * 4;
                for (int c = 0; c < 4; ++c)
                    if (std::abs(int(pa[c]) - int(pb[c])) > kShotLevels) {
                        ++differing;
                        // Leaves the channel loop so that a pixel counts once, however many
                        // channels differ.
                        break;
                    }
            }
        // 50 differing pixels in a 100 by 100 picture give 0.005.
        share = double(differing) / (double(w) * h);
    }
    cairo_surface_destroy(sa);
    cairo_surface_destroy(sb);
    return share;
}

std::vector<ShotDifference> compareShotFolders(const fs::path& older, const fs::path& newer) {
    std::vector<ShotDifference> out;
    std::error_code ec;
    // A folder that cannot be read gives an empty list. Pictures found only in the newer folder
    // are not reported.
    for (const auto& e : fs::directory_iterator(older, ec))
        if (e.path().extension() == ".png")
            out.push_back({e.path().filename().string(), differingShare(e.path(), newer / e.path().filename())});
    // Directory order is unspecified; sorting keeps reports alike between runs.
    std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.name < y.name; });
    return out;
}

}  // namespace cakeparty
