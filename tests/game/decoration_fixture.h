// Set-up for the decoration tests: the shared game test set-up on the built asset pack, a
// way to start a scene and to touch it at design points of its own layer (the phase
// layer is squeezed on tall screens), and the pixels of a saved picture.
#pragma once

#include <string>

#include "engine/core/background.h"
#include "engine/core/layer.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "game/app/scene_factory.h"
#include "game/toolkit/cake_photo.h"
#include "tests/game/game_fixture.h"

namespace decorationtest {

class DecorationTest : public gametest::GameTest {
protected:
    DecorationTest() : GameTest({.packFile = "ph5_bg.png", .seed = 7}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        engine::TextureCache::getInstance().removeAllTextures();
    }
    void TearDown() override {
        GameTest::TearDown();
        engine::TextureCache::getInstance().removeAllTextures();
    }

    /// Runs a new T as the first scene and returns its layer.
    template <class T>
    T* start() {
        auto scene = cakeparty::makeScene<T>();
        run(scene);
        return scene->getChildren().empty() ? nullptr : dynamic_cast<T*>(scene->getChildren().front().get());
    }

    /// Runs a scene holding one plain layer, kept in `scene` and `layer`.
    void runBareLayer() {
        scene = engine::Scene::create();
        layer = engine::Layer::create();
        scene->addChild(layer);
        run(scene);
    }
    engine::ScenePtr scene;
    std::shared_ptr<engine::Layer> layer;

    /// World point of a point in `layer`'s own space.
    static engine::Vec2 world(const engine::Node* layer, engine::Vec2 local) { return layer->convertToWorldSpace(local); }
    /// World point of a node's position (its centre for centred sprites).
    static engine::Vec2 centre(const engine::Node* n) {
        return n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : n->getPosition();
    }

    /// Captures as the scenes do and takes up the outcome, as the next frame would: whether it saved.
    static bool capture(const std::vector<engine::Node*>& nodes, const std::string& file) {
        bool saved = false;
        cakeparty::Capture_Cake_Photo(nodes, file, true, [&saved](bool ok) { saved = ok; });
        engine::deliverFinishedWork();
        return saved;
    }
    /// The straight-alpha pixels of a saved picture (empty when it does not decode), once written.
    engine::Image savedPicture(const std::string& file = cakeparty::kCakePhotoFile) const {
        engine::waitForFile(cakeparty::cakePhotoPath(file));
        auto t = engine::Texture::loadPng(cakeparty::cakePhotoPath(file));
        return t ? engine::Image::fromSurface(t->surface()) : engine::Image{};
    }
    /// RGBA of pixel (x, y) with y counted from the bottom, as the world is.
    static engine::Color4B pixel(const engine::Image& img, float x, float y) {
        return img.at(int(x), img.height - 1 - int(y));
    }
};

}  // namespace decorationtest
