/*
 * Keeps a stack of scenes whose top is the one shown, and advances the game one frame at a time.
 * Scene calls only queue a request; stepFrame drains the queue through applyRequests and apply,
 * which with reset are the only places that change the stack. Within a frame the order is scene
 * changes, input, actions, scheduled callbacks, draw hook, so input already meets the scene
 * swapped in that frame. A timed transition sits on the stack as a scene of its own until
 * finishTransition queues the request that puts its incoming scene there.
 */
#include "engine/core/director.h"

#include <cmath>

#include "engine/core/background.h"
#include "engine/core/build_timer.h"
#include "engine/core/transition.h"
#include "engine/io/diagnostics.h"

namespace engine {

const char* SceneChange::opName(Op op) {
    switch (op) {
        case Op::Run: return "run";
        case Op::Replace: return "replace";
        case Op::Push: return "push";
        case Op::Pop: return "pop";
    }
    // Reached only by a value outside the four enumerators.
    return "run";
}

Director* Director::getInstance() {
    // Never destroyed: nodes released during static destruction still unregister here.
    static Director* d = new Director();
    return d;
}

// The queued pointer keeps the scene alive until the request is applied. Several requests made in
// one frame are all applied, in call order.
void Director::runWithScene(const ScenePtr& scene) {
    if (scene) requests_.push_back({Req::Run, scene});
}
void Director::replaceScene(const ScenePtr& scene) {
    if (scene) requests_.push_back({Req::Replace, scene});
}
void Director::pushScene(const ScenePtr& scene) {
    if (scene) requests_.push_back({Req::Push, scene});
}
void Director::popScene() { requests_.push_back({Req::Pop, nullptr}); }
void Director::dropCoveredScenes() { requests_.push_back({Req::DropCovered, nullptr}); }

// Takes a shared pointer from the raw one, so the transition must already be owned by a
// shared_ptr; the request then keeps it alive until the next frame.
void Director::finishTransition(TransitionScene* t) {
    if (!t) return;
    requests_.push_back({Req::Finish, std::static_pointer_cast<Scene>(t->shared_from_this())});
}

// Requests still in the queue do not show here: after replaceScene this returns the old scene
// until the next frame begins.
Scene* Director::getRunningScene() const { return stack_.empty() ? nullptr : stack_.back().get(); }

bool Director::isInStack(const Scene* s) const {
    for (auto& p : stack_)
        if (p.get() == s) return true;
    return false;
}

void Director::setFrameSize(Size pixels) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
    if (!(pixels.width > 0 && pixels.height > 0)) return;
    frameSize_ = pixels;
}

void Director::setDesignResolutionSize(float width, float height) {
    if (!(width > 0 && height > 0)) {
        diag::report("design resolution", "width and height must be positive");
        return;
    }
    winSize_ = {width, height};
}

// Both winSize_ values are positive, as the setter refuses anything else, so the division is
// defined. A 1536 x 2048 frame over the default 768 x 1024 canvas gives {2, 2}.
Vec2 Director::getFrameScale() const {
    return {frameSize_.width / winSize_.width, frameSize_.height / winSize_.height};
}

void Director::setAnimationInterval(double seconds) {
    // A bad value leaves the previous interval in place.
    if (std::isfinite(seconds) && seconds > 0) interval_ = seconds;
}

void Director::pause() { paused_ = true; }
void Director::resume() { paused_ = false; }

void Director::stepFrame(float dt) {
    // What the worker finished for the last frame is taken up at that frame's time.
    deliverFinishedWork();
    // A scene left behind is gone once the frame after it was drawn (the frame held its
    // pictures till then): the heap's pages it freed can go back to the system.
    if (sceneLetGo_) {
        sceneLetGo_ = false;
        releaseFreedMemory();
    }
    // A bad delta becomes a frame of zero length: it is still counted, and requests and input are
    // still handled.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    ++frame_;
    actions_.beginFrame(frame_);
    scheduler_.beginFrame(frame_);
    // Added before the pause check, so the game clock keeps running while actions and callbacks
    // are paused.
    totalTime_ += dt;
    applyRequests();
    events_.dispatchQueued();
    if (!paused_) {
        actions_.update(dt);
        scheduler_.update(dt);
    }
    if (drawHook_) drawHook_();
}

void Director::drawScene(Renderer& r) {
    if (stack_.empty()) return;
    // A shared copy, so the scene outlives the visit even if the stack changes during it.
    ScenePtr s = stack_.back();
    s->visit(r, AffineTransform::identity());
}

void Director::applyRequests() {
    if (requests_.empty()) return;
    SceneBuildTimer timer;  // entering a scene builds much of it
    // Requests made while applying (a scene's onEnter asking for another) wait a frame.
    std::vector<Request> now;
    // The swap also keeps the loop valid: a push into requests_ during apply could otherwise
    // reallocate the vector being walked.
    now.swap(requests_);
    for (const Request& r : now) apply(r);
}

// For a transition the observer gets the incoming scene plus the transition's name and duration.
// apply calls this before takeInScene, while the transition can still be asked for that scene; a
// zero-length transition is reported by name too.
void Director::notify(SceneChange::Op op, const ScenePtr& scene) {
    if (!sceneObserver_) return;
    SceneChange c;
    c.op = op;
    c.scene = scene.get();
    if (auto* t = dynamic_cast<TransitionScene*>(scene.get())) {
        c.scene = t->getInScene();
        c.transition = t->transitionName();
        c.duration = t->getDuration();
    }
    sceneObserver_(c);
}

void Director::becameRunning(Scene* s) {
    if (runningObserver_ && s) runningObserver_(s);
}

// Only drops the scene from play; its memory goes when the last shared pointer does. The flag
// makes the next stepFrame release freed pages, after this frame has been drawn.
void Director::discard(const ScenePtr& s) {
    if (!s) return;
    if (s->entered_) s->exitTree();
    s->cleanup();
    sceneLetGo_ = true;
}

void Director::apply(const Request& r) {
    switch (r.kind) {
        case Req::Run:
        case Req::Replace: {
            const auto op = r.kind == Req::Run ? SceneChange::Op::Run : SceneChange::Op::Replace;
            ScenePtr prev = stack_.empty() ? nullptr : stack_.back();
            // Asking for the scene already on top does nothing, and no observer is told.
            if (prev == r.scene) return;
            auto* t = dynamic_cast<TransitionScene*>(r.scene.get());
            notify(op, r.scene);
            ScenePtr next = r.scene;
            // Afterwards next == r.scene means a timed transition is on its way in, while a
            // different next means its incoming scene was unwrapped. The tests below rely on this.
            if (t && t->getDuration() <= 0) next = t->takeInScene();  // a zero-length transition swaps at once
            else if (t) t->setOutScene(prev ? prev : Scene::create());
            // Only the top entry is overwritten, so scenes covered further down stay where they
            // are.
            if (stack_.empty()) stack_.push_back(next);
            else stack_.back() = next;
            // A transition lets the outgoing scene go itself when it ends.
            if (prev && !(t && next == r.scene)) discard(prev);
            if (!next->entered_) next->enterTree();
            // For a timed transition this call is left to the Finish case, when the incoming scene
            // takes over.
            if (!dynamic_cast<TransitionScene*>(next.get())) becameRunning(next.get());
            return;
        }
        case Req::Push: {
            ScenePtr prev = stack_.empty() ? nullptr : stack_.back();
            // A scene may be on the stack only once, so pushing one that is already there is
            // ignored.
            if (prev == r.scene || isInStack(r.scene.get())) return;
            auto* t = dynamic_cast<TransitionScene*>(r.scene.get());
            notify(SceneChange::Op::Push, r.scene);
            ScenePtr next = r.scene;
            if (t && t->getDuration() <= 0) next = t->takeInScene();
            else if (t) t->setOutScene(prev ? prev : Scene::create());
            // Under a timed transition the covered scene is not paused yet; the Finish case does
            // that when the transition ends.
            if (prev && !(t && next == r.scene)) prev->setSubtreePaused(true);
            stack_.push_back(next);
            if (!next->entered_) next->enterTree();
            if (!dynamic_cast<TransitionScene*>(next.get())) becameRunning(next.get());
            return;
        }
        case Req::Pop: {
            if (stack_.empty()) return;
            ScenePtr top = stack_.back();
            stack_.pop_back();
            discard(top);
            // Popping the last scene leaves an empty stack, and neither observer is called.
            if (stack_.empty()) return;
            ScenePtr under = stack_.back();
            under->setSubtreePaused(false);
            notify(SceneChange::Op::Pop, under);
            becameRunning(under.get());
            return;
        }
        case Req::DropCovered: {
            // Works from the bottom up until only the top is left: [A, B, C] becomes [C]. An empty
            // stack or a single scene is left alone.
            while (stack_.size() > 1) {
                ScenePtr covered = stack_.front();
                stack_.erase(stack_.begin());
                // A transition still showing the covered scene lets it go itself.
                auto* t = dynamic_cast<TransitionScene*>(stack_.back().get());
                if (!t || t->getOutScene() != covered.get()) discard(covered);
            }
            return;
        }
        case Req::Finish: {
            // The cast holds because only finishTransition queues this kind, and it takes a
            // TransitionScene.
            auto* t = static_cast<TransitionScene*>(r.scene.get());
            // This also absorbs a repeated finish request, since by then the incoming scene is on
            // top.
            if (stack_.empty() || stack_.back() != r.scene) return;  // replaced meanwhile
            ScenePtr in = t->takeInScene();
            stack_.back() = in;
            t->handOver();
            discard(r.scene);
            // Tells a push from a replace. Pushing T over A gives [A, T], then [A, B], with A, the
            // outgoing scene, right below. A replace overwrote A, so whatever lies below is
            // another scene.
            if (stack_.size() >= 2 && stack_[stack_.size() - 2].get() == t->getOutScene()) {
                // Pushed with a transition: the covered scene waits, visible again, paused.
                Scene* under = stack_[stack_.size() - 2].get();
                under->setVisible(true);
                under->setSubtreePaused(true);
            }
            becameRunning(in.get());
            return;
        }
    }
}

void Director::reset() {
    deliverFinishedWork();
    sceneObserver_ = nullptr;
    runningObserver_ = nullptr;
    drawHook_ = nullptr;
    requests_.clear();
    while (!stack_.empty()) {
        ScenePtr s = stack_.back();
        // Off the stack before it is discarded, so code run by its exit no longer finds it as the
        // running scene.
        stack_.pop_back();
        discard(s);
    }
    // Cleared again because scenes may have queued requests while being discarded.
    requests_.clear();
    actions_.clear();
    scheduler_.clear();
    events_.clear();
    winSize_ = {768, 1024};
    frameSize_ = {768, 1024};
    interval_ = 1.0 / 60;
    totalTime_ = 0;
    frame_ = 0;
    actions_.beginFrame(0);
    scheduler_.beginFrame(0);
    paused_ = false;
}

}  // namespace engine
