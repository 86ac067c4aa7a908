#include "desktop/screen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/director.h"
#include "engine/render/frame_stretch.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"

namespace cakeparty {

namespace {

engine::Size designCanvas() { return engine::Director::getInstance()->getWinSize(); }

constexpr float kMaxScale = 4;

}  // namespace

Screen::Screen() {
    const engine::Size win = designCanvas();
    renderer_ = std::make_unique<engine::Renderer>(int(win.width), int(win.height));
}

Screen::~Screen() = default;

void Screen::setOutput(int width, int height) {
    outputW_ = std::max(0, width);
    outputH_ = std::max(0, height);
}

engine::ViewFit Screen::fit() const {
    const engine::Size win = designCanvas();
    if (outputW_ <= 0 || outputH_ <= 0) return {0, 0, int(win.width), int(win.height), 1};
    // The launch frame's shape is the layout's: a taller one is stretched to it, as the design fits.
    const engine::Size frame = engine::Director::getInstance()->getFrameSize();
    const bool portraitLaunch = frame.width > 0 && frame.height > 0 && (frame.width < frame.height) == (win.width < win.height);
    engine::ViewFit f = engine::fitView(win, portraitLaunch ? frame : win, outputW_, outputH_);
    // Past an 8K screen's pixels a point the picture is enlarged on its way instead: a frame
    // bigger still would cost far more memory than it shows.
    f.scale = std::min(f.scale, kMaxScale);
    return f;
}

void Screen::prepare() {
    const engine::Size win = designCanvas();
    const engine::ViewFit f = fit();
    if (renderer_->pixelWidth() != int(std::lround(win.width * f.scale)) ||
        renderer_->pixelHeight() != int(std::lround(win.height * f.scale)) || renderer_->scale() != f.scale) {
        renderer_ = std::make_unique<engine::Renderer>(int(win.width), int(win.height), f.scale);
        changed_.clear();
        barsKnown_ = false;
    }
}

void Screen::draw(bool waitForPictures) {
    // One frame is enough: the frame is noted before any pixel is drawn, so a frame that misses
    // a picture leaves the last one untouched.
    prepare();
    const engine::ViewFit f = fit();
    renderer_->setWaitForPictures(waitForPictures);
    renderer_->takeMissedPictures();
    renderer_->beginFrame();
    renderer_->clear({0, 0, 0, 255});
    engine::Director::getInstance()->drawScene(*renderer_);
    renderer_->endFrame();
    renderer_->flush();
    const auto& drawn = renderer_->damage();
    const int fw = renderer_->pixelWidth(), fh = renderer_->pixelHeight();
    if (f.hasBars(outputW_, outputH_)) {
        const bool sides = f.w < outputW_;
        bool stale = !barsKnown_ || bars_.sides != sides;
        for (const engine::PixelBox& b : drawn) stale = stale || bars_.touches(b, fw, fh);
        if (stale) {
            // Only a change the averages show is a new backdrop.
            engine::BarBackdrop b = engine::makeBarBackdrop(renderer_->frame(), sides);
            if (!barsKnown_ || b.sides != bars_.sides || b.first.rgba != bars_.first.rgba ||
                b.second.rgba != bars_.second.rgba) {
                bars_ = std::move(b);
                ++barsVersion_;
            }
            barsKnown_ = true;
        }
    }
    changed_.insert(changed_.end(), drawn.begin(), drawn.end());
    // Many draws between two looks (shots in a row): their outline is enough.
    if (changed_.size() > 256) {
        engine::PixelBox all;
        for (const engine::PixelBox& b : changed_) all = all.unite(b);
        changed_ = {all};
    }
}

std::vector<engine::PixelBox> Screen::takeChanged() { return std::exchange(changed_, {}); }

bool Screen::save(const std::string& path) const { return outputImage().saveToFile(path, false); }

engine::Image Screen::outputImage() const {
    const engine::ViewFit f = fit();
    cairo_surface_t* frame = renderer_->frame();
    const int fw = cairo_image_surface_get_width(frame), fh = cairo_image_surface_get_height(frame);
    if (!f.hasBars(outputW_, outputH_) && fw == f.w && fh == f.h) return engine::Image::fromSurface(frame);
    // The output as a window shows it: the bars, and the frame stretched onto its place.
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, outputW_), std::max(1, outputH_));
    cairo_t* cr = cairo_create(out);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    const engine::PixelBox place{f.x, f.y, f.x + f.w, f.y + f.h};
    engine::paintBars(cr, place, outputW_, outputH_, bars_);
    engine::paintStretched(cr, frame, place);
    cairo_destroy(cr);
    engine::Image image = engine::Image::fromSurface(out);
    cairo_surface_destroy(out);
    return image;
}

}  // namespace cakeparty
