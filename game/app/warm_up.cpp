#include "game/app/warm_up.h"

#include <iterator>
#include <memory>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/layer.h"
#include "engine/fx/particles/particle_config.h"
#include "engine/fx/skeleton/skeleton_files.h"
#include "engine/fx/skeleton/skeleton_node.h"
#include "engine/render/renderer.h"
#include "engine/render/label.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "game/phases/girl.h"
#include "game/phases/phase_values.h"

namespace cakeparty {

namespace {

struct SkeletonPair {
    const char* json;
    const char* atlas;
};
// The main screen's figures; the girls of the phases come from GirlReactions.
constexpr SkeletonPair kMenuSkeletons[] = {
    {"MS_Girl1.json", "MS_Girl1.atlas"},
    {"MS_Girl2.json", "MS_Girl2.atlas"},
    {"MS_boy.json", "MS_boy.atlas"},
};
constexpr int kGirlSkeletons = 4;

// The main screen's effects: the sky's sparkles, the music button's notes, the candle's smoke.
constexpr const char* kMenuParticles[] = {"SkyParticle.plist", "Soundparticle.plist", "smoke.plist"};

// Every other particle file the scenes start: each is read once, a few ms (the first ones the
// most), and a scene that starts several would pay for them all in its first frame.
constexpr const char* kSceneParticles[] = {
    "flour.plist",     "sugar.plist",     "fire.plist",      "magic.plist",     "biting.plist",
    "dooropen.plist",  "firework0.plist", "firework1.plist", "firework2.plist", "firework3.plist",
    "firework4.plist", "ToolCompleteParticle.plist", "PhaseCompleteParticle.plist",
};

struct LabelStyle {
    const char* font;
    float size;
    const char* sample;
};
// The welcome line, the popups' captions and the party's loading line, and the yes and no
// captions, whose Arabic letters come from a fallback font.
constexpr LabelStyle kLabelStyles[] = {
    {kPopupFont, kWelcomeFontSize, "Aa"},
    {kPopupFont, kPopupFontSize, "Aa"},
    {kPopupFont, kLoadingFontSize, "Aa"},
    {kPopupFont, kPopupFontSize, kYesCaption},
};

// A node kind whose drawing only counts; each N is a drawing of its own to the call.
template <int N>
class CountedDraws : public engine::Node {
public:
    void draw(engine::Renderer&, const engine::AffineTransform&) override { draws_ += N; }

private:
    int draws_ = 0;
};

}  // namespace

void preloadSkeletons() {
    for (const SkeletonPair& s : kMenuSkeletons) engine::preloadSkeletonFiles(s.json, s.atlas, 1);
    for (int i = 1; i <= kGirlSkeletons; ++i)
        engine::preloadSkeletonFiles(GirlReactions::skeletonFile(i), GirlReactions::atlasFile(i), 1);
}

void prepareMenuParticles() {
    for (const char* file : kMenuParticles) engine::loadParticleConfig(file);
}

int sceneParticleCount() { return int(std::size(kSceneParticles)); }

void prepareSceneParticles(int k) {
    if (k >= 0 && k < sceneParticleCount()) engine::loadParticleConfig(kSceneParticles[k]);
}

int figureWarmUpSteps() { return 60; }

void warmUpFigures(int step) {
    if (step < 0 || step >= figureWarmUpSteps()) return;
    const SkeletonPair& s = kMenuSkeletons[size_t(step) % std::size(kMenuSkeletons)];
    auto figure = engine::SkeletonNode::createWithFile(s.json, s.atlas);
    if (!figure || figure->isEmpty()) return;
    figure->setAnimation(0, "Idle", true);
    // Off the screen, on a small frame that leaves out pictures still being decoded: only the
    // figure's own work runs, posing and placing its pieces.
    engine::Renderer r(64, 64);
    r.setWaitForPictures(false);
    for (int k = 0; k < 16; ++k) {
        figure->update(1.f / 60);
        figure->visit(r, engine::AffineTransform::scaling(0.1f, 0.1f));
    }
}

void warmUpDispatch() {
    using namespace engine;
    auto root = Node::create();
    root->addChild(Node::create());
    root->addChild(Sprite::createWithTexture(Texture::solid(4, 4, {200, 100, 50, 255})));
    root->addChild(LayerColor::create({20, 40, 60, 255}, 4, 4));
    root->addChild(RenderTexture::create(4, 4));
    // Kinds of its own stand in for the rest (a particle system made here would take the next
    // of the game's particle seeds).
    root->addChild(std::make_shared<CountedDraws<1>>());
    root->addChild(std::make_shared<CountedDraws<2>>());
    const auto s = [](float d) { return ScaleTo::create(d, 1.1f); };
    const std::vector<ActionPtr> actions = {
        Sequence::create(DelayTime::create(0.1f), MoveTo::create(0.1f, {3, 4}), s(0.1f), FadeIn::create(0.1f),
                         RotateBy::create(0.1f, 30), EaseElasticInOut::create(s(0.1f), 0.3f), Show::create(),
                         Hide::create(), EaseBackOut::create(s(0.1f)), CallFunc::create([] {}),
                         Spawn::create(RotateTo::create(0.1f, 10), FadeOut::create(0.1f)),
                         Repeat::create(ScaleBy::create(0.05f, 1.1f), 2), JumpBy::create(0.1f, {2, 0}, 3, 1),
                         Place::create({1, 2})),
        RepeatForever::create(Sequence::create(DelayTime::create(0.1f), s(0.1f))),
        RepeatForever::create(RotateBy::create(0.2f, 90)),
        RepeatForever::create(s(0.15f)),
        RepeatForever::create(FadeTo::create(0.1f, 100)),
        RepeatForever::create(MoveBy::create(0.1f, {1, 1})),
        RepeatForever::create(EaseBackOut::create(s(0.1f))),
    };
    const NodePtr target = Node::create();
    for (const ActionPtr& a : actions) a->startWithTarget(target.get());
    // Drawn far off the frame: each kind's drawing is called, and no picture is laid, whose
    // ways of drawing warm up in steps of their own (engine::warmUpDrawing).
    Renderer r(16, 16);
    r.setWaitForPictures(false);
    const AffineTransform away = AffineTransform::translation(-1000, -1000);
    // Short steps: each member is met part-way as well as at its end.
    for (int k = 0; k < 40; ++k) {
        for (const ActionPtr& a : actions) a->step(0.04f);
        root->visit(r, away);
    }
    for (const ActionPtr& a : actions) a->stop();
    r.flush();
}

int labelFontCount() { return int(std::size(kLabelStyles)); }

void prepareLabelFont(int k) {
    if (k >= 0 && k < labelFontCount())
        engine::Label::prepareFont(kLabelStyles[k].font, kLabelStyles[k].size, kLabelStyles[k].sample);
}

}  // namespace cakeparty
