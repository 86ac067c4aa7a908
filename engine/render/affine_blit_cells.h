// The map of a picture's one-colour cells, which the wide blit takes whole. Internal to the blit.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/affine_blit_rows.h"

namespace engine::blit {

// Cells of a picture whose texels are all one colour (most often clear, around a sprite's
// outline, or one flat cartoon colour inside it): every sample there is that colour, so a row
// passes over clear cells and gives the others their colour without loading a texel. Cell
// (cx, cy) holds the 2 x 2 blocks whose top-left texel lies in [8cx - 1, 8cx + 7) x
// [8cy - 1, 8cy + 7), which read texels [8cx - 1, 8cx + 7] each way (outside: clear).
class PlainCells {
public:
    // The map kept on `picture`, if it has one still.
    static const PlainCells* keptOn(cairo_surface_t* picture) {
        const unsigned char* data = nullptr;
        unsigned long length = 0;
        cairo_surface_get_mime_data(picture, kMimeType, &data, &length);
        return length == sizeof(PlainCells) ? reinterpret_cast<const PlainCells*>(data) : nullptr;
    }
    // Maps `s`, the pixels of `picture`, and keeps the map on it (null if cairo cannot keep it).
    static const PlainCells* keep(cairo_surface_t* picture, const Source& s) {
        auto* cells = new PlainCells;
        cells->build(s);
        const auto drop = [](void* p) { delete static_cast<PlainCells*>(p); };
        if (cairo_surface_set_mime_data(picture, kMimeType, reinterpret_cast<const unsigned char*>(cells),
                                        sizeof(PlainCells), drop, cells) == CAIRO_STATUS_SUCCESS)
            return cells;
        delete cells;
        return nullptr;
    }

    // How many samples from (u, v) on, stepping (du, dv), fall in cells of one colour, and
    // that colour (at most `most`; 0 if the first sample's cell is not plain).
    int run(uint32_t u, uint32_t v, int32_t du, int32_t dv, int most, uint32_t& colour) const {
        const int32_t su = int32_t(u), sv = int32_t(v);
        const int cx = ((su >> 16) + 1) >> 3, cy = ((sv >> 16) + 1) >> 3;
        if (unsigned(cx) >= unsigned(cw_) || unsigned(cy) >= unsigned(ch_)) return 0;
        const Cell& c = cells_[size_t(cy) * cw_ + cx];
        if (!c.run[0]) return 0;
        colour = c.colour;
        // Top-left texels the samples may reach: the run of cells of that colour along the
        // picture's axis nearest the row's direction, this one cell across it.
        int64_t x0 = 8 * cx - 1, x1 = 8 * cx + 7, y0 = 8 * cy - 1, y1 = 8 * cy + 7;
        if (std::abs(int64_t(du)) >= std::abs(int64_t(dv))) {
            if (du > 0) x1 += 8 * (c.run[0] - 1);
            else x0 -= 8 * (c.run[1] - 1);
        } else {
            if (dv > 0) y1 += 8 * (c.run[2] - 1);
            else y0 -= 8 * (c.run[3] - 1);
        }
        const int64_t n = std::min(stepsWithin(su, du, x0 * 65536, x1 * 65536), stepsWithin(sv, dv, y0 * 65536, y1 * 65536));
        return int(std::min<int64_t>(n, most));
    }

private:
    static constexpr const char* kMimeType = "application/x-cakeparty-plain-cells";

    struct Cell {
        uint32_t colour = 0;
        uint8_t run[4] = {};  // cells of the same colour right, left, down and up, this one included; 0: not plain
    };

    void build(const Source& s);  // with AVX2, as only the wide path takes cells

    // Each plain cell's runs of plain cells of its colour, `plain` saying which are.
    void countRuns(const std::vector<uint8_t>& plain) {
        const auto same = [&](int cx, int cy, const Cell& c) {
            return plain[size_t(cy) * cw_ + cx] && cell(cx, cy).colour == c.colour;
        };
        const auto extend = [](uint8_t next) { return uint8_t(std::min(255, 1 + next)); };
        for (int cy = 0; cy < ch_; ++cy) {
            for (int cx = cw_ - 1; cx >= 0; --cx) {
                Cell& c = cell(cx, cy);
                if (plain[size_t(cy) * cw_ + cx]) c.run[0] = extend(cx + 1 < cw_ && same(cx + 1, cy, c) ? cell(cx + 1, cy).run[0] : 0);
            }
            for (int cx = 0; cx < cw_; ++cx) {
                Cell& c = cell(cx, cy);
                if (plain[size_t(cy) * cw_ + cx]) c.run[1] = extend(cx > 0 && same(cx - 1, cy, c) ? cell(cx - 1, cy).run[1] : 0);
            }
        }
        for (int cx = 0; cx < cw_; ++cx) {
            for (int cy = ch_ - 1; cy >= 0; --cy) {
                Cell& c = cell(cx, cy);
                if (plain[size_t(cy) * cw_ + cx]) c.run[2] = extend(cy + 1 < ch_ && same(cx, cy + 1, c) ? cell(cx, cy + 1).run[2] : 0);
            }
            for (int cy = 0; cy < ch_; ++cy) {
                Cell& c = cell(cx, cy);
                if (plain[size_t(cy) * cw_ + cx]) c.run[3] = extend(cy > 0 && same(cx, cy - 1, c) ? cell(cx, cy - 1).run[3] : 0);
            }
        }
    }

    // How many of p, p + d, p + 2d, ... lie in [lo, hi), counting from p (which does).
    static int64_t stepsWithin(int64_t p, int64_t d, int64_t lo, int64_t hi) {
        if (d > 0) return (hi - p + d - 1) / d;
        if (d < 0) return (p - lo) / -d + 1;
        return INT64_MAX;
    }
    Cell& cell(int cx, int cy) { return cells_[size_t(cy) * cw_ + cx]; }

    int cw_ = 0, ch_ = 0;
    std::vector<Cell> cells_;
};

}  // namespace engine::blit
