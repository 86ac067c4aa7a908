// "To" actions end exactly on the value they were given, so code that later asks
// "is the node already there?" gets a true answer.
#include "tests/engine/core_fixture.h"

#include "engine/core/actions.h"

namespace enginetest {
namespace {

using namespace engine;

TEST_F(NodeInSceneTest, ToActionsLandExactlyOnTheirEnd) {
    // Starting values whose float difference does not add back exactly.
    node->setScale(1.0f, 1.0f);
    node->setPosition(0.1f, 1000.3f);
    node->runAction(ScaleTo::create(0.5f, 1.0f, 0.81f));
    node->runAction(MoveTo::create(0.5f, Vec2{0.7f, 3.3f}));
    step(1.f / 60, 40);
    EXPECT_EQ(node->getScaleY(), 0.81f);
    EXPECT_EQ(node->getPosition(), Vec2(0.7f, 3.3f));

    node->setPosition(0.1f, 1000.3f);
    node->runAction(JumpTo::create(0.5f, Vec2{0.7f, 3.3f}, 30, 2));
    step(1.f / 60, 40);
    EXPECT_EQ(node->getPosition(), Vec2(0.7f, 3.3f));
}

}  // namespace
}  // namespace enginetest
