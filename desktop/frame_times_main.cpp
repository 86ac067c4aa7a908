// frametimes FILE: the per-scene median, 95th percentile and maximum of a --frame-times file.
#include <cstdio>
#include <fstream>

#include "desktop/frame_times.h"

// Exits with 2 on wrong usage, 1 when the file cannot be opened or holds no usable frame, and 0
// otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: frametimes FILE   (a file written by cakeparty --frame-times)\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "frametimes: cannot read %s\n", argv[1]);
        return 1;
    }
    size_t skipped = 0;
    const auto stats = cakeparty::summarizeFrameTimes(in, &skipped);
    std::printf("%-22s %7s %9s %9s %9s %10s %9s\n", "scene", "frames", "median", "p95", "max", "max build",
                "max draw");
    for (const auto& s : stats)
        std::printf("%-22s %7zu %9.2f %9.2f %9.2f %10.2f %9.2f\n", s.name.c_str(), s.frames, s.median, s.p95, s.max,
                    s.maxBuild, s.maxDraw);
    std::printf("(milliseconds per frame of building, update and draw)\n");
    // Goes to standard error, so redirected output holds just the table. Skipped lines alone do
    // not change the exit status.
    if (skipped) std::fprintf(stderr, "frametimes: %zu lines could not be read\n", skipped);
    // No scene at all means not one line was usable, which a calling script can tell from the
    // status.
    return stats.empty() ? 1 : 0;
}
