// Small rigs written from the skeleton JSON format, each in a folder of its own with one atlas
// page: "white" and "black" 16 x 16 squares (also as "step01" and "step02"), and "pair" (8 x 6:
// left half green, right half blue), packed turned clockwise into a 6 x 8 footprint.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/fx/skeleton/skeleton_node.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"

namespace skeleton_rigs {

/// A box (a pose's bounds, say) against one worked out by hand.
inline void expectBox(const engine::Rect& b, float x, float y, float w, float h, float tol = 0.01f) {
    EXPECT_NEAR(b.getMinX(), x, tol);
    EXPECT_NEAR(b.getMinY(), y, tol);
    EXPECT_NEAR(b.size.width, w, tol);
    EXPECT_NEAR(b.size.height, h, tol);
}

inline const char* kAtlas =
    "\nrig.png\nsize: 64,32\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "white\n  rotate: false\n  xy: 0, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n"
    "black\n  rotate: false\n  xy: 16, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n"
    "pair\n  rotate: true\n  xy: 40, 4\n  size: 8, 6\n  orig: 8, 6\n  offset: 0, 0\n  index: -1\n"
    "step01\n  rotate: false\n  xy: 0, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n"
    "step02\n  rotate: false\n  xy: 16, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n";

class Folder {
public:
    explicit Folder(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() / ("cakeparty_rig_" + name + "_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_);
        write("rig.atlas", kAtlas);
        cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 32);
        cairo_t* cr = cairo_create(page);
        auto fill = [&](double x, double y, double w, double h, double r, double g, double b) {
            cairo_set_source_rgb(cr, r, g, b);
            cairo_rectangle(cr, x, y, w, h);
            cairo_fill(cr);
        };
        fill(0, 0, 16, 16, 1, 1, 1);
        fill(16, 0, 16, 16, 0, 0, 0);
        fill(40, 4, 6, 4, 0, 1, 0);  // the picture's left half is the footprint's top
        fill(40, 8, 6, 4, 0, 0, 1);
        cairo_destroy(cr);
        cairo_surface_write_to_png(page, path("rig.png").c_str());
        cairo_surface_destroy(page);
    }
    ~Folder() {
        engine::TextureCache::getInstance().removeAllTextures();
        std::filesystem::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    /// A node from `json` (written as rig.json) and the shared atlas.
    engine::SkeletonNodePtr node(const std::string& json) const {
        write("rig.json", json);
        return engine::SkeletonNode::createWithFile(path("rig.json"), path("rig.atlas"));
    }

private:
    std::filesystem::path dir_;
};

/// Draws the node alone into a w x h frame (one pixel a point) and reads it back.
inline engine::Image render(engine::Node& n, int w, int h, engine::Color4B background = {}) {
    engine::Renderer r(w, h);
    r.clear(background);
    n.visit(r, engine::AffineTransform::identity());
    r.flush();
    return r.readPixels();
}

}  // namespace skeleton_rigs
