// Shared set-up for the toolkit tests: a clean director with a running scene, the recording
// audio backend, fresh globals, and a temporary folder as the only search path.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/recording_audio.h"
#include "engine/core/director.h"
#include "engine/io/file_utils.h"
#include "engine/render/png_writer.h"
#include "engine/render/texture_cache.h"
#include "game/app/globals.h"

namespace toolkittest {

inline constexpr float kFrame = 1.0f / 60;

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "cakeparty-toolkit-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        director().reset();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::FileUtils::getInstance().setSearchPaths({dir.string()});
        audio = &static_cast<engine::RecordingAudio&>(
            engine::setAudioEngine(std::make_unique<engine::RecordingAudio>()));
        cakeparty::resetAllGlobals();
        scene = engine::Scene::create();
        director().runWithScene(scene);
        director().stepFrame(0);
    }
    void TearDown() override {
        scene.reset();
        director().reset();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::FileUtils::getInstance().setSearchPaths({});
        engine::setAudioEngine(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static engine::Director& director() { return *engine::Director::getInstance(); }
    /// Steps `frames` frames of 1/60 s.
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) director().stepFrame(kFrame);
    }
    /// Frames of 1/60 s until `seconds` have passed.
    static int frames(double seconds) { return int(std::ceil(seconds * 60 - 1e-6)); }

    /// Writes a plain opaque PNG of w x h pixels into the search folder.
    void writePng(const std::string& name, int w, int h) const {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 200);
        std::ofstream(dir / name, std::ios::binary) << engine::encodePng(w, h, 4, px);
    }
    void writeText(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    /// The recorded calls of one kind.
    std::vector<engine::AudioCall> callsOf(engine::AudioCall::Kind kind) const {
        std::vector<engine::AudioCall> out;
        for (const auto& c : audio->calls())
            if (c.kind == kind) out.push_back(c);
        return out;
    }

    std::filesystem::path dir;
    engine::RecordingAudio* audio = nullptr;
    engine::ScenePtr scene;
};

}  // namespace toolkittest
