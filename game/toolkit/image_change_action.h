// An action that swaps a sprite's picture when its duration has passed, so a chain of
// actions can change a picture at a given point; the next action starts at the swap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/action.h"

class ImageChangeAction : public engine::ActionInterval {
public:
    ImageChangeAction() = default;

    /// An action that shows picture `name` after `duration` seconds (0 or 0.2 in the scenes).
    static std::shared_ptr<ImageChangeAction> create(const std::string& name, float duration);

    /// The picture it swaps in.
    const std::string& getFileName() const { return fileName_; }
    /// Keeps the name and sets the duration in seconds; true.
    bool init(const std::string& name, float duration);
    /// Keeps the name only.
    bool init(const std::string& name);

    /// Starts the base and runs on the target a wait of the duration, then a one-frame
    /// animation of the picture (kept after it ends). A picture that cannot load changes nothing.
    void startWithTarget(engine::Node* target) override;
    /// The base's stop only: the swap already under way still happens.
    void stop() override;
    /// Catches the swap up with this action's clock on its first update.
    void update(float t) override;
    /// A fresh action with the same name and duration.
    engine::ActionPtr clone() const override;

private:
    std::string fileName_;
    std::weak_ptr<engine::Action> swap_;
    uint64_t startFrame_ = 0;
    bool updated_ = false;
};
