#include "game/toolkit/item_panel_rows.h"

namespace cakeparty {
namespace {

constexpr PanelCategory kSwatches{.itemPicture = "ph5_panelitem%d.png", .items = 15};
constexpr std::array<engine::Vec2, kMaxPanelSlots> kSwatchSlots{{{135, 91}, {258, 91}, {382, 91}, {511, 91}, {638, 91}}};
constexpr std::array<engine::Vec2, kMaxPanelSlots> kStripSlots{{{182, 232}, {286, 232}, {391, 232}, {492, 232}, {593, 232}}};

constexpr ScaleSpec times(ScaleSpec s, float k) {
    s.kx *= k;
    s.ky *= k;
    return s;
}

}  // namespace

const ItemPanelDef kFrostingPanel{
    .name = "frosting",
    .categories = {kSwatches},
    .singleStrip = true,
    .slots = kSwatchSlots,
    .backing = "ph5_panel.png",
    .backingAt = {384, 93},
    .next = {.x = 720, .y = 95},
    .prev = {.x = 55, .y = 95, .mirrored = true},
    .createdScale = kScaleB,
    .startHidden = true,
    .z = 50,
    .arrowTap = ArrowTapEffect::Pulse,
    .arrowPressed = times(kScaleB, 1.1f),
    .arrowRest = kScaleB,
    .arrowPulseSeconds = 0.2f,
};

const ItemPanelDef kIcingPanel{
    .name = "colour",
    .categories = {kSwatches},
    .singleStrip = true,
    .slots = kSwatchSlots,
    .backing = "ph5_panel.png",
    .backingAt = {384, 93},
    .next = {.x = 720, .y = 95},
    .prev = {.x = 55, .y = 95, .mirrored = true},
    .arrowTap = ArrowTapEffect::SmartJelly,
};

const ItemPanelDef kExtraToppingsPanel{
    .name = "topping",
    .categories = {{
        {.itemPicture = "ph6_downitem1_%d.png", .usePicture = "ph6_downitem1_use_%d.png", .items = 15, .countBound = 16},
        {.itemPicture = "ph6_downitem2_%d.png", .usePicture = "ph6_downitem2_use_%d.png", .items = 15, .countBound = 16},
        {.itemPicture = "ph6_downitem3_%d.png", .usePicture = "ph6_downitem3_use_%d.png", .items = 13, .countBound = 14},
        {.itemPicture = "ph6_downitem4_%d.png", .usePicture = "ph6_downitem4_use_%d.png", .items = 15, .countBound = 16},
    }},
    .categoryCount = 4,
    .slots = kStripSlots,
    .backing = "ph6_subpanel.png",
    .backingAt = {386, 229},
    .next = {.x = 673, .y = 229},
    .prev = {.x = 99, .y = 229, .mirrored = true},
    .arrowTap = ArrowTapEffect::Pulse,
    .arrowPressed = times(kScaleDSA, 0.9f),
    .arrowRest = kScaleDSA,
    .arrowPulseSeconds = 0.3f,
    .arrowLockSeconds = 0.9f,
    .placement = CopyPlacement::Random,
    .copyX = 197,
    .copyXRange = 426,
    .copyY = 422,
    .copyYRange = 275,
    .copyZ = 7,
    .dragZ = 15,
    .restZ = 7,
    .copyParticles = true,
    .drag = {.xMin = 170, .xMax = 616, .yMin = 358, .yMax = 702, .yMinPx = -60},
};

}  // namespace cakeparty
