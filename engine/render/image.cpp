/*
 * Copies a cairo image surface into straight-alpha RGBA bytes, reads single pixels from them and
 * saves them as PNG. The copy sets width, height and the bytes together, and the other methods
 * index by that agreement. A surface that cannot be read yields an empty picture, which saving
 * then refuses.
 */
#include "engine/render/image.h"

#include "engine/io/atomic_file.h"
#include "engine/io/diagnostics.h"
#include "engine/render/png_writer.h"
#include "engine/render/premultiplied.h"

namespace engine {

Color4B Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    // Widening y first keeps the offset from overflowing an int. With width 10, pixel (3, 2)
    // starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

Image Image::fromSurface(cairo_surface_t* s) {
    Image img;
    if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE)
        return img;
    const cairo_format_t fmt = cairo_image_surface_get_format(s);
    if (fmt != CAIRO_FORMAT_ARGB32 && fmt != CAIRO_FORMAT_RGB24) return img;
    // Drawing cairo still holds back must reach memory before the pixels are read.
    cairo_surface_flush(s);
    img.width = cairo_image_surface_get_width(s);
    img.height = cairo_image_surface_get_height(s);
    img.rgba.resize(size_t(img.width) * img.height * 4);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.height; ++y) {
        // Rows are found by stride, which may exceed width * 4. Pixels are native-endian 32-bit
        // words, so they are read whole, not byte by byte.
        auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < img.width; ++x) {
            // RGB24 leaves the top byte undefined: it is opaque.
            const Color4B c = unpremultiply(fmt == CAIRO_FORMAT_RGB24 ? row[x] | 0xff000000u : row[x]);
            uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return img;
}

bool Image::saveToFile(const std::string& path, bool withAlpha) const {
    if (empty() || rgba.size() != size_t(width) * height * 4) {
        diag::report(path, "nothing to save: the picture is empty");
        return false;
    }
    std::string png;
    if (withAlpha) {
        png = encodePng(width, height, 4, rgba);
    } else {
        std::vector<uint8_t> rgb(size_t(width) * height * 3);
        // Scaling by alpha gives the colour as seen over black, so alpha 0 turns black.
        for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
            const uint32_t a = rgba[i + 3];
            for (int c = 0; c < 3; ++c) rgb[j + c] = uint8_t(scale255(rgba[i + c], a));
        }
        png = encodePng(width, height, 3, rgb);
    }
    if (png.empty()) {
        diag::report(path, "cannot encode the picture");
        return false;
    }
    return writeFileAtomic(path, png);
}

}  // namespace engine
