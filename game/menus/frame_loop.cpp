/*
 * Loads the pictures in list order into one animation and repeats it endlessly; three files at 0.1
 * s give a 0.3 s cycle.
 */
#include "game/menus/frame_loop.h"

#include "engine/core/composite_actions.h"
#include "engine/render/animation.h"

namespace cakeparty {

engine::ActionPtr frameLoopForever(std::initializer_list<const char*> files, float secondsPerFrame) {
    auto animation = engine::Animation::create({}, secondsPerFrame);
    for (const char* f : files) animation->addSpriteFrameWithFile(f);
    return engine::RepeatForever::create(engine::Animate::create(animation));
}

}  // namespace cakeparty
