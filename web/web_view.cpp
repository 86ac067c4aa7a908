#include "web/web_view.h"

#include <algorithm>
#include <cstring>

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
EM_JS(void, cakeCanvasPut, (const uint8_t* rgba, int ow, int oh, int x, int y, int w, int h, int shown), {
    const c = Module.canvas;
    if (shown && !Module.firstFrameAt) Module.firstFrameAt = performance.now();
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

void WebView::outputOf(const Screen& screen, int* w, int* h, engine::ViewFit* fit) {
    cairo_surface_t* frame = const_cast<Screen&>(screen).renderer().frame();
    const int fw = cairo_image_surface_get_width(frame), fh = cairo_image_surface_get_height(frame);
    // A screen given no output (a script's run, as headless) is shown as its frame.
    const bool own = screen.outputWidth() > 0 && screen.outputHeight() > 0;
    *w = own ? screen.outputWidth() : fw;
    *h = own ? screen.outputHeight() : fh;
    *fit = own ? screen.fit() : engine::ViewFit{0, 0, fw, fh, 1};
}

void WebView::fitOutput(int w, int h) {
    if (rgba_.size() != size_t(w) * h * 4) rgba_.assign(size_t(w) * h * 4, 0);
}

void WebView::prepare(const Screen& screen) {
    int ow = 0, oh = 0;
    engine::ViewFit fit;
    outputOf(screen, &ow, &oh, &fit);
    fitOutput(ow, oh);
    // The canvas's first put of its whole size makes its store, which costs as much as drawing
    // a busy frame: done now, in black, while the page is still starting.
    // Doubled by copies, not filled pixel by pixel: a loop run millions of times at the start has
    // the browser make fast code of the whole start-up (much inlined into it), on the core the
    // splash's frames need, for code that never runs again.
    auto* px = reinterpret_cast<uint32_t*>(rgba_.data());
    const size_t n = size_t(ow) * oh;
    if (n > 0) px[0] = 0xff000000u;
    for (size_t done = 1; done < n; done *= 2) std::memcpy(px + done, px, std::min(done, n - done) * sizeof(uint32_t));
    cakeCanvasPut(rgba_.data(), ow, oh, 0, 0, ow, oh, 0);
}

bool WebView::present(Screen& screen) {
    std::vector<engine::PixelBox> changed = screen.takeChanged();
    cairo_surface_t* frame = screen.renderer().frame();
    cairo_surface_flush(frame);
    const int fw = cairo_image_surface_get_width(frame), fh = cairo_image_surface_get_height(frame);
    int ow = 0, oh = 0;
    engine::ViewFit fit;
    outputOf(screen, &ow, &oh, &fit);
    const bool sameFit = fit.x == shownFit_.x && fit.y == shownFit_.y && fit.w == shownFit_.w && fit.h == shownFit_.h;
    if (!sameFit || ow != shownW_ || oh != shownH_) whole_ = true;
    const bool bars = fit.hasBars(ow, oh) && (whole_ || screen.barsVersion() != shownBars_);
    if (!whole_ && !bars && changed.empty()) return false;
    fitOutput(ow, oh);
    if (bars || whole_) {
        // The whole output: the bars painted around the game's place, then the frame. Each bar
        // is painted whole in a picture of its own size, shifted by whole pixels to where it
        // lies: the same pixels as one picture of the output, without filling all of it.
        const engine::PixelBox place{fit.x, fit.y, fit.x + fit.w, fit.y + fit.h};
        const bool sides = screen.bars().sides;
        const engine::PixelBox around[] = {
            sides ? engine::PixelBox{0, 0, place.x0, oh} : engine::PixelBox{0, 0, ow, place.y0},
            sides ? engine::PixelBox{place.x1, 0, ow, oh} : engine::PixelBox{0, place.y1, ow, oh},
            sides ? engine::PixelBox{place.x0, 0, place.x1, place.y0} : engine::PixelBox{0, place.y0, place.x0, place.y1},
            sides ? engine::PixelBox{place.x0, place.y1, place.x1, oh} : engine::PixelBox{place.x1, place.y0, ow, place.y1}};
        for (const engine::PixelBox& bar : around) {
            const engine::PixelBox b = bar.intersect({0, 0, ow, oh});
            if (b.empty()) continue;
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.x1 - b.x0, b.y1 - b.y0);
            cairo_t* cr = cairo_create(s);
            cairo_translate(cr, -b.x0, -b.y0);
            engine::paintBars(cr, place, ow, oh, screen.bars());
            cairo_destroy(cr);
            cairo_surface_flush(s);
            toRgba(s, {0, 0, b.x1 - b.x0, b.y1 - b.y0}, rgba_.data(), ow, b.x0, b.y0);
            cairo_surface_destroy(s);
        }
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
        cakeCanvasPut(rgba_.data(), ow, oh, 0, 0, ow, oh, 1);
    } else {
        for (const engine::PixelBox& d : changed) {
            const engine::PixelBox b = d.intersect({0, 0, fw, fh});
            if (!b.empty()) cakeCanvasPut(rgba_.data(), ow, oh, fit.x + b.x0, fit.y + b.y0, b.x1 - b.x0, b.y1 - b.y0, 1);
        }
    }
    whole_ = false;
    shownFit_ = fit;
    shownW_ = ow;
    shownH_ = oh;
    return true;
}

}  // namespace cakeparty
