// The menu screens' input: one back-key listener and one touch listener, both bound to the
// screen and handing every event to the screen's own handlers.
#pragma once

#include "engine/core/director.h"
#include "engine/core/event_listener.h"

namespace cakeparty {

/// Binds `screen`'s key and touch handlers to it and switches event dispatch on. The back
/// key starts switched off and comes on `backKeyDelay` seconds later ("EnableKeyBack").
template <class Screen>
void listenForMenuInput(Screen& screen, float backKeyDelay) {
    auto* events = engine::Director::getInstance()->getEventDispatcher();
    Screen* s = &screen;
    screen.keyListener = engine::EventListenerKeyboard::create();
    screen.keyListener->onKeyReleased = [s](int code) { s->onKeyReleased(code); };
    events->addEventListenerWithSceneGraphPriority(screen.keyListener, s);
    screen.DisableKeyBack();
    screen.scheduleOnce([s](float) { s->EnableKeyBack(); }, backKeyDelay, "EnableKeyBack");

    screen.touchListener = engine::EventListenerTouchOneByOne::create();
    screen.touchListener->onTouchBegan = [s](engine::Touch* t, engine::Event* e) { return s->onTouchBegan(t, e); };
    screen.touchListener->onTouchMoved = [s](engine::Touch* t, engine::Event* e) { s->onTouchMoved(t, e); };
    screen.touchListener->onTouchEnded = [s](engine::Touch* t, engine::Event* e) { s->onTouchEnded(t, e); };
    events->addEventListenerWithSceneGraphPriority(screen.touchListener, s);
    events->setEnabled(true);
}

}  // namespace cakeparty
