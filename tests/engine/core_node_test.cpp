#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/core/draw_order.h"
#include "engine/core/layer.h"

using namespace engine;

namespace {

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 1e-3);
    EXPECT_NEAR(r.origin.y, y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}

class NodeTest : public enginetest::CoreTest {};

TEST_F(NodeTest, LayerSqueezedShrinksTowardItsAnchor) {
    // A layer sits at its corner but scales about its centre; a scene anchored at the
    // top edge keeps that edge in place.
    auto layer = Layer::create();
    layer->setScaleY(0.8f);
    expectRect(layer->getBoundingBox(), 0, 102.4f, 768, 819.2f);
    EXPECT_NEAR(layer->convertToWorldSpace({0, 512}).y, 512, 1e-3);

    auto scene = Scene::create();
    scene->setAnchorPoint({0.5f, 1.0f});
    scene->setScaleY(0.8f);
    expectRect(scene->getBoundingBox(), 0, 204.8f, 768, 819.2f);

    layer->setPosition(0, -100);  // position still moves the corner
    expectRect(layer->getBoundingBox(), 0, 2.4f, 768, 819.2f);
}

TEST_F(NodeTest, BoundingBoxAndHitTestFollowMirroringAndRotation) {
    auto parent = Node::create();
    parent->setPosition(10, 20);
    auto n = Node::create();
    n->setContentSize({100, 50});
    n->setAnchorPoint({0.25f, 0.5f});
    n->setPosition(200, 100);
    parent->addChild(n);

    n->setScaleX(-1);  // mirrored: the box flips about the anchor
    expectRect(n->getBoundingBox(), 125, 75, 100, 50);
    EXPECT_TRUE(n->getBoundingBox().containsPoint(parent->convertToNodeSpace({10 + 150, 20 + 100})));
    EXPECT_FALSE(n->getBoundingBox().containsPoint(parent->convertToNodeSpace({10 + 250, 20 + 100})));
    // The local origin of a mirrored node lies right of its anchor.
    const Vec2 corner = n->convertToWorldSpace({0, 0});
    EXPECT_NEAR(corner.x, 10 + 225, 1e-3);
    EXPECT_NEAR(corner.y, 20 + 75, 1e-3);

    n->setScale(1);
    n->setRotation(90);  // clockwise: the width now runs downwards
    expectRect(n->getBoundingBox(), 175, 25, 50, 100);
    const Vec2 local = n->convertToNodeSpace(n->convertToWorldSpace({30, 40}));
    EXPECT_NEAR(local.x, 30, 1e-3);
    EXPECT_NEAR(local.y, 40, 1e-3);
}

TEST_F(NodeTest, DrawOrderIsNegativeZThenSelfThenRestByArrival) {
    auto root = Node::create();
    auto make = [&](int z) {
        auto c = Node::create();
        root->addChild(c, z);
        return c;
    };
    auto late = make(0);
    auto back = make(-1);
    auto front = make(5);
    auto tie = make(0);
    auto hidden = make(1);
    hidden->setVisible(false);
    hidden->addChild(Node::create());  // a hidden node's children draw nothing either
    auto flat = make(2);
    flat->setScaleY(0);
    flat->addChild(Node::create());

    EXPECT_EQ(drawOrder(*root), (std::vector<Node*>{back.get(), root.get(), late.get(), tie.get(), front.get()}));

    late->setLocalZOrder(0);  // a new z-order counts as a new arrival among equals
    EXPECT_EQ(drawOrder(*root), (std::vector<Node*>{back.get(), root.get(), tie.get(), late.get(), front.get()}));
    EXPECT_EQ(flat->getBoundingBox().size, Size(0, 0));
}

TEST_F(NodeTest, TreeRefusesCyclesAndSecondParents) {
    auto a = Node::create();
    auto b = Node::create();
    auto c = Node::create();
    a->addChild(b);
    b->addChild(c);
    c->addChild(a);  // would make a cycle
    EXPECT_EQ(a->getParent(), nullptr);
    a->addChild(c);  // already has a parent
    EXPECT_EQ(c->getParent(), b.get());
    a->addChild(nullptr);
    EXPECT_EQ(a->getChildren().size(), 1u);
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningTree) {
    auto scene = runScene();
    auto child = Node::create();
    auto grandchild = Node::create();
    child->addChild(grandchild);
    EXPECT_FALSE(grandchild->isRunning());
    scene->addChild(child);
    EXPECT_TRUE(grandchild->isRunning());
    EXPECT_EQ(grandchild->getScene(), scene.get());
    child->removeFromParent();
    EXPECT_FALSE(grandchild->isRunning());
    EXPECT_EQ(grandchild->getScene(), nullptr);
}

}  // namespace
