/*
 * Loads a PNG icon with cairo, converts its pixels to the straight alpha SDL expects and hands
 * them to the window. Any failure along the way skips the conversion and leaves the window as it
 * was.
 */
#include "desktop/window_icon.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>

#ifndef CAKEPARTY_APP_ID
// Must be a string literal, since it is joined to ".png" at compile time.
#define CAKEPARTY_APP_ID "cakeparty"
#endif

namespace cakeparty {

namespace {
constexpr const char* kIconName = CAKEPARTY_APP_ID ".png";
}  // namespace

void setWindowIcon(SDL_Window* window, const std::string& assets) {
    const auto png = std::filesystem::path(assets) / ".." / "icons" / "hicolor" / "64x64" / "apps" / kIconName;
    cairo_surface_t* icon = cairo_image_surface_create_from_png(png.c_str());
    const int w = cairo_image_surface_get_width(icon), h = cairo_image_surface_get_height(icon);
    // On a failed load cairo returns an error surface, not null, so the size calls above are
    // harmless and the status decides here. Other formats are refused because the loop reads alpha
    // from the top byte.
    SDL_Surface* s = cairo_surface_status(icon) == CAIRO_STATUS_SUCCESS &&
                             cairo_image_surface_get_format(icon) == CAIRO_FORMAT_ARGB32
                         ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)
                         : nullptr;
    if (s) {
        cairo_surface_flush(icon);
        const unsigned char* from = cairo_image_surface_get_data(icon);
        const int stride = cairo_image_surface_get_stride(icon);
        // Cairo keeps colours premultiplied by alpha; the window system wants them straight.
        for (int y = 0; y < h; ++y) {
            const auto* in = reinterpret_cast<const uint32_t*>(from + size_t(y) * stride);
            auto* out = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(s->pixels) + size_t(y) * s->pitch);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = in[x], a = p >> 24;
                // Divides by alpha, rounding to nearest: a channel of 64 at alpha 128 gives (16320
                // + 64) / 128 = 128. Alpha 0 gives 0 and avoids dividing by zero.
                auto un = [&](int shift) { return a ? (((p >> shift) & 0xff) * 255 + a / 2) / a : 0u; };
                out[x] = a << 24 | un(16) << 16 | un(8) << 8 | un(0);
            }
        }
        SDL_SetWindowIcon(window, s);
        SDL_FreeSurface(s);
    }
    cairo_surface_destroy(icon);
}

}  // namespace cakeparty
