/*
 * Writes small grey PNGs with a known number of altered pixels and checks the share that
 * differingShare reports, then compares two folders of them. A pixel counts as different when a
 * channel is more than eight levels off, and a negative share means that no comparison was
 * possible.
 */
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <filesystem>

#include "desktop/shot_compare.h"

using namespace cakeparty;
namespace fs = std::filesystem;

namespace {

// A w x h grey picture with its first `changed` pixels' red channel raised by `delta`.
void writeShot(const fs::path& path, int w, int h, int changed, int delta) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    // Cairo requires a flush before the pixels are written directly and mark_dirty after, so that
    // it does not work from stale content.
    cairo_surface_flush(s);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    // The stride is in bytes; dividing by 4 gives the step between rows in pixels.
    const int stride = cairo_image_surface_get_stride(s) / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[y * stride + x] = 0xff808080u + (y * w + x < changed ? uint32_t(delta) << 16 : 0);
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

}  // namespace

TEST(ShotCompare, CountsPixelsBeyondEightLevelsAndRefusesOtherSizes) {
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path d = fs::temp_directory_path() / ("cakeparty_shots_" + std::to_string(::getpid()));
    fs::create_directories(d / "old");
    fs::create_directories(d / "new");
    writeShot(d / "old" / "a.png", 20, 10, 0, 0);
    struct Case {
        const char* what;
        int w, h, changed, delta;
        double share;
    };
    // A picture has 20 * 10 = 200 pixels, so one changed pixel is 0.005 and twenty are 0.1.
    // Raising all 200 by 8 still gives 0, while 9 counts. The last case also has 200 pixels, but
    // its sides are swapped, so it is refused with -1.
    const Case cases[] = {
        {"the same", 20, 10, 0, 0, 0.0},
        {"eight levels is still the same", 20, 10, 200, 8, 0.0},
        {"one pixel in two hundred", 20, 10, 1, 9, 0.005},
        {"a tenth", 20, 10, 20, 40, 0.1},
        {"another size", 10, 20, 0, 0, -1},
    };
    for (const Case& c : cases) {
        writeShot(d / "new" / "a.png", c.w, c.h, c.changed, c.delta);
        EXPECT_DOUBLE_EQ(differingShare(d / "old" / "a.png", d / "new" / "a.png"), c.share) << c.what;
    }
    // Folders compare by name; a shot missing from the newer folder cannot be compared.
    writeShot(d / "old" / "b.png", 4, 4, 0, 0);
    // b.png exists in the old folder alone, yet it must appear in the result with a negative share
    // and not be dropped.
    const auto all = compareShotFolders(d / "old", d / "new");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, "a.png");
    EXPECT_EQ(all[1].name, "b.png");
    EXPECT_LT(all[1].share, 0);
    fs::remove_all(d);
}
