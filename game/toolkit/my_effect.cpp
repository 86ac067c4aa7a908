/*
 * Runs scale sequences on a node and ignores null. Their targets are absolute, so the scale the
 * node had before is not restored.
 */
#include "game/toolkit/my_effect.h"

#include "engine/core/actions.h"
#include "engine/core/node.h"
#include "game/app/globals.h"

using namespace engine;

void MyEffect::SimpleJelly(Node* sprite, float d, float) {
    if (!sprite) return;
    sprite->runAction(Sequence::create(ScaleTo::create(d, 1.2f), ScaleTo::create(d, 1.0f, 1.2f),
                                       ScaleTo::create(d, 1.2f, 1.0f), ScaleTo::create(d, 1.0f, 1.2f),
                                       ScaleTo::create(d, 1.0f)));
}

// The squash uses the last argument: d = 0.5 and s = 0.1 give 0.1 s down, then 0.5 s back.
void MyEffect::SmartJelly(Node* sprite, float d, float s) {
    if (!sprite) return;
    const auto ds = cakeparty::designScale();
    sprite->runAction(Sequence::create(ScaleTo::create(s, ds.x, 0.4f * ds.y),
                                       EaseBackOut::create(ScaleTo::create(d, ds.x, ds.y))));
}
