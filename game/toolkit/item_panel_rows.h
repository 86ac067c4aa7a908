// The item panels of the scenes, one row each (see item_panel.h for what the fields mean).
#pragma once

#include "game/toolkit/item_panel.h"

namespace cakeparty {

/// The frosting colours of the cutting and frosting scene: fifteen swatches, three pages of
/// five, created hidden (the scene reveals them after the shape choice); z 50.
extern const ItemPanelDef kFrostingPanel;
/// The icing colours: the same swatches on their panel, shown from the start.
extern const ItemPanelDef kIcingPanel;
/// The extra toppings: four categories (15, 15, 13, 15), copies dropped at random on the cake.
extern const ItemPanelDef kExtraToppingsPanel;

}  // namespace cakeparty
