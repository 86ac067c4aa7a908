// Set-up for the toolkit tests: the shared game test set-up with the temporary folder as the
// only search path, an empty texture cache and a running scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/png_writer.h"
#include "engine/render/texture_cache.h"
#include "tests/game/game_fixture.h"

namespace toolkittest {

class ToolkitTest : public gametest::GameTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        engine::TextureCache::getInstance().removeAllTextures();
        scene = engine::Scene::create();
        run(scene);
    }
    void TearDown() override {
        scene.reset();
        GameTest::TearDown();
        engine::TextureCache::getInstance().removeAllTextures();
    }

    /// Writes a plain opaque PNG of w x h pixels into the search folder.
    void writePng(const std::string& name, int w, int h) const {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 200);
        testsupport::writeText(dir_ / name, engine::encodePng(w, h, 4, px));
    }
    /// Writes `text` as `name` in the search folder.
    void writeText(const std::string& name, const std::string& text) const {
        testsupport::writeText(dir_ / name, text);
    }

    engine::ScenePtr scene;
};

}  // namespace toolkittest
