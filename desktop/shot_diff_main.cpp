// shotdiff OLD NEW: compares two pictures, or every PNG of folder OLD with the one of the same
// name in NEW, and fails when more than 0.5 % of a picture's pixels differ by more than 8
// levels in any channel (or a picture is missing or of another size).
#include <algorithm>
#include <cstdio>

#include "desktop/shot_compare.h"

namespace fs = std::filesystem;
using namespace cakeparty;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: shotdiff OLD NEW   (two PNG files, or two folders of them)\n");
        return 2;
    }
    const fs::path oldPath = argv[1], newPath = argv[2];
    std::error_code ec;
    const auto diffs = fs::is_directory(oldPath, ec)
                           ? compareShotFolders(oldPath, newPath)
                           : std::vector<ShotDifference>{{oldPath.filename().string(), differingShare(oldPath, newPath)}};
    if (diffs.empty()) {
        std::fprintf(stderr, "shotdiff: no PNG pictures in %s\n", oldPath.c_str());
        return 2;
    }
    int bad = 0;
    double worst = 0;
    for (const auto& d : diffs) {
        if (d.share < 0) {
            std::printf("%-40s cannot compare (missing, unreadable or another size)\n", d.name.c_str());
            ++bad;
        } else if (d.share > kShotMaxShare) {
            std::printf("%-40s %.3f %% of pixels differ by more than %d levels\n", d.name.c_str(), d.share * 100,
                        kShotLevels);
            ++bad;
        }
        worst = std::max(worst, d.share);
    }
    std::printf("%zu pictures, %d over the limit, worst %.3f %%\n", diffs.size(), bad, worst * 100);
    return bad ? 1 : 0;
}
