#include "desktop/screen.h"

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
    if (renderer_->pixelWidth() != int(win.width) || renderer_->pixelHeight() != int(win.height))
        renderer_ = std::make_unique<engine::Renderer>(int(win.width), int(win.height));
    renderer_->setWaitForPictures(waitForPictures);
    renderer_->takeMissedPictures();
    renderer_->beginFrame();
    renderer_->clear({0, 0, 0, 255});
    engine::Director::getInstance()->drawScene(*renderer_);
    renderer_->endFrame();
    renderer_->flush();
}

bool Screen::save(const std::string& path) const {
    return engine::Image::fromSurface(renderer_->frame()).saveToFile(path, false);
}

}  // namespace cakeparty
