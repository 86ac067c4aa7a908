/*
 * Renders chosen nodes off screen and writes the result to a file, so that a later scene can load
 * it as one picture.
 */
#include "game/decoration/save_picture.h"

#include "engine/core/director.h"
#include "engine/io/file_utils.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture_cache.h"
#include "game/app/globals.h"

namespace cakeparty {

bool savePicture(const std::vector<engine::Node*>& nodes, const std::string& file) {
    engine::TextureCache::getInstance().removeAllTextures();
    const auto ds = designScale();
    auto canvas = engine::RenderTexture::create(int(768 * ds.x), int(1024 * ds.y));
    engine::Node* scene = engine::Director::getInstance()->getRunningScene();
    // The scene's own vertical scale is remembered and put back after the save, whether or not the
    // save worked.
    const float scaleY = scene ? scene->getScaleY() : 1;
    if (scene) scene->setScaleY(1);
    canvas->begin();
    for (engine::Node* n : nodes)
        if (n) canvas->drawNode(*n);
    canvas->end();
    const bool ok = canvas->saveToFile(engine::FileUtils::getInstance().getWritablePath() + file, true);
    if (scene) scene->setScaleY(scaleY);
    return ok;
}

}  // namespace cakeparty
