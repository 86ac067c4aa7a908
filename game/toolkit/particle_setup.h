// A see-through layer that celebrates with one burst of particles and a sound, a delay
// after it is asked: a small burst where a tool's work is done, or a large one from the
// top of the window when a phase is done.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/geometry.h"
#include "engine/core/layer.h"

class ParticleSetup : public engine::Layer {
public:
    ParticleSetup() = default;

    /// An idle layer (burst position (0, 0)); null if it cannot initialise.
    static std::shared_ptr<ParticleSetup> create();

    /// Asks for one burst `delay` seconds from now: the tool burst at `position` (layer points)
    /// when `phase` is false, the phase burst from the top centre when true. A call before the
    /// pending burst fires replaces it and restarts the countdown.
    void ResetParticle(bool phase, engine::Vec2 position, float delay);

    /// 0 for the tool burst, 1 for the phase burst: the kind the next burst uses.
    int32_t getBurstKind() const { return burstKind; }
    engine::Vec2 getBurstPosition() const { return burstPosition; }
    /// True while a burst waits to fire.
    bool isBurstPending() const;

    const char* typeName() const override { return "ParticleSetup"; }

private:
    void burst();

    int32_t burstKind = 0;
    engine::Vec2 burstPosition{0, 0};
};
