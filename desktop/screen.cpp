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
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (!back_ || back_->pixelWidth() != int(win.width) || back_->pixelHeight() != int(win.height))
        back_ = std::make_unique<engine::Renderer>(int(win.width), int(win.height));
    back_->setWaitForPictures(waitForPictures);
    back_->takeMissedPictures();
    back_->clear({0, 0, 0, 255});
    engine::Director::getInstance()->drawScene(*back_);
    back_->flush();
    if (back_->takeMissedPictures()) return;
    std::swap(renderer_, back_);
}

bool Screen::save(const std::string& path) const {
    return engine::Image::fromSurface(renderer_->frame()).saveToFile(path, false);
}

}  // namespace cakeparty
