// shotdiff OLD NEW: compares two pictures, or every PNG of folder OLD with the one of the same
// name in NEW, and fails when more than 0.5 % of a picture's pixels differ by more than 8
// levels in any channel (or a picture is missing or of another size).
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kLevels = 8;
constexpr double kMaxShare = 0.005;

// Share of pixels differing by more than kLevels, or a negative number when they cannot be compared.
double differingShare(const fs::path& a, const fs::path& b) {
    cairo_surface_t* sa = cairo_image_surface_create_from_png(a.c_str());
    cairo_surface_t* sb = cairo_image_surface_create_from_png(b.c_str());
    double share = -1;
    const int w = cairo_image_surface_get_width(sa), h = cairo_image_surface_get_height(sa);
    if (cairo_surface_status(sa) == CAIRO_STATUS_SUCCESS && cairo_surface_status(sb) == CAIRO_STATUS_SUCCESS &&
        w == cairo_image_surface_get_width(sb) && h == cairo_image_surface_get_height(sb) && w > 0 && h > 0 &&
        cairo_image_surface_get_format(sa) == cairo_image_surface_get_format(sb)) {
        const unsigned char* da = cairo_image_surface_get_data(sa);
        const unsigned char* db = cairo_image_surface_get_data(sb);
        const int stride = cairo_image_surface_get_stride(sa);
        size_t differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* pa = da + size_t(y) * stride + x * 4;
                const unsigned char* pb = db + size_t(y) * stride + x * 4;
                for (int c = 0; c < 4; ++c)
                    if (std::abs(int(pa[c]) - int(pb[c])) > kLevels) {
                        ++differing;
                        break;
                    }
            }
        share = double(differing) / (double(w) * h);
    }
    cairo_surface_destroy(sa);
    cairo_surface_destroy(sb);
    return share;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: shotdiff OLD NEW   (two PNG files, or two folders of them)\n");
        return 2;
    }
    const fs::path oldPath = argv[1], newPath = argv[2];
    std::vector<std::pair<fs::path, fs::path>> pairs;
    std::error_code ec;
    if (fs::is_directory(oldPath, ec)) {
        for (const auto& e : fs::directory_iterator(oldPath, ec))
            if (e.path().extension() == ".png") pairs.emplace_back(e.path(), newPath / e.path().filename());
        std::sort(pairs.begin(), pairs.end());
    } else {
        pairs.emplace_back(oldPath, newPath);
    }
    if (pairs.empty()) {
        std::fprintf(stderr, "shotdiff: no PNG pictures in %s\n", oldPath.c_str());
        return 2;
    }
    int bad = 0;
    double worst = 0;
    for (const auto& [a, b] : pairs) {
        const double share = differingShare(a, b);
        if (share < 0) {
            std::printf("%-40s cannot compare (missing, unreadable or another size)\n", a.filename().c_str());
            ++bad;
            continue;
        }
        worst = std::max(worst, share);
        if (share > kMaxShare) {
            std::printf("%-40s %.3f %% of pixels differ by more than %d levels\n", a.filename().c_str(),
                        share * 100, kLevels);
            ++bad;
        }
    }
    std::printf("%zu pictures, %d over the limit, worst %.3f %%\n", pairs.size(), bad, worst * 100);
    return bad ? 1 : 0;
}
