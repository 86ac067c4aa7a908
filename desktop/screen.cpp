#include "desktop/screen.h"

#include <fstream>

#include "engine/core/director.h"
#include "engine/io/atomic_file.h"
#include "engine/render/png_writer.h"
#include "engine/render/renderer.h"

namespace cakeparty {

Screen::Screen() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    renderer_ = std::make_unique<engine::Renderer>(int(win.width), int(win.height));
}

Screen::~Screen() = default;

void Screen::draw() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (renderer_->pixelWidth() != int(win.width) || renderer_->pixelHeight() != int(win.height))
        renderer_ = std::make_unique<engine::Renderer>(int(win.width), int(win.height));
    renderer_->clear({0, 0, 0, 255});
    engine::Director::getInstance()->drawScene(*renderer_);
    renderer_->flush();
}

bool Screen::save(const std::string& path) const {
    cairo_surface_t* s = renderer_->frame();
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];  // the frame is opaque: premultiplied equals straight
            uint8_t* o = &rgb[(size_t(y) * w + x) * 3];
            o[0] = uint8_t(p >> 16);
            o[1] = uint8_t(p >> 8);
            o[2] = uint8_t(p);
        }
    }
    const std::string png = engine::encodePng(w, h, 3, rgb);
    return !png.empty() && engine::writeFileAtomic(path, png);
}

}  // namespace cakeparty
