/*
 * Runs the scene change as one sequence on a single sprite: shrink for half the duration, swap the
 * scenes, grow for the other half, finish. The sprite is a child of the transition that its
 * callbacks capture.
 */
#include "game/toolkit/transition_round_fade.h"

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"

using namespace engine;

namespace {
constexpr float kOpenScale = 17.0f;
}  // namespace

TransitionRoundFade::TransitionRoundFade(float duration, ScenePtr incoming, Color3B color)
    : TransitionScene(duration, std::move(incoming)), color_(color) {}

std::shared_ptr<TransitionRoundFade> TransitionRoundFade::create(float duration, const ScenePtr& incoming) {
    return create(duration, incoming, {0, 0, 0});
}

std::shared_ptr<TransitionRoundFade> TransitionRoundFade::create(float duration, const ScenePtr& incoming,
                                                                 Color3B color) {
    return makeNode<TransitionRoundFade>(duration, incoming, color);
}

void TransitionRoundFade::onEnter() {
    TransitionScene::onEnter();
    const Size win = Director::getInstance()->getWinSize();
    auto picture = Sprite::create(kPictureFile);
    picture->setName("roundFade");
    picture->setPosition(0.5f * win.width, 0.5f * win.height);
    picture->setScale(kOpenScale);
    // Hidden so that the outgoing scene alone shows until the swap at the halfway point.
    getInScene()->setVisible(false);
    addChild(picture, 2, kPictureTag);
    // A 1.5 second transition shrinks for 0.75 seconds and grows for 0.75.
    const float half = getDuration() / 2;
    picture->runAction(Sequence::create(ScaleTo::create(half, 1.0f), CallFunc::create([this] { hideOutShowIn(); }),
                                        ScaleTo::create(half, kOpenScale), CallFunc::create([this] { finish(); })));
}

void TransitionRoundFade::onExit() {
    TransitionScene::onExit();
    // Found by tag, because no field keeps the sprite.
    removeChildByTag(kPictureTag, false);
}
