// The scene-graph node: transform, drawing order, tags and names, actions and
// scheduled callbacks. Nodes are shared: a parent owns its children, and whoever
// runs a node's callback holds it so the node outlives the callback.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

class Action;
class Scene;
class Renderer;

class Node;
using NodePtr = std::shared_ptr<Node>;

/// Creates a node of type T with its arguments; the result is already initialised.
template <class T, class... Args>
std::shared_ptr<T> makeNode(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

class Node : public std::enable_shared_from_this<Node> {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::shared_ptr<Node> create();

    // --- Transform -------------------------------------------------------
    /// Position of the anchor point in the parent's space (layers: bottom-left corner).
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    void setPositionX(float x);
    void setPositionY(float y);
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    /// Normalised anchor; (0, 0) for plain nodes, (0.5, 0.5) for sprites.
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    /// Anchor in points: anchor * content size.
    Vec2 getAnchorPointInPoints() const;

    virtual void setContentSize(Size s);
    Size getContentSize() const { return contentSize_; }

    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// The x scale (callers use it where both are equal).
    float getScale() const { return scaleX_; }

    /// Degrees, clockwise positive.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    /// Layers and scenes place their bottom-left corner at the position.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }

    /// Node space -> parent space.
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    /// Axis-aligned box in the parent's space of (0, 0, w, h) under the node-to-parent transform.
    Rect getBoundingBox() const;

    // --- Look ------------------------------------------------------------
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    /// Multiplies the picture's RGB.
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }

    // --- Tree ------------------------------------------------------------
    void addChild(const NodePtr& child);
    void addChild(const NodePtr& child, int localZOrder);
    void addChild(const NodePtr& child, int localZOrder, int tag);
    void addChild(const NodePtr& child, int localZOrder, const std::string& name);
    /// Removing during a walk of the tree is safe: the node stays alive until the walk returns.
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    Node* getParent() const { return parent_; }
    const std::vector<NodePtr>& getChildren() const { return children_; }
    /// Children in drawing order (z, then order of arrival).
    std::vector<Node*> getSortedChildren() const;
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    /// Increases each time the node is added or its z-order changes; breaks z ties.
    uint64_t getOrderOfArrival() const { return arrival_; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }

    /// The scene this node is in, or null.
    Scene* getScene() const;
    /// True while the node is part of the running scene's tree (entered and not paused).
    bool isRunning() const { return running_; }

    /// Called when the node joins a running tree, and when it leaves it.
    virtual void onEnter();
    virtual void onExit();

    // --- Actions ---------------------------------------------------------
    /// Hands the action to the action manager; it first advances in the next frame.
    Action* runAction(const std::shared_ptr<Action>& action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    /// Actions held by the manager for this node, from run until finished.
    int getNumberOfRunningActions() const;

    // --- Scheduling ------------------------------------------------------
    using Callback = std::function<void(float dt)>;
    /// Every frame (interval 0) or every `interval` seconds, `repeat` extra times
    /// (kRepeatForever for no end), first after `delay`. Rescheduling a key restarts it.
    static constexpr unsigned kRepeatForever = 0xffffffffu;
    void schedule(Callback cb, const std::string& key, float interval = 0, unsigned repeat = kRepeatForever,
                  float delay = 0);
    /// Once, after `delay` seconds.
    void scheduleOnce(Callback cb, float delay, const std::string& key);
    /// Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    virtual void update(float dt) {}

    // --- Drawing ---------------------------------------------------------
    /// Draws children of negative z, itself, then the rest; hidden or zero-scale nodes draw nothing.
    virtual void visit(Renderer& r, const AffineTransform& parentToWorld);
    /// Draws this node alone with its node-to-world transform; nothing for a plain node.
    virtual void draw(Renderer& r, const AffineTransform& nodeToWorld) {}

    /// Type name for dumps ("Node", "Sprite", "Label", ...).
    virtual const char* typeName() const { return "Node"; }
    /// Picture file for dumps, empty when none.
    virtual std::string textureName() const { return {}; }

    /// Internal: pauses or resumes this subtree's actions, callbacks and listeners.
    void setSubtreePaused(bool paused);
    bool isPaused() const { return paused_; }

    /// Stops this subtree's actions (stop hooks run), callbacks and listeners; done on removal.
    virtual void cleanup();

protected:
    void markTransformDirty() { transformDirty_ = true; }

private:
    friend class Director;
    friend class TransitionScene;
    void enterTree();
    void exitTree();
    void detachChild(size_t index, bool cleanup);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchorForPosition_ = false;
    bool visible_ = true;
    bool running_ = false;  // entered and not paused
    bool entered_ = false;
    bool paused_ = false;
    uint8_t opacity_ = 255;
    Color3B color_;
    int localZ_ = 0;
    uint64_t arrival_ = 0;
    int tag_ = -1;
    std::string name_;
    Node* parent_ = nullptr;
    std::vector<NodePtr> children_;
    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
};

}  // namespace engine
