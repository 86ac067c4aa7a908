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

/// The candles: four families (5, 26, 5, 10) on the topping strip; copies are parked and
/// planted by the party scene in the slot a candle was dropped on.
extern const ItemPanelDef kCandlePanel;
/// The room decoration, parts 1 to 3 (balloons, accessories, danglings): seven items in a
/// column at the left, four then three, copies dropped at random with particles.
extern const ItemPanelDef kRoomPanels[3];

}  // namespace cakeparty
