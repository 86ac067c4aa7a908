/*
 * Builds the constant rows that describe each scene's item panel. Three constexpr helpers fill in
 * what related panels share (the swatch strips, the four-category strips, the room column), and
 * the panel constants then set or pass only their differences. An ItemPanel holds its row by
 * pointer, so a row must outlive the panels using it, as these namespace-scope constants do. The
 * included header's extern declarations give the constants external linkage; without them, const
 * at namespace scope would keep them local to this file.
 */
#include "game/toolkit/item_panel_rows.h"

namespace cakeparty {
namespace {

// countBound stays 0, so a page turn shrinks all fifteen swatches; at the default page size of 5
// they fill three pages.
constexpr PanelCategory kSwatches{.itemPicture = "ph5_panelitem%d.png", .items = 15};
constexpr std::array<engine::Vec2, kMaxPanelSlots> kSwatchSlots{{{135, 91}, {258, 91}, {382, 91}, {511, 91}, {638, 91}}};
constexpr std::array<engine::Vec2, kMaxPanelSlots> kStripSlots{{{182, 232}, {286, 232}, {391, 232}, {492, 232}, {593, 232}}};

// Takes the spec by value, so the shared constant keeps its numbers: a factor of 1.1 makes the
// pressed arrow a tenth larger, 0.9 a tenth smaller.
constexpr ScaleSpec times(ScaleSpec s, float k) {
    s.kx *= k;
    s.ky *= k;
    return s;
}

}  // namespace

namespace {

/// The fifteen colour swatches on the bottom panel, one strip of five-swatch pages.
constexpr ItemPanelDef swatchStrip(const char* name) {
    // The designators must stand in the order in which ItemPanelDef declares its fields, or the
    // row does not compile.
    return {
        .name = name,
        .categories = {kSwatches},
        .singleStrip = true,
        .slots = kSwatchSlots,
        .backing = "ph5_panel.png",
        .backingAt = {384, 93},
        .next = {.x = 720, .y = 95},
        .prev = {.x = 55, .y = 95, .mirrored = true},
    };
}

}  // namespace

// The pulse rests at kScaleB, so a tapped arrow settles at that scale after 0.2 s out and 0.2 s
// back.
constexpr ItemPanelDef kFrostingPanel = [] {
    auto d = swatchStrip("frosting");
    d.createdScale = kScaleB;
    d.startHidden = true;
    d.z = 50;
    d.arrowTap = ArrowTapEffect::Pulse;
    d.arrowPressed = times(kScaleB, 1.1f);
    d.arrowRest = kScaleB;
    d.arrowPulseSeconds = 0.2f;
    return d;
}();

constexpr ItemPanelDef kIcingPanel = [] {
    auto d = swatchStrip("colour");
    d.arrowTap = ArrowTapEffect::SmartJelly;
    return d;
}();

namespace {

/// The strip above the category bar that the toppings and the candles share: four
/// categories of five-item pages, the arrows pulsing and locking the scene for 0.9 s.
constexpr ItemPanelDef categoryStrip(const char* name, std::array<PanelCategory, kMaxPanelCategories> categories) {
    // The lock outlasts the pulse: 0.3 s to the pressed scale and 0.3 s back make 0.6 s, within
    // the 0.9 s delay on the lock node.
    return {
        .name = name,
        .categories = categories,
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
    };
}

}  // namespace

// countBound is exclusive, hence one more than the item count: 14 shrinks items 1 … 13. Those
// thirteen items fill pages of 5, 5 and 3.
constexpr ItemPanelDef kExtraToppingsPanel = [] {
    auto d = categoryStrip("topping", {{
        {.itemPicture = "ph6_downitem1_%d.png", .usePicture = "ph6_downitem1_use_%d.png", .items = 15, .countBound = 16},
        {.itemPicture = "ph6_downitem2_%d.png", .usePicture = "ph6_downitem2_use_%d.png", .items = 15, .countBound = 16},
        {.itemPicture = "ph6_downitem3_%d.png", .usePicture = "ph6_downitem3_use_%d.png", .items = 13, .countBound = 14},
        {.itemPicture = "ph6_downitem4_%d.png", .usePicture = "ph6_downitem4_use_%d.png", .items = 15, .countBound = 16},
    }});
    // Remainders start at 0, so x falls in 197 … 622 and y in 422 … 696, in design points.
    d.placement = CopyPlacement::Random;
    d.copyX = 197;
    d.copyXRange = 426;
    d.copyY = 422;
    d.copyYRange = 275;
    d.copyZ = 7;
    // Higher than restZ, so the copy under the finger is drawn over those lying on the cake.
    d.dragZ = 15;
    d.restZ = 7;
    d.copyParticles = true;
    // yMinPx is added after scaling: at a DesignScaleY of 2 the lower bound is 358 × 2 − 60 = 656.
    d.drag = {.xMin = 170, .xMax = 616, .yMin = 358, .yMax = 702, .yMinPx = -60};
    return d;
}();

// The 26 candles of the second family need six pages, the last holding one item. No drag area is
// set, so the infinite default bounds let a copy follow the finger everywhere.
constexpr ItemPanelDef kCandlePanel = [] {
    auto d = categoryStrip("candle", {{
        {.itemPicture = "ph7_down_Item1_%d.png", .usePicture = "ph7_down_Item1_inCake_%d.png", .items = 5, .countBound = 6},
        {.itemPicture = "ph7_down_Item2_%d.png", .usePicture = "ph7_down_Item2_inCake_%d.png", .items = 26, .countBound = 26},
        // The third family stands in the cake as its own icon.
        {.itemPicture = "ph7_down_Item3_%d.png", .usePicture = "ph7_down_Item3_%d.png", .items = 5, .countBound = 5},
        {.itemPicture = "ph7_down_Item4_%d.png", .usePicture = "ph7_down_Item4_inCake_%d.png", .items = 10, .countBound = 10},
    }});
    d.placement = CopyPlacement::Parked;  // planted where the candle was let go
    return d;
}();

namespace {

// Seven items split into 1 … 4 on the first page and 5 … 7 on the second, so each page has its own
// slot list; the slots left out of a list stay (0, 0) and no item reaches them.
constexpr ItemPanelDef roomPanel(const char* name, PanelCategory items, std::array<engine::Vec2, kMaxPanelSlots> page1,
                                 std::array<engine::Vec2, kMaxPanelSlots> page2, float copyY, float copyYRange,
                                 float dragAboveY) {
    // Copies are siblings of the panel, and their z-order of 9 is below the backing's 12, so one
    // dragged across the column passes behind it.
    return {
        .name = name,
        .categories = {items},
        .pageSize = 3,
        .firstPageSize = 4,
        .slots = page1,
        .ownLaterSlots = true,
        .laterSlots = page2,
        .backing = "p8_panel.png",
        .backingAt = {88, 512},
        .next = {.x = 82, .y = 257, .rotation = 90},
        .prev = {.x = 82, .y = 779, .rotation = -90},
        .createdScale = kScaleB,
        // A new page grows to the scale the column was made at, squeezed on tall screens too.
        .pageScale = kScaleB,
        .z = 12,
        .arrowZ = 13,
        .itemZ = 14,
        .arrowTap = ArrowTapEffect::Pulse,
        .arrowPressed = times(kScaleB, 0.9f),
        .arrowRest = kScaleB,
        .arrowPulseSeconds = 0.3f,
        .arrowLockSeconds = 0.9f,
        .placement = CopyPlacement::Random,
        .copyX = 190,
        .copyXRange = 451,
        .copyY = copyY,
        .copyYRange = copyYRange,
        .copyZ = 9,
        .dragZ = 9,
        .restZ = 9,
        .copyParticles = true,
        .drag = {.yMin = dragAboveY},
    };
}

}  // namespace

// Heights come from copyY and copyYRange: 520 with 331 gives y 520 … 850, and 870 with 155 gives
// 870 … 1024. A dragAboveY of minus infinity leaves the drag unbounded below.
const ItemPanelDef kRoomPanels[3] = {
    roomPanel("balloon", {.itemPicture = "BV_panelItem_%d.png", .usePicture = "BV_UseItem_%d.png", .items = 7, .countBound = 7},
              {{{74, 689}, {66, 581}, {80, 451}, {81, 330}}}, {{{74, 689}, {66, 581}, {80, 451}}}, 520, 331,
              -DragArea::kOpen),
    // Accessories hang from the ceiling: they follow the finger only up there.
    roomPanel("accessory", {.itemPicture = "DV_panelItem_%d.png", .usePicture = "DV_Useitem_%d.png", .items = 7, .countBound = 7},
              {{{84, 703}, {88, 599}, {83, 476}, {83, 338}}}, {{{89, 706}, {84, 570}, {88, 474}}}, 870, 155, 900),
    roomPanel("dangling", {.itemPicture = "CV_panelItem_%d.png", .usePicture = "CV_UseItem_%d.png", .items = 7, .countBound = 7},
              {{{92, 701}, {89, 584}, {81, 458}, {94, 338}}}, {{{88, 689}, {85, 559}, {86, 432}}}, 520, 331,
              -DragArea::kOpen),
};

}  // namespace cakeparty
