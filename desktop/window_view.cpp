#include "desktop/window_view.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <vector>

#include "desktop/screen.h"
#include "engine/render/bar_backdrop.h"
#include "engine/render/frame_stretch.h"
#include "engine/render/renderer.h"

namespace cakeparty {

namespace {

// Whether the window's pixels are laid out as cairo's (32 bits, blue in the low byte), so that
// frame pixels are copied as they are and cairo can paint there directly.
bool cairoLayout(const SDL_Surface* out) {
    const uint32_t f = out->format->format;
    return (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888) && !SDL_MUSTLOCK(out);
}

// An SDL view of a cairo ARGB32 surface's pixels (no copy), in the window's own format where
// the layout allows (a blit is then a plain copy); free with SDL_FreeSurface.
SDL_Surface* wrap(cairo_surface_t* s, const SDL_Surface* out) {
    cairo_surface_flush(s);
    SDL_Surface* v = SDL_CreateRGBSurfaceWithFormatFrom(
        cairo_image_surface_get_data(s), cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), 32,
        cairo_image_surface_get_stride(s), cairoLayout(out) ? out->format->format : uint32_t(SDL_PIXELFORMAT_ARGB8888));
    if (v) SDL_SetSurfaceBlendMode(v, SDL_BLENDMODE_NONE);
    return v;
}

// The window's pixels outside the game's place: left, right, above, below (some empty).
std::array<SDL_Rect, 4> barPieces(const engine::ViewFit& fit, const SDL_Surface* out) {
    return {SDL_Rect{0, 0, fit.x, out->h}, SDL_Rect{fit.x + fit.w, 0, out->w - fit.x - fit.w, out->h},
            SDL_Rect{0, 0, out->w, fit.y}, SDL_Rect{0, fit.y + fit.h, out->w, out->h - fit.y - fit.h}};
}

// Paints the bars around `fit` into `out` (the window's surface): straight onto its pixels where
// cairo can, otherwise each through a picture of its own size.
void showBars(SDL_Surface* out, const engine::ViewFit& fit, const engine::BarBackdrop& bars) {
    const engine::PixelBox game{fit.x, fit.y, fit.x + fit.w, fit.y + fit.h};
    if (cairoLayout(out)) {
        cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(out->pixels),
                                                                 CAIRO_FORMAT_RGB24, out->w, out->h, out->pitch);
        cairo_t* cr = cairo_create(s);
        engine::paintBars(cr, game, out->w, out->h, bars);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(s);
        if (ok) return;
    }
    for (SDL_Rect r : barPieces(fit, out)) {
        if (r.w <= 0 || r.h <= 0) continue;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.w, r.h);
        cairo_t* cr = cairo_create(s);
        cairo_translate(cr, -r.x, -r.y);
        engine::paintBars(cr, game, out->w, out->h, bars);
        cairo_destroy(cr);
        if (SDL_Surface* v = wrap(s, out)) {
            SDL_BlitSurface(v, nullptr, out, &r);
            SDL_FreeSurface(v);
        }
        cairo_surface_destroy(s);
    }
}

}  // namespace

WindowView::~WindowView() {
    if (stretched_) SDL_FreeSurface(stretched_);
}

void WindowView::outputSize(int* w, int* h) const {
    // What the window shows is its surface; its size is the window's pixels.
    if (SDL_Surface* s = SDL_GetWindowSurface(window_)) {
        *w = s->w;
        *h = s->h;
        return;
    }
    SDL_GetWindowSizeInPixels(window_, w, h);
}

void WindowView::toPixels(float x, float y, float* px, float* py) const {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    outputSize(&ow, &oh);
    *px = x * float(ow) / float(std::max(1, ww));
    *py = y * float(oh) / float(std::max(1, wh));
}

bool WindowView::present(Screen& screen) {
    SDL_Surface* out = SDL_GetWindowSurface(window_);
    std::vector<engine::PixelBox> changed = screen.takeChanged();
    if (!out) return false;
    const engine::ViewFit fit = screen.fit();
    cairo_surface_t* frame = screen.renderer().frame();
    const int fw = cairo_image_surface_get_width(frame), fh = cairo_image_surface_get_height(frame);
    const bool sameFit = fit.x == shownFit_.x && fit.y == shownFit_.y && fit.w == shownFit_.w && fit.h == shownFit_.h;
    if (!sameFit || out->w != shownW_ || out->h != shownH_) whole_ = true;
    const bool bars = fit.hasBars(out->w, out->h) && (whole_ || screen.barsVersion() != shownBars_);
    if (!whole_ && !bars && changed.empty()) return false;

    std::vector<SDL_Rect> sent;
    if (bars) {
        showBars(out, fit, screen.bars());
        shownBars_ = screen.barsVersion();
        if (!whole_)
            for (SDL_Rect r : barPieces(fit, out))
                if (r.w > 0 && r.h > 0) sent.push_back(r);
    }
    if (whole_) changed = {{0, 0, fw, fh}};
    SDL_Surface* src = wrap(frame, out);
    if (src) {
        if (fw == fit.w && fh == fit.h) {
            // The frame is drawn at the window's pixels: what changed is copied as it is.
            for (const engine::PixelBox& d : changed) {
                const engine::PixelBox b = d.intersect({0, 0, fw, fh});
                if (b.empty()) continue;
                SDL_Rect from{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0}, to{fit.x + b.x0, fit.y + b.y0, from.w, from.h};
                SDL_BlitSurface(src, &from, out, &to);
                if (!whole_) sent.push_back(to);
            }
        } else if (!changed.empty()) {
            // A taller launch frame: the design's stretch, smooth, over the whole place.
            if (!stretched_ || stretched_->w != fit.w || stretched_->h != fit.h) {
                if (stretched_) SDL_FreeSurface(stretched_);
                stretched_ = SDL_CreateRGBSurfaceWithFormat(0, fit.w, fit.h, 32, SDL_PIXELFORMAT_ARGB8888);
            }
            if (stretched_) {
                cairo_surface_t* dst = cairo_image_surface_create_for_data(
                    static_cast<unsigned char*>(stretched_->pixels), CAIRO_FORMAT_ARGB32, fit.w, fit.h, stretched_->pitch);
                engine::stretchFrame(frame, dst);
                cairo_surface_destroy(dst);
                SDL_SetSurfaceBlendMode(stretched_, SDL_BLENDMODE_NONE);
                SDL_Rect to{fit.x, fit.y, fit.w, fit.h};
                SDL_BlitSurface(stretched_, nullptr, out, &to);
                if (!whole_) sent.push_back(to);
            }
        }
        SDL_FreeSurface(src);
    }
    if (whole_) SDL_UpdateWindowSurface(window_);
    else if (!sent.empty()) SDL_UpdateWindowSurfaceRects(window_, sent.data(), int(sent.size()));
    else return false;
    whole_ = false;
    shownFit_ = fit;
    shownW_ = out->w;
    shownH_ = out->h;
    ++presents_;
    return true;
}

}  // namespace cakeparty
