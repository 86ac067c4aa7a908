#include "desktop/screen.h"

#include <utility>

#include "engine/core/director.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"

namespace cakeparty {

Screen::Screen() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    renderer_ = std::make_unique<engine::Renderer>(int(win.width), int(win.height));
}

Screen::~Screen() = default;

void Screen::draw(bool waitForPictures) {
    // One frame is enough: the frame is noted before any pixel is drawn, so a frame that misses
    // a picture leaves the last one untouched.
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (renderer_->pixelWidth() != int(win.width) || renderer_->pixelHeight() != int(win.height)) {
        renderer_ = std::make_unique<engine::Renderer>(int(win.width), int(win.height));
        changed_.clear();
    }
    renderer_->setWaitForPictures(waitForPictures);
    renderer_->takeMissedPictures();
    renderer_->beginFrame();
    renderer_->clear({0, 0, 0, 255});
    engine::Director::getInstance()->drawScene(*renderer_);
    renderer_->endFrame();
    renderer_->flush();
    const auto& drawn = renderer_->damage();
    changed_.insert(changed_.end(), drawn.begin(), drawn.end());
    // Many draws between two looks (shots in a row): their outline is enough.
    if (changed_.size() > 256) {
        engine::PixelBox all;
        for (const engine::PixelBox& b : changed_) all = all.unite(b);
        changed_ = {all};
    }
}

std::vector<engine::PixelBox> Screen::takeChanged() { return std::exchange(changed_, {}); }

bool Screen::save(const std::string& path) const {
    return engine::Image::fromSurface(renderer_->frame()).saveToFile(path, false);
}

}  // namespace cakeparty
