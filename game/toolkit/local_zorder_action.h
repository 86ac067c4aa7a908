// An action that sets a node's drawing order at its point in a chain of actions.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/action.h"

class LocalZOrderAction : public engine::ActionInterval {
public:
    LocalZOrderAction() = default;

    /// An action that sets the target's local z-order to `z` (read as signed) and ends at once.
    static std::shared_ptr<LocalZOrderAction> create(uint32_t z);

    /// The stored z-order (the scenes know it by this name).
    uint32_t getFileName() const { return z_; }
    /// Keeps `z`; the duration is 0. True.
    bool init(uint32_t z);

    /// Starts the base and sets the target's local z-order.
    void startWithTarget(engine::Node* target) override;
    /// A fresh action with the same z-order.
    engine::ActionPtr clone() const override { return create(z_); }

private:
    uint32_t z_ = 0;
};
