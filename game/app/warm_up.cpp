#include "game/app/warm_up.h"

#include <iterator>

#include "engine/fx/particles/particle_config.h"
#include "engine/fx/skeleton/skeleton_files.h"
#include "engine/fx/skeleton/skeleton_node.h"
#include "engine/render/renderer.h"
#include "engine/render/label.h"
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

int labelFontCount() { return int(std::size(kLabelStyles)); }

void prepareLabelFont(int k) {
    if (k >= 0 && k < labelFontCount())
        engine::Label::prepareFont(kLabelStyles[k].font, kLabelStyles[k].size, kLabelStyles[k].sample);
}

}  // namespace cakeparty
