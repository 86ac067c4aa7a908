/*
 * Keeps the scene graph: each node holds shared pointers to its children and a bare pointer back
 * to its parent. A node joins through addChild and leaves through detachChild, and these drive
 * enterTree, exitTree and cleanup. Hooks run by those walks may change the tree, so the walks go
 * over copies of the child list and check each child again. Actions and timed callbacks live in
 * the director's managers, keyed by node, and the calls here pass on to them. Drawing goes from
 * parent to child, handing down the combined transform.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/draw_order.h"
#include "engine/core/scene.h"
#include "engine/io/diagnostics.h"

namespace engine {

namespace {
// One counter serves all nodes, so no two calls give the same number. It starts at 1, which leaves
// 0 for a node that was never added or reordered.
uint64_t nextArrival() {
    static uint64_t counter = 0;
    return ++counter;
}
ActionManager& actions() { return *Director::getInstance()->getActionManager(); }
Scheduler& scheduler() { return *Director::getInstance()->getScheduler(); }
const std::string kUpdateKey = "\x01update";
}  // namespace

Node::Node() = default;

Node::~Node() {
    // Nothing may keep pointing at a node that is gone; no stop hooks on a half-destroyed node.
    Director* d = Director::getInstance();
    d->getActionManager()->forgetTarget(this);
    d->getScheduler()->unscheduleAll(this);
    d->getEventDispatcher()->removeEventListenersForTarget(this);
    // Children may be held elsewhere and outlive this node, so their bare parent pointer must be
    // cleared.
    for (auto& c : children_) c->parent_ = nullptr;
}

std::shared_ptr<Node> Node::create() { return makeNode<Node>(); }

// --- Transform -----------------------------------------------------------

void Node::setPosition(Vec2 p) { position_ = p; markTransformDirty(); }
void Node::setPositionX(float x) { position_.x = x; markTransformDirty(); }
void Node::setPositionY(float y) { position_.y = y; markTransformDirty(); }
void Node::setAnchorPoint(Vec2 a) { anchor_ = a; markTransformDirty(); }
// An anchor of (0.5, 0.5) on a 100 x 40 node gives (50, 20).
Vec2 Node::getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
void Node::setContentSize(Size s) { contentSize_ = s; markTransformDirty(); }
void Node::setScale(float s) { scaleX_ = scaleY_ = s; markTransformDirty(); }
void Node::setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; markTransformDirty(); }
void Node::setScaleX(float sx) { scaleX_ = sx; markTransformDirty(); }
void Node::setScaleY(float sy) { scaleY_ = sy; markTransformDirty(); }
void Node::setRotation(float degrees) { rotation_ = degrees; markTransformDirty(); }
void Node::setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchorForPosition_ = ignore; markTransformDirty(); }

// The result is cached and returned by reference, so a caller that needs the old value after a
// setter must copy it. Each setter that feeds the matrix has to mark it dirty. A moved parent does
// not matter, because the matrix reaches only into the parent's space.
const AffineTransform& Node::getNodeToParentTransform() const {
    if (transformDirty_) {
        const Vec2 ap = getAnchorPointInPoints();
        // Scale and rotate about the anchor; the anchor lands on the position, or for
        // layers the bottom-left corner does.
        const Vec2 pivot = ignoreAnchorForPosition_ ? position_ + ap : position_;
        // The last step listed is applied first. With size 100 x 40, anchor (0.5, 0.5), position
        // (200, 100), scale 2 and no rotation, the corner (0, 0) goes to (-50, -20), then (-100,
        // -40), then (100, 60).
        transform_ = AffineTransform::translation(pivot.x, pivot.y)
                         .after(AffineTransform::rotation(rotation_))
                         .after(AffineTransform::scaling(scaleX_, scaleY_))
                         .after(AffineTransform::translation(-ap.x, -ap.y));
        transformDirty_ = false;
    }
    return transform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Climbs to the root on each call and caches nothing of the product, so the cost grows with
    // depth.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().after(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
Vec2 Node::convertToNodeSpace(Vec2 world) const { return getWorldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(Vec2 local) const { return getNodeToWorldTransform().apply(local); }

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect{0, 0, contentSize_.width, contentSize_.height});
}

// --- Tree ----------------------------------------------------------------

void Node::addChild(const NodePtr& child) { addChild(child, child ? child->localZ_ : 0); }

// Null and self are ignored silently, while a child with a parent or a cycle is reported. A node
// must be removed from its old parent before it can be added to a new one.
void Node::addChild(const NodePtr& child, int localZOrder) {
    if (!child || child.get() == this) return;
    if (child->parent_) {
        diag::report("addChild", "the node already has a parent");
        return;
    }
    // If the child is already an ancestor of this node, linking it would close a loop, and the
    // walks up parent_ would not end.
    for (const Node* p = parent_; p; p = p->parent_)
        if (p == child.get()) {
            diag::report("addChild", "a node cannot become its own descendant");
            return;
        }
    child->parent_ = this;
    child->localZ_ = localZOrder;
    child->arrival_ = nextArrival();
    children_.push_back(child);
    // The paused state is passed on before entering, since enterTree derives running_ from it. It
    // overwrites the state of the child's whole subtree.
    if (child->paused_ != paused_) child->setSubtreePaused(paused_);
    // Entering comes last, so onEnter already sees its parent, z-order and place in the list.
    if (entered_) child->enterTree();
}

void Node::addChild(const NodePtr& child, int localZOrder, int tag) {
    if (child) child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(const NodePtr& child, int localZOrder, const std::string& name) {
    if (child) child->setName(name);
    addChild(child, localZOrder);
}

// The child exits and is cleaned up while parent_ is still set, so its hooks can still reach the
// parent. Without cleanup its scheduled callbacks stay registered, but the scheduler skips them
// until the node runs again.
void Node::detachChild(size_t index, bool cleanupChild) {
    NodePtr child = children_[index];  // alive until we return, whatever the hooks do
    if (child->entered_) child->exitTree();
    if (cleanupChild) child->cleanup();
    // Hooks may have changed the list; find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
}

void Node::removeChild(Node* child, bool cleanupChild) {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) {
            // The index may be stale once hooks have run, so the loop must end here.
            detachChild(i, cleanupChild);
            return;
        }
}

void Node::removeFromParent(bool cleanupChild) {
    // If the parent held the last reference, this node is destroyed during the call, so nothing
    // may touch it afterwards.
    if (parent_) parent_->removeChild(this, cleanupChild);
}

void Node::removeChildByTag(int tag, bool cleanupChild) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanupChild);
}

void Node::removeAllChildren(bool cleanupChild) {
    // Removal shrinks children_, so the loop needs its own list. A child that a hook has already
    // taken out is simply not found.
    std::vector<NodePtr> kids = children_;
    for (auto& c : kids) removeChild(c.get(), cleanupChild);
}

// The pointers do not own the children. Unique arrival numbers settle ties, so the order is fully
// determined: (z 0, arrival 5), (z -1, arrival 9), (z 0, arrival 7) come out as arrivals 9, 5, 7.
std::vector<Node*> Node::getSortedChildren() const {
    std::vector<Node*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    std::sort(out.begin(), out.end(), [](const Node* a, const Node* b) {
        if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
        return a->arrival_ < b->arrival_;
    });
    return out;
}

// Looks at direct children only and returns the first match in the order they were added. Untagged
// children carry -1, so that value finds one of them.
Node* Node::getChildByTag(int tag) const {
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    localZ_ = z;
    // A new number places the node after its siblings of equal z, even when z did not change.
    arrival_ = nextArrival();
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // Only the topmost node counts: the result is null if that is not a Scene, and a scene that is
    // not running is still returned.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::onEnter() {}
void Node::onExit() {}

void Node::enterTree() {
    // Set before onEnter, so that children added inside the hook are entered at once by addChild.
    entered_ = true;
    running_ = !paused_;
    // Keeps the node alive if its own hook drops the last outside reference.
    NodePtr hold = weak_from_this().lock();
    onEnter();
    std::vector<NodePtr> kids = children_;
    // An earlier sibling's hook may have removed this child, and one added during onEnter has
    // already entered; both are skipped.
    for (auto& c : kids)
        if (c->parent_ == this && !c->entered_) c->enterTree();
}

// Children leave before their parent, the reverse of entering. The node's own flags are cleared
// before onExit, so isRunning() is already false inside that hook.
void Node::exitTree() {
    NodePtr hold = weak_from_this().lock();
    std::vector<NodePtr> kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this && c->entered_) c->exitTree();
    entered_ = false;
    running_ = false;
    onExit();
}

void Node::setSubtreePaused(bool paused) {
    paused_ = paused;
    running_ = entered_ && !paused_;
    // Overwrites the children's own paused flags, so resuming a parent also resumes a child that
    // was paused separately.
    for (auto& c : children_) c->setSubtreePaused(paused);
}

void Node::cleanup() {
    Director* d = Director::getInstance();
    d->getActionManager()->removeAllActionsFromTarget(this);
    d->getScheduler()->unscheduleAll(this);
    d->getEventDispatcher()->removeEventListenersForTarget(this);
    // Uses a copy because stop hooks may alter the child list. Cleanup leaves parent links and
    // entered state alone.
    std::vector<NodePtr> kids = children_;
    for (auto& c : kids) c->cleanup();
}

// --- Actions -------------------------------------------------------------

Action* Node::runAction(const std::shared_ptr<Action>& action) {
    if (!action) return nullptr;
    actions().addAction(action, this);
    return action.get();
}

void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) {
    // An action that belongs to another node is left running.
    if (action && action->getOriginalTarget() == this) actions().removeAction(action);
}
void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actions().getActionByTag(tag, this); }
int Node::getNumberOfRunningActions() const { return actions().getNumberOfRunningActionsInTarget(this); }

// --- Scheduling ----------------------------------------------------------

void Node::schedule(Callback cb, const std::string& key, float interval, unsigned repeat, float delay) {
    scheduler().schedule(this, key, std::move(cb), interval, repeat, delay);
}

void Node::scheduleOnce(Callback cb, float delay, const std::string& key) {
    // A repeat of 0 means no call beyond the first. The scheduler drops the entry before that
    // call, so the callback may schedule the same key again.
    scheduler().schedule(this, key, std::move(cb), 0, 0, delay);
}

void Node::scheduleUpdate() {
    // The fixed key makes a second call replace the first entry, so update never runs twice a
    // frame. The bare this is covered by the scheduler holding the node during the call and by the
    // destructor unscheduling it.
    scheduler().schedule(this, kUpdateKey, [this](float dt) { update(dt); }, 0, kRepeatForever, 0);
}

void Node::unscheduleUpdate() { scheduler().unschedule(this, kUpdateKey); }
void Node::unschedule(const std::string& key) { scheduler().unschedule(this, key); }
void Node::unscheduleAllCallbacks() { scheduler().unscheduleAll(this); }
bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(this, key); }

// --- Drawing -------------------------------------------------------------

void Node::visit(Renderer& r, const AffineTransform& parentToWorld) {
    // Passing the product down costs one multiplication per node, where getNodeToWorldTransform
    // would climb to the root each time.
    const AffineTransform world = parentToWorld.after(getNodeToParentTransform());
    inDrawOrder(*this, [&](Node& c) { c.visit(r, world); }, [&] { draw(r, world); });
}

}  // namespace engine
