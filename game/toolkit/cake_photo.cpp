/*
 * Hands artwork from one scene to the next as a picture file. Capture_Cake_Photo() draws nodes off
 * screen and starts the save, and loadCakePhoto() later makes a sprite of the result. Both go
 * through cakePhotoPath(), so they agree on the file.
 */
#include "game/toolkit/cake_photo.h"

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/io/file_utils.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture_cache.h"
#include "game/app/globals.h"

namespace cakeparty {

std::string cakePhotoPath(const std::string& fileName) {
    return engine::FileUtils::getInstance().getWritablePath() + fileName;
}

void Capture_Cake_Photo(const std::vector<engine::Node*>& nodes, const std::string& fileName, bool withAlpha,
                        std::function<void(bool saved)> then) {
    // A sprite made later from this path must decode the new file, not an older capture.
    engine::TextureCache::getInstance().removeAllTextures();

    const auto ds = designScale();
    // The size is cut to whole pixels; a design scale of 1.5 on both axes gives 1152 × 1536.
    auto canvas = engine::RenderTexture::create(int(768 * ds.x), int(1024 * ds.y));

    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    const float scaleY = running ? running->getScaleY() : 1.0f;
    if (running) running->setScaleY(1.0f);

    canvas->begin();
    for (engine::Node* n : nodes)
        if (n) canvas->drawNode(*n);
    canvas->end();

    // Restored as soon as the drawing ends, because the scene stays in use while the save runs on.
    if (running) running->setScaleY(scaleY);
    canvas->saveToFileInBackground(cakePhotoPath(fileName), withAlpha, std::move(then));
}

engine::SpritePtr loadCakePhoto(const std::string& fileName) {
    auto texture = engine::TextureCache::getInstance().addImage(cakePhotoPath(fileName));
    return texture ? engine::Sprite::createWithTexture(texture) : engine::Sprite::create();
}

}  // namespace cakeparty
