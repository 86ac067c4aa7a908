/*
 * Hands over from one scene to another by way of a third scene that holds, enters and draws both.
 * Neither is added as a child, so their entering, leaving and cleanup are called by hand here.
 * TransitionFade sets the timing with actions on a veil layer, and the last of them calls finish.
 */
#include "engine/core/transition.h"

#include "engine/core/actions.h"
#include "engine/core/director.h"

namespace engine {

TransitionScene::TransitionScene(float duration, ScenePtr incoming)
    : duration_(duration > 0 ? duration : 0), in_(incoming ? std::move(incoming) : Scene::create()) {
    Director* d = Director::getInstance();
    Scene* running = d->getRunningScene();
    // An empty scene takes the place of a missing one; setOutScene can replace either later.
    out_ = running ? std::static_pointer_cast<Scene>(running->shared_from_this()) : Scene::create();
}

TransitionScene::~TransitionScene() = default;

void TransitionScene::setOutScene(ScenePtr out) {
    if (out && out.get() != this) out_ = std::move(out);
}

void TransitionScene::onEnter() {
    Director::getInstance()->getEventDispatcher()->setEnabled(false);
    if (out_ && !out_->entered_) out_->enterTree();
    in_->setVisible(true);
    if (!in_->entered_) in_->enterTree();
}

void TransitionScene::onExit() {
    Director* d = Director::getInstance();
    d->getEventDispatcher()->setEnabled(true);
    // A scene still on the director's stack will be needed again, so it stays entered and keeps
    // its actions.
    if (out_ && out_ != in_ && !d->isInStack(out_.get())) {
        if (out_->entered_) out_->exitTree();
        out_->cleanup();
    }
    // Without a hand-over the incoming scene must not stay entered. After one, it stays entered
    // and is only made visible, in case the exit came before the swap.
    if (!handedOver_) {
        if (in_->entered_) in_->exitTree();
        in_->cleanup();
    } else {
        in_->setVisible(true);
    }
}

void TransitionScene::draw(Renderer& r, const AffineTransform&) {
    const auto id = AffineTransform::identity();
    if (out_) out_->visit(r, id);
    in_->visit(r, id);
}

void TransitionScene::hideOutShowIn() {
    if (out_) out_->setVisible(false);
    in_->setVisible(true);
}

void TransitionScene::finish() {
    if (finished_) return;
    finished_ = true;
    Director::getInstance()->finishTransition(this);
}

TransitionFade::TransitionFade(float duration, ScenePtr incoming, Color3B color)
    : TransitionScene(duration, std::move(incoming)), color_(color) {}

std::shared_ptr<TransitionFade> TransitionFade::create(float duration, const ScenePtr& incoming, Color3B color) {
    return makeNode<TransitionFade>(duration, incoming, color);
}

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    // The base class has just shown the incoming scene, so hiding it must come after that call.
    getInScene()->setVisible(false);
    veil_ = LayerColor::create({color_.r, color_.g, color_.b, 0});
    addChild(veil_, 2);
    // A duration of 1 gives 0.5 to cover the old scene and 0.5 to uncover the new one.
    const float half = getDuration() / 2;
    veil_->runAction(Sequence::create(FadeIn::create(half), CallFunc::create([this] { hideOutShowIn(); }),
                                      FadeOut::create(half), CallFunc::create([this] { finish(); })));
}

void TransitionFade::onExit() {
    TransitionScene::onExit();
    // Removal also cleans up the veil, which stops a sequence whose callbacks hold a bare this.
    if (veil_) removeChild(veil_.get());
    veil_.reset();
}

}  // namespace engine
