#include "web/web_view.h"

#include <emscripten.h>
#include <wasm_simd128.h>

#include <cairo.h>

#include "desktop/screen.h"
#include "engine/render/bar_backdrop.h"
#include "engine/render/frame_stretch.h"
#include "engine/render/renderer.h"

namespace cakeparty {

namespace {

// clang-format off
EM_JS(void, cakeCanvasSize, (int* w, int* h), {
    const c = Module.canvas, r = window.devicePixelRatio || 1;
    HEAP32[w >> 2] = Math.max(1, Math.round(c.clientWidth * r));
    HEAP32[h >> 2] = Math.max(1, Math.round(c.clientHeight * r));
});

// Puts the box (x, y, w, h) of the RGBA output at `rgba` (ow x oh) into the canvas.
EM_JS(void, cakeCanvasPut, (const uint8_t* rgba, int ow, int oh, int x, int y, int w, int h), {
    const c = Module.canvas;
    if (!Module.firstFrameAt) Module.firstFrameAt = performance.now();
    if (c.width != ow || c.height != oh) { c.width = ow; c.height = oh; }
    if (!Module.cakeContext || Module.cakeContext.canvas !== c) Module.cakeContext = c.getContext('2d', {alpha: false});
    const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, ow * oh * 4), ow, oh);
    Module.cakeContext.putImageData(image, 0, 0, x, y, w, h);
});
// clang-format on

// Opaque ARGB32 (the frame) -> RGBA, the box (x0, y0)..(x1, y1) of `from` into `to` at (dx, dy).
void toRgba(cairo_surface_t* from, engine::PixelBox b, uint8_t* to, int toW, int dx, int dy) {
    const unsigned char* data = cairo_image_surface_get_data(from);
    const int stride = cairo_image_surface_get_stride(from);
    for (int y = b.y0; y < b.y1; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        auto* out = reinterpret_cast<uint32_t*>(to + (size_t(y + dy) * toW + dx) * 4);
        int x = b.x0;
        // Four at a time: each pixel's blue and red bytes swapped, alpha set.
        const v128_t order = wasm_i8x16_make(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
        const v128_t opaque = wasm_i32x4_splat(int32_t(0xff000000u));
        for (; x + 4 <= b.x1; x += 4)
            wasm_v128_store(out + x, wasm_v128_or(wasm_i8x16_swizzle(wasm_v128_load(in + x), order), opaque));
        for (; x < b.x1; ++x) {
            const uint32_t p = in[x];
            out[x] = 0xff000000u | (p & 0xff) << 16 | (p & 0xff00) | (p >> 16 & 0xff);
        }
    }
}

}  // namespace

void WebView::outputSize(int* w, int* h) { cakeCanvasSize(w, h); }

bool WebView::present(Screen& screen) {
    std::vector<engine::PixelBox> changed = screen.takeChanged();
    cairo_surface_t* frame = screen.renderer().frame();
    cairo_surface_flush(frame);
    const int fw = cairo_image_surface_get_width(frame), fh = cairo_image_surface_get_height(frame);
    // A screen given no output (a script's run, as headless) is shown as its frame.
    const bool own = screen.outputWidth() > 0 && screen.outputHeight() > 0;
    const int ow = own ? screen.outputWidth() : fw, oh = own ? screen.outputHeight() : fh;
    const engine::ViewFit fit = own ? screen.fit() : engine::ViewFit{0, 0, fw, fh, 1};
    const bool sameFit = fit.x == shownFit_.x && fit.y == shownFit_.y && fit.w == shownFit_.w && fit.h == shownFit_.h;
    if (!sameFit || ow != shownW_ || oh != shownH_) whole_ = true;
    const bool bars = fit.hasBars(ow, oh) && (whole_ || screen.barsVersion() != shownBars_);
    if (!whole_ && !bars && changed.empty()) return false;
    if (rgba_.size() != size_t(ow) * oh * 4) rgba_.assign(size_t(ow) * oh * 4, 0);
    if (bars || whole_) {
        // The whole output: the bars painted around the game's place, then the frame.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ow, oh);
        cairo_t* cr = cairo_create(s);
        engine::paintBars(cr, {fit.x, fit.y, fit.x + fit.w, fit.y + fit.h}, ow, oh, screen.bars());
        cairo_destroy(cr);
        cairo_surface_flush(s);
        toRgba(s, {0, 0, ow, oh}, rgba_.data(), ow, 0, 0);
        cairo_surface_destroy(s);
        shownBars_ = screen.barsVersion();
        changed = {{0, 0, fw, fh}};
        whole_ = true;  // the bars too go to the canvas
    }
    if (fw == fit.w && fh == fit.h) {
        for (const engine::PixelBox& d : changed) {
            const engine::PixelBox b = d.intersect({0, 0, fw, fh});
            if (!b.empty()) toRgba(frame, b, rgba_.data(), ow, fit.x, fit.y);
        }
    } else if (!changed.empty()) {
        // A taller launch frame: the design's stretch, smooth, over the whole place.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, fit.w, fit.h);
        engine::stretchFrame(frame, s);
        toRgba(s, {0, 0, fit.w, fit.h}, rgba_.data(), ow, fit.x, fit.y);
        cairo_surface_destroy(s);
        changed = {{0, 0, fw, fh}};
        whole_ = true;
    }
    if (whole_) {
        cakeCanvasPut(rgba_.data(), ow, oh, 0, 0, ow, oh);
    } else {
        for (const engine::PixelBox& d : changed) {
            const engine::PixelBox b = d.intersect({0, 0, fw, fh});
            if (!b.empty()) cakeCanvasPut(rgba_.data(), ow, oh, fit.x + b.x0, fit.y + b.y0, b.x1 - b.x0, b.y1 - b.y0);
        }
    }
    whole_ = false;
    shownFit_ = fit;
    shownW_ = ow;
    shownH_ = oh;
    return true;
}

}  // namespace cakeparty
