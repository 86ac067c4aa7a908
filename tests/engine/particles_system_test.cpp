// The particle node and the file facts: made from files on disk, good and bad, and drawn.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/fx/particles/particle_inspect.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/io/base64.h"
#include "engine/io/random.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives each test a scratch directory of its own, made before the body runs and deleted afterwards
// even if an assertion ended the test early. The helpers write into it and return full paths,
// ready to pass to ParticleSystem::create.
class ParticlesSystem : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep the directories apart, both between tests and
        // between runs going on at once.
        dir_ = fs::temp_directory_path() /
               ("cakeparty-particles-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        // Binary mode writes the text byte for byte, and the temporary stream is closed before the
        // path is returned, so the file can be read at once.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // The picture is solid white, so a particle's colour shows unchanged when multiplied into it.
    // The drawing test relies on this.
    std::string writePng(const std::string& name, int w, int h) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        const std::string p = (dir_ / name).string();
        cairo_surface_write_to_png(s, p.c_str());
        cairo_surface_destroy(s);
        return p;
    }
    // A small gravity-mode file: 10 particles over a 2 s life (5 per second), still particles.
    std::string particleFile(const std::string& name, const std::string& extra) {
        // The extra keys land at the end of the same dictionary, so they have to be complete key
        // and value elements.
        return write(name,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>emitterType</key><real>0</real>"
                     "<key>maxParticles</key><real>10</real>"
                     "<key>particleLifespan</key><real>2</real>"
                     "<key>duration</key><real>-1</real>"
                     "<key>startParticleSize</key><real>16</real>"
                     "<key>finishParticleSize</key><real>-1</real>"
                     "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0</real>"
                     "<key>startColorBlue</key><real>0</real><key>startColorAlpha</key><real>1</real>"
                     "<key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>0</real>"
                     "<key>finishColorBlue</key><real>0</real><key>finishColorAlpha</key><real>1</real>"
                     "<key>sourcePositionx</key><real>12</real><key>sourcePositiony</key><real>34</real>" +
                         extra + "</dict></plist>");
    }

    fs::path dir_;
};

// Stopping half a step early absorbs the rounding that builds up in t: one second at 1/60 takes 60
// steps, not 59 or 61.
void run(ParticleSystem& ps, float seconds, float dt = 1.f / 60) {
    for (float t = 0; t < seconds - dt / 2; t += dt) ps.step(dt);
}

TEST_F(ParticlesSystem, MissingOrBadFilesGiveAnEmptyHarmlessSystem) {
    const std::string files[] = {
        (dir_ / "absent.plist").string(),
        write("text.plist", "this is not xml at all"),
        write("other.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1</integer>"
                             "</dict></plist>"),
        write("truncated.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>maxParticles</key>"),
    };
    // A bad file still yields a usable object. Resetting, stepping and drawing it must all work,
    // and the reset must not make it active.
    for (const std::string& f : files) {
        std::shared_ptr<ParticleSystem> ps = ParticleSystem::create(f);
        ASSERT_TRUE(ps) << f;
        EXPECT_TRUE(ps->isEmpty()) << f;
        ps->resetSystem();
        run(*ps, 1.f);
        EXPECT_EQ(ps->particleCount(), 0) << f;
        EXPECT_FALSE(ps->isActive()) << f;
        Renderer r(8, 8);
        ps->draw(r, AffineTransform::identity());

        // The inspector reports the same files differently: no facts, and a reason in error.
        std::string error;
        EXPECT_FALSE(inspectParticleFile(f, &error)) << f;
        EXPECT_FALSE(error.empty()) << f;
    }
}

TEST_F(ParticlesSystem, RunsAsTheFileDefinesStopsAndRestarts) {
    std::shared_ptr<ParticleSystem> ps = ParticleSystem::create(particleFile("burst.plist", ""));
    ASSERT_FALSE(ps->isEmpty());
    EXPECT_STREQ(ps->typeName(), "ParticleSystem");
    // The position comes from the sourcePosition keys that particleFile writes.
    EXPECT_EQ(ps->getPosition(), (Vec2{12, 34}));
    run(*ps, 1.f);
    EXPECT_NEAR(ps->particleCount(), 5, 1);
    // A single update of a whole second must emit as much as 60 small steps, bringing the count
    // from 5 to 10. That is also the file's maximum.
    ps->update(1.f);
    EXPECT_NEAR(ps->particleCount(), 10, 1);

    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    // Stopping ends emission only; particles already born live on. 2.5 s is longer than their 2 s
    // life, so none can be left.
    run(*ps, 2.5f);
    EXPECT_EQ(ps->particleCount(), 0);

    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    run(*ps, 1.f);
    EXPECT_NEAR(ps->particleCount(), 5, 1);
}

TEST_F(ParticlesSystem, RepeatsUnderASeedWithoutTouchingTheGameGenerators) {
    const std::string f = particleFile("spray.plist",
                                       "<key>speed</key><real>50</real><key>speedVariance</key><real>40</real>"
                                       "<key>angleVariance</key><real>180</real>");
    // Each call makes a new system, so the result depends on the seed that system is given when it
    // is created.
    auto positions = [&] {
        std::shared_ptr<ParticleSystem> ps = ParticleSystem::create(f);
        run(*ps, 1.f);
        std::vector<Vec2> out;
        for (const Particle& p : ps->emitter().particles()) out.push_back(p.pos);
        return out;
    };
    // Takes the first value of each game generator as a baseline, then seeds again with 5. If the
    // particles drew from either generator in between, the values checked further down would have
    // moved on.
    seedRandom(5);
    const uint32_t expected = strongRandom32();
    const int expectedC = cRand();
    seedRandom(5);
    ParticleSystem::seedAll(99);
    const std::vector<Vec2> first = positions();
    EXPECT_EQ(strongRandom32(), expected);
    EXPECT_EQ(cRand(), expectedC);
    // There is no new seedAll before this call, so the second system has to differ from the first.
    // After seeding with 99 again, the next system created repeats the first.
    EXPECT_NE(positions(), first) << "each system has its own sequence";
    ParticleSystem::seedAll(99);
    EXPECT_EQ(positions(), first);
}

TEST_F(ParticlesSystem, AdvancesWithItsRunningSceneAndPausesWithIt) {
    Director* d = Director::getInstance();
    // The director is a single instance shared by the whole process, so it is reset here before
    // use and again at the end.
    d->reset();
    ScenePtr scene = Scene::create();
    d->runWithScene(scene);
    d->stepFrame(1.f / 60);
    std::shared_ptr<ParticleSystem> ps = ParticleSystem::create(particleFile("scene.plist", ""));
    ps->setScale(2.f);
    scene->addChild(ps, 10000);
    // 60 frames of 1/60 s make one second, so 5 particles are due. Nothing here steps the system
    // directly; time reaches it through the scene, and the node's scale must not affect the count.
    for (int i = 0; i < 60; ++i) d->stepFrame(1.f / 60);
    EXPECT_NEAR(ps->particleCount(), 5, 1);

    d->pause();
    const int held = ps->particleCount();
    // An equal count alone could hide one birth matching one death, so the remaining life of the
    // first particle is compared as well.
    const std::vector<Particle> before = ps->emitter().particles();
    for (int i = 0; i < 60; ++i) d->stepFrame(1.f / 60);
    EXPECT_EQ(ps->particleCount(), held);
    EXPECT_EQ(ps->emitter().particles().front().timeToLive, before.front().timeToLive);
    d->resume();
    for (int i = 0; i < 60; ++i) d->stepFrame(1.f / 60);
    // Only the two running seconds count, which gives 10; the paused one adds nothing.
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    EXPECT_EQ(ps->getParent(), scene.get()) << "a finished or full system stays where it was added";
    d->reset();
}

TEST_F(ParticlesSystem, TextureFileBesideThePlistWinsOverEmbeddedData) {
    writePng("dot.png", 5, 3);
    // Builds a 9 by 9 PNG in memory. Its pixels stay blank because only the size matters: 9 by 9
    // means embedded, 5 by 3 means dot.png.
    const std::string embedded = base64Encode([] {
        std::vector<uint8_t> png;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 9, 9);
        cairo_surface_write_to_png_stream(
            s,
            [](void* c, const unsigned char* d, unsigned int n) {
                static_cast<std::vector<uint8_t>*>(c)->insert(static_cast<std::vector<uint8_t>*>(c)->end(), d, d + n);
                return CAIRO_STATUS_SUCCESS;
            },
            &png);
        cairo_surface_destroy(s);
        return png;
    }());
    const std::string data = "<key>textureImageData</key><string>" + embedded + "</string>";

    // Three files: a named picture that exists plus embedded data, a named picture that is absent
    // plus embedded data, and an absent picture with nothing to fall back on.
    const std::string both = particleFile("both.plist", "<key>textureFileName</key><string>dot.png</string>" + data);
    const std::string lost = particleFile("lost.plist", "<key>textureFileName</key><string>gone.png</string>" + data);
    const std::string none = particleFile("none.plist", "<key>textureFileName</key><string>gone.png</string>");

    // The name is filled only when the picture came from a file; with embedded data it stays
    // empty.
    EXPECT_EQ(ParticleSystem::create(both)->textureName(), "dot.png");
    EXPECT_EQ(ParticleSystem::create(lost)->textureName(), "");
    EXPECT_EQ(ParticleSystem::create(lost)->textureImage()->width, 9);
    EXPECT_FALSE(ParticleSystem::create(none)->textureImage());

    struct Case {
        std::string file;
        const char* source;
        int w, h;
    };
    // The inspector has to pick the same source as the particle system does for the same file.
    for (const Case& k : {Case{both, "file", 5, 3}, Case{lost, "embedded", 9, 9}}) {
        std::optional<ParticleFacts> f = inspectParticleFile(k.file);
        ASSERT_TRUE(f) << k.file;
        EXPECT_EQ(f->mode, "gravity");
        EXPECT_EQ(f->maxParticles, 10);
        EXPECT_FLOAT_EQ(f->rate, 5);
        EXPECT_FLOAT_EQ(f->life, 2);
        EXPECT_FLOAT_EQ(f->duration, -1);
        ASSERT_TRUE(f->texture) << k.file;
        EXPECT_EQ(f->texture->source, k.source);
        EXPECT_EQ(f->texture->w, k.w);
        EXPECT_EQ(f->texture->h, k.h);
    }
    // Having no texture is not an error here: the facts are still returned, only without that
    // part.
    std::optional<ParticleFacts> bare = inspectParticleFile(none);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->texture);
}

TEST_F(ParticlesSystem, DrawsEachParticleAtItsSizeAndColourInTheNodesSpace) {
    writePng("dot.png", 4, 4);
    std::shared_ptr<ParticleSystem> ps =
        ParticleSystem::create(particleFile("red.plist", "<key>textureFileName</key><string>dot.png</string>"));
    // Replaces the (12, 34) taken from the file.
    ps->setPosition(20, 20);  // the node is placed; particles follow it
    // About five particles are born and, having no speed, all lie on the node's origin. They are
    // opaque, so overlapping leaves the red unchanged.
    run(*ps, 1.f);
    ASSERT_GT(ps->particleCount(), 0);

    Renderer r(64, 64);
    // Visiting with an identity parent transform must apply the node's own position, otherwise the
    // square would sit around (0, 0).
    ps->visit(r, AffineTransform::identity());
    Image img = r.readPixels();
    // A 16-point red square centred on (20, 20), world y up; the image's rows run down.
    EXPECT_EQ(img.at(20, 64 - 20), (Color4B{255, 0, 0, 255}));
    // The square covers 12 to 28 on both axes, so (14, 26) is just inside its upper left corner.
    // The picture is only 4 by 4, so this also shows that the particle's size decides the extent.
    EXPECT_EQ(img.at(14, 64 - 26), (Color4B{255, 0, 0, 255}));
    // x = 31 lies 3 points beyond the right edge at 28, and the next check, at y = 40, is well
    // above the top.
    EXPECT_EQ(img.at(31, 64 - 20).a, 0);
    EXPECT_EQ(img.at(20, 64 - 40).a, 0);
}

}  // namespace
}  // namespace engine
