#include "game/toolkit/sound_action.h"

#include "engine/audio/audio_engine.h"

SoundAction::~SoundAction() {
    // An action dropped without being stopped (its node destroyed) must not leave a loop sounding.
    cutEffect();
}

std::shared_ptr<SoundAction> SoundAction::create(const std::string& name, float duration, bool loop) {
    auto a = std::make_shared<SoundAction>();
    if (!a->init(name, duration, loop)) return nullptr;
    return a;
}

bool SoundAction::init(const std::string& name, float duration, bool loop) {
    // An unknown or empty name still takes its time, so a sequence keeps its timing.
    if (!initWithDuration(duration)) return false;
    fileName_ = name;
    loop_ = loop ? 1 : 0;
    return true;
}

void SoundAction::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    cutEffect();  // started again without a stop in between (a repeat)
    soundId_ = engine::audio().playEffect(fileName_, loop_ != 0, 1.0f, 0.0f, 1.0f);
    playing_ = true;
}

void SoundAction::stop() {
    ActionInterval::stop();
    cutEffect();
}

void SoundAction::cutEffect() {
    if (!playing_) return;
    playing_ = false;
    engine::audio().stopEffect(soundId_);
}

engine::ActionPtr SoundAction::clone() const {
    auto a = std::make_shared<SoundAction>();
    a->init(fileName_, getDuration(), loop_ != 0);
    return a;
}

engine::ActionPtr SoundAction::reverse() const { return clone(); }
