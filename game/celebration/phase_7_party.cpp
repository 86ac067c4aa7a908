// Lights off, gifts, eating, photo and share: placeholders until those steps are built.
#include "engine/audio/audio_engine.h"
#include "game/celebration/phase_7.h"

// The lights go out: for now only the music pauses, which the trace shows.
void phase_7::light_off() { engine::audio().pauseBackgroundMusic(); }

void phase_7::Clap_Animation(int) {}

void phase_7::photo_Popup() {}

bool phase_7::partyTouchBegan(engine::Vec2) { return false; }
