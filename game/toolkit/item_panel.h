// The item panel every decoration step shares: a strip of item pictures shown a page at a
// time between a "next" and a "previous" arrow, optionally several categories of items,
// and in the scenes that decorate with objects numbered copies of a larger "use" picture
// that are dropped into the scene and dragged about.
//
// A scene describes its panel with one ItemPanelDef row (item_panel_rows.h holds the rows)
// and owns one ItemPanel built from it; everything the members differ in is data:
// categories, items per category, count bound, page size, slots, arrows, the arrow-tap
// effect, the copy pictures, the copy position, z-orders, particles and the drag area.
//
// Conventions: positions in design points (x × DesignScaleX, y × DesignScaleY); items are
// numbered from 1 within their category; slot k of a page holds the page's k-th item; an
// item off the current page has scale 0, so it cannot be hit. An arrow is live at opacity
// 255 and dead at 150; a dead arrow ignores taps. The k-th copy placed carries the tag
// 5000 + k and is a child of the panel's parent. Touch points are world points.
//
// Use, for a single strip (frosting, icing colours):
//     panel.build(this, kIcingPanel, background);
//     touch begin:  panel.tapArrow(p); then panel.itemAt(1, p) ...
// and for categories with copies (toppings, candles, room decoration):
//     panel.build(this, kExtraToppingsPanel, background, particles);
//     panel.headerButtons = {nextButton, resetButton, homeButton};
//     a category tap:  panel.chooseCategory(c);
//     an item tap:     panel.selected[c] = i; panel.Create_Multiple_Sprite();
//     begin / move / end:  panel.beginDrag(p), panel.dragTo(p), panel.endDrag().
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/geometry.h"
#include "game/phases/phase_values.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine
class ParticleSetup;

namespace cakeparty {

inline constexpr int kCopyTagBase = 5000;
inline constexpr int kMaxPanelCategories = 4;
inline constexpr int kMaxPanelSlots = 5;
inline constexpr uint8_t kArrowLive = 255;
inline constexpr uint8_t kArrowDead = 150;

/// One category: its item pictures and, where copies are dropped, its use templates.
struct PanelCategory {
    const char* itemPicture = "";       ///< pattern with the item number, "ph6_downitem1_%d.png"
    const char* usePicture = nullptr;   ///< pattern of the use templates; null: no copies
    int items = 0;
    /// Next_Prev_Item shrinks items 1 … countBound − 1 before it shows a page (0: all items).
    int countBound = 0;
};

/// One arrow as created ("ph5_panelnext.png").
struct PanelArrow {
    float x = 0, y = 0;
    float rotation = 0;
    bool mirrored = false;
};

/// What a live arrow does when tapped, besides the tap sound and the page change.
enum class ArrowTapEffect { SmartJelly, Pulse };

/// Where a dragged copy follows the finger (strict bounds, window points): x in design
/// points × DesignScaleX, y in design points × DesignScaleY plus `yMinPx` unscaled pixels.
struct DragArea {
    static constexpr float kOpen = std::numeric_limits<float>::infinity();
    float xMin = -kOpen, xMax = kOpen;
    float yMin = -kOpen, yMax = kOpen;
    float yMinPx = 0;
};

/// Where a new copy goes.
enum class CopyPlacement {
    Random,  ///< x = copyX + (r₁ mod copyXRange), y = copyY + (r₂ mod copyYRange)
    Parked,  ///< (100000, 100000); the scene moves it later (candles)
};

struct ItemPanelDef {
    /// Prefix of the node names: "<name>Item<c>_<i>", "<name>Next", "<name>Prev",
    /// "<name>Backing" and "<name>Copy<k>".
    const char* name = "panel";
    std::array<PanelCategory, kMaxPanelCategories> categories{};
    int categoryCount = 1;
    /// Single strip: pages turn through Next_Prev_Show (shown items shrink over 0.3 s);
    /// else through Change_Item (every item to scale 0 at once first).
    bool singleStrip = false;
    int pageSize = 5;
    /// Size of page 1 when it differs from the others (0: pageSize).
    int firstPageSize = 0;
    std::array<engine::Vec2, kMaxPanelSlots> slots{};
    /// Slots of the pages after the first, where they are not `slots` (the room column).
    bool ownLaterSlots = false;
    std::array<engine::Vec2, kMaxPanelSlots> laterSlots{};

    /// The strip behind the items (null: none) and where it sits.
    const char* backing = nullptr;
    engine::Vec2 backingAt{};
    PanelArrow next{}, prev{};
    /// Scale of backing, arrows and page-1 items at creation, unless `startHidden`.
    ScaleSpec createdScale = kScaleDS;
    /// Everything is created at scale 0; the scene shows it later with reveal().
    bool startHidden = false;
    /// Scale the items of a newly shown page grow to.
    ScaleSpec pageScale = kScaleDSA;
    int z = 0;
    /// z-orders of the arrows and of the items and templates where they are not `z`.
    std::optional<int> arrowZ{}, itemZ{};

    ArrowTapEffect arrowTap = ArrowTapEffect::SmartJelly;
    /// Pulse: to `arrowPressed` over `arrowPulseSeconds`, back to `arrowRest` as long.
    ScaleSpec arrowPressed{}, arrowRest{};
    float arrowPulseSeconds = 0;
    /// The lock node runs a delay this long after an arrow tap (0: no lock).
    float arrowLockSeconds = 0;

    CopyPlacement placement = CopyPlacement::Random;
    float copyX = 0, copyXRange = 1, copyY = 0, copyYRange = 1;
    int copyZ = 0, dragZ = 0, restZ = 0;
    /// Tool-completion particles at a new copy's position.
    bool copyParticles = false;
    DragArea drag{};
};

class ItemPanel {
public:
    /// Builds, as children of `parent` in this order: the backing, the next arrow, the
    /// previous arrow (dead), the items of every category (page 1 of category 1 shown), and
    /// the use templates parked at (100000, 100000). `lock` (may be null) is the scene's
    /// input lock node; `particles` (may be null) bursts at new copies.
    void build(engine::Node* parent, const ItemPanelDef& def, engine::Node* lock = nullptr,
               ParticleSetup* particles = nullptr);

    const ItemPanelDef& def() const { return *def_; }

    // --- State (public as the scenes' members are) ---------------------------------
    int category = 1;  ///< current category, 1-based
    int page = 1;      ///< current page, 1-based
    /// Item chosen per category (index 1…4; 0 until one is tapped).
    std::array<int, kMaxPanelCategories + 1> selected{};
    int placed = 0;         ///< copies placed so far (N)
    bool dragging = false;  ///< a copy is being dragged
    int dragged = 0;        ///< its number k (tag 5000 + k)
    /// Hidden while a copy is dragged (the header buttons), shown again when it is let go.
    std::vector<engine::Node*> headerButtons;

    engine::Sprite* backing = nullptr;
    engine::Sprite* nextArrow = nullptr;
    engine::Sprite* prevArrow = nullptr;

    /// Item i (1-based) of category c; null outside the range.
    engine::Sprite* item(int c, int i) const;
    /// The use template of item i of category c; null where there is none.
    engine::Sprite* useTemplate(int c, int i) const;
    int itemCount(int c) const;
    int pageCount(int c) const;

    // --- Paging ---------------------------------------------------------------
    /// Every item of every category to scale 0 at once, then Next_Prev_Item(category).
    void Change_Item();
    /// Shows the current page of category c: items 1 … bound − 1 shrink to 0 over 0.3 s,
    /// the arrows are set, the page's items grow to the page scale over 0.3 s (run later,
    /// so on them it wins).
    void Next_Prev_Item(int c);
    /// The single-strip page turn: Next_Prev_Item over the whole strip.
    void Next_Prev_Show();
    /// Arrows for the current page: dead previous on page 1, dead next on the last page
    /// (both dead on a single page), live otherwise.
    void setArrows();
    /// Switches to category c on page 1 and shows it (Change_Item).
    void chooseCategory(int c);
    /// Shows a panel built with `startHidden`: backing and arrows at `frame`, page-1 items at
    /// `items`, the others at 0.
    void reveal(const ScaleSpec& frame, const ScaleSpec& items);

    /// Arrow taps. The next arrow is tested first; the previous arrow only when the next one
    /// was not taken. A hit on a live arrow that runs no action plays the tap sound, runs the
    /// arrow effect and the lock, turns the page by one and shows it.
    enum class ArrowHit { None, Next, Prev };
    ArrowHit tapArrow(engine::Vec2 world);

    // --- Items ---------------------------------------------------------------
    /// True when item i of category c is hit (items not shown have scale 0).
    bool hitsItem(int c, int i, engine::Vec2 world) const;
    /// The first item of category c (in number order) that is hit; 0 when none.
    int itemAt(int c, engine::Vec2 world) const;
    /// Every item of category c stops its actions and turns upright; then item i (if any)
    /// swings for ever: to −10° over 0.5 s, to 10° over 0.5 s.
    void swingItem(int c, int i);

    // --- Copies -----------------------------------------------------------------
    /// Drops one copy of the selected item of the current category: N + 1, the template's
    /// picture at scale DesignScaleAvg, tag 5000 + N, placed and z-ordered by the row,
    /// particles where the row says. Null when the category has no templates or no item is
    /// selected (nothing is counted then).
    engine::Sprite* Create_Multiple_Sprite();
    /// The k-th copy placed (1-based); null when there is none.
    engine::Sprite* copy(int k) const;
    /// The copies in placing order (tag 5001 upwards) or the reverse.
    std::vector<engine::Node*> copies(bool newestFirst = false) const;
    /// Touch begin: when no drag runs, the copies are tested from the newest down; the first
    /// hit starts a drag (tap-button sound, header buttons hidden). True when one started.
    bool beginDrag(engine::Vec2 world);
    /// Touch move: the dragged copy goes to the drag z-order and, inside the drag area,
    /// to 60 × DesignScaleY above the finger. True while a drag runs.
    bool dragTo(engine::Vec2 world);
    /// Touch end: the copy goes back to the rest z-order, header buttons shown, drag over.
    /// True when a drag ended.
    bool endDrag();

private:
    engine::Vec2 slotOf(int i) const;
    int pageOf(int i) const;
    engine::Vec2 toParent(engine::Vec2 world) const;

    const ItemPanelDef* def_ = nullptr;
    engine::Node* parent_ = nullptr;
    engine::Node* lock_ = nullptr;
    ParticleSetup* particles_ = nullptr;
    std::array<std::vector<engine::Sprite*>, kMaxPanelCategories + 1> items_;
    std::array<std::vector<engine::Sprite*>, kMaxPanelCategories + 1> templates_;
    std::vector<engine::Sprite*> copies_;
};

}  // namespace cakeparty
