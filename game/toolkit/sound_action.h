// An action that plays a sound effect while it runs, so sounds can sit inside action
// sequences: the effect starts when the action starts and is cut when the action stops.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/action.h"

class SoundAction : public engine::ActionInterval {
public:
    SoundAction() = default;
    ~SoundAction() override;

    /// An action of `duration` seconds playing `name`, looping when `loop`; null if it cannot initialise.
    static std::shared_ptr<SoundAction> create(const std::string& name, float duration, bool loop);

    /// The sound file.
    const std::string& getFileName() const { return fileName_; }
    /// The id of the effect the last start played (0 before the first start).
    unsigned getID() const { return soundId_; }
    /// The loop flag: non-zero loops the effect while the action runs.
    int32_t getIDD() const { return loop_; }
    /// Sets the duration (seconds, negative counts as 0), the file and the loop flag.
    bool init(const std::string& name, float duration, bool loop);

    /// Starts the base, then plays the effect (pitch 1, pan 0, gain 1) and keeps its id.
    void startWithTarget(engine::Node* target) override;
    /// Stops the base, then the effect.
    void stop() override;
    /// A fresh action with the same file, duration and loop flag.
    engine::ActionPtr clone() const override;
    /// The same as clone(): a sound has no backwards.
    engine::ActionPtr reverse() const override;

private:
    void cutEffect();

    std::string fileName_;
    int32_t loop_ = 0;
    unsigned soundId_ = 0;
    bool playing_ = false;
};
