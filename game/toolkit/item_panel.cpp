/*
 * Runs a paged panel of pictures: categories of items, two arrows to turn pages, and copies of a
 * chosen item that can be dragged about. build() must come first, as it stores the definition the
 * other methods read and creates the sprites. Paging rests on `category` and `page`: a tap or a
 * new category changes them, and the items are then rescaled to match, with scale 0 meaning
 * hidden. Create_Multiple_Sprite() appends to the list of copies, which beginDrag(), dragTo() and
 * endDrag() then work on in that order.
 */
#include "game/toolkit/item_panel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/actions.h"
#include "engine/io/random.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/toolkit/my_effect.h"
#include "game/toolkit/particle_setup.h"
#include "game/toolkit/sound.h"

namespace cakeparty {
namespace {

using namespace engine;

constexpr float kPageSeconds = 0.3f;
constexpr float kSwingSeconds = 0.5f;
constexpr float kSwingDegrees = 10;
constexpr float kDragLift = 60;
constexpr const char* kArrowPicture = "ph5_panelnext.png";

// `pattern` must contain exactly one int conversion: "cup_%d.png" with 3 gives "cup_3.png". A
// result over 255 characters is cut off.
std::string numbered(const char* pattern, int n) {
    char buf[256];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

void setScale(Node* n, const ScaleSpec& s) {
    const auto v = resolveScale(s);
    n->setScale(v.x, v.y);
}

bool idle(const Node* n) { return n->getNumberOfRunningActions() == 0; }

}  // namespace

void ItemPanel::build(Node* parent, const ItemPanelDef& def, Node* lock, ParticleSetup* particles) {
    // Only the address is kept, so the definition has to outlive the panel.
    def_ = &def;
    parent_ = parent;
    lock_ = lock;
    particles_ = particles;
    const auto ds = designScale();
    const std::string prefix = def.name;
    // With startHidden everything is created at scale 0 and stays unseen until reveal() or a
    // paging call gives it a size.
    const ScaleSpec created = def.startHidden ? kScaleZero : def.createdScale;

    if (def.backing) {
        auto s = Sprite::create(def.backing);
        s->setPosition(def.backingAt.x * ds.x, def.backingAt.y * ds.y);
        setScale(s.get(), created);
        s->setName(prefix + "Backing");
        parent->addChild(s, def.z);
        backing = s.get();
    }
    auto arrow = [&](const PanelArrow& row, const char* name, uint8_t opacity) {
        auto s = Sprite::create(kArrowPicture);
        s->setPosition(row.x * ds.x, row.y * ds.y);
        setScale(s.get(), created);
        s->setRotation(row.rotation);
        s->setFlippedX(row.mirrored);
        s->setOpacity(opacity);
        s->setName(prefix + name);
        parent->addChild(s, def.arrowZ.value_or(def.z));
        return s.get();
    };
    nextArrow = arrow(def.next, "Next", kArrowLive);
    prevArrow = arrow(def.prev, "Prev", kArrowDead);

    for (int c = 1; c <= def.categoryCount; ++c) {
        const auto& cat = def.categories[c - 1];
        auto& list = items_[c];
        // One extra element, with index 0 left null, lets the item number serve directly as the
        // index and as the number in the picture name.
        list.assign(size_t(cat.items) + 1, nullptr);
        for (int i = 1; i <= cat.items; ++i) {
            auto s = Sprite::create(numbered(cat.itemPicture, i));
            const Vec2 at = slotOf(i);
            s->setPosition(at.x * ds.x, at.y * ds.y);
            setScale(s.get(), c == 1 && pageOf(i) == 1 ? created : kScaleZero);
            s->setName(prefix + "Item" + std::to_string(c) + "_" + std::to_string(i));
            parent->addChild(s, def.itemZ.value_or(def.z));
            list[size_t(i)] = s.get();
        }
    }
    // These sprites stay parked and are never placed themselves; copies borrow their textures. A
    // category without a usePicture gets no templates, so useTemplate() returns null for it.
    for (int c = 1; c <= def.categoryCount; ++c) {
        const auto& cat = def.categories[c - 1];
        if (!cat.usePicture) continue;
        auto& list = templates_[c];
        list.assign(size_t(cat.items) + 1, nullptr);
        for (int i = 1; i <= cat.items; ++i) {
            auto s = Sprite::create(numbered(cat.usePicture, i));
            s->setPosition(kParkedAt);
            setScale(s.get(), def.createdScale);
            parent->addChild(s, def.itemZ.value_or(def.z));
            list[size_t(i)] = s.get();
        }
    }
    // Replaces the opacities given above, so that a first category with a single page starts with
    // both arrows dead.
    setArrows();
}

Sprite* ItemPanel::item(int c, int i) const {
    if (c < 1 || c > kMaxPanelCategories || i < 1 || size_t(i) >= items_[c].size()) return nullptr;
    return items_[c][size_t(i)];
}

Sprite* ItemPanel::useTemplate(int c, int i) const {
    if (c < 1 || c > kMaxPanelCategories || i < 1 || size_t(i) >= templates_[c].size()) return nullptr;
    return templates_[c][size_t(i)];
}

int ItemPanel::itemCount(int c) const {
    return c >= 1 && c <= def_->categoryCount ? def_->categories[c - 1].items : 0;
}

// The first page may hold a different number of items from the later ones. With firstPageSize 4
// and pageSize 6, items 1 to 4 are on page 1, items 5 to 10 on page 2, and item 11 gives 2 + 6 / 6
// = page 3.
int ItemPanel::pageOf(int i) const {
    const int first = def_->firstPageSize > 0 ? def_->firstPageSize : def_->pageSize;
    if (i <= first) return 1;
    return 2 + (i - first - 1) / def_->pageSize;
}

int ItemPanel::pageCount(int c) const {
    const int n = itemCount(c);
    // An empty category counts as one page, which keeps both arrows dead.
    return n > 0 ? pageOf(n) : 1;
}

// Gives the position within the item's page. With 4 items on the first page and 6 on later ones,
// items 5 and 11 both get index 0 and item 10 gets index 5. The index wraps when there are fewer
// slots than items on a page, so the slot list must not be empty.
Vec2 ItemPanel::slotOf(int i) const {
    const int first = def_->firstPageSize > 0 ? def_->firstPageSize : def_->pageSize;
    const int k = i <= first ? i - 1 : (i - first - 1) % def_->pageSize;
    const auto& slots = i > first && def_->ownLaterSlots ? def_->laterSlots : def_->slots;
    return slots[size_t(k) % slots.size()];
}

Vec2 ItemPanel::toParent(Vec2 world) const { return parent_ ? parent_->convertToNodeSpace(world) : world; }

// --- Paging ------------------------------------------------------------------

void ItemPanel::setArrows() {
    // The opacity is more than a look: tapArrow() accepts only a live arrow, and that is what
    // keeps `page` between 1 and the page count.
    const int pages = pageCount(category);
    if (nextArrow) nextArrow->setOpacity(page < pages ? kArrowLive : kArrowDead);
    if (prevArrow) prevArrow->setOpacity(page > 1 ? kArrowLive : kArrowDead);
}

void ItemPanel::Next_Prev_Item(int c) {
    const int n = itemCount(c);
    const int bound = def_->categories[size_t(c - 1)].countBound;
    // A positive countBound is an exclusive limit for the shrinking loop alone: 7 with 8 items
    // shrinks items 1 to 6. The growing loop below still looks at every item.
    const int last = bound > 0 ? std::min(bound - 1, n) : n;
    for (int i = 1; i <= last; ++i) item(c, i)->runAction(ScaleTo::create(kPageSeconds, 0));
    setArrows();
    const auto to = resolveScale(def_->pageScale);
    // An item on the current page gets both actions, shrinking first and growing second. Keep the
    // loops in this order, since both actions write the same scale.
    for (int i = 1; i <= n; ++i)
        if (pageOf(i) == page) item(c, i)->runAction(ScaleTo::create(kPageSeconds, to.x, to.y));
}

// The single strip is category 1, whatever `category` holds.
void ItemPanel::Next_Prev_Show() { Next_Prev_Item(1); }

void ItemPanel::Change_Item() {
    // Every category is hidden at once, without animation, so nothing of the former category
    // remains when the new page grows in from 0.
    for (int c = 1; c <= def_->categoryCount; ++c)
        for (int i = 1; i <= itemCount(c); ++i) item(c, i)->setScale(0);
    Next_Prev_Item(category);
}

void ItemPanel::chooseCategory(int c) {
    if (c < 1 || c > def_->categoryCount) return;
    category = c;
    page = 1;
    setArrows();
    Change_Item();
}

// Sets scales directly instead of animating them, and touches only the items of the current
// category.
void ItemPanel::reveal(const ScaleSpec& frame, const ScaleSpec& items) {
    for (Node* n : {static_cast<Node*>(backing), static_cast<Node*>(nextArrow), static_cast<Node*>(prevArrow)})
        if (n) setScale(n, frame);
    for (int i = 1; i <= itemCount(category); ++i) setScale(item(category, i), pageOf(i) == page ? items : kScaleZero);
}

ItemPanel::ArrowHit ItemPanel::tapArrow(Vec2 world) {
    const Vec2 p = toParent(world);
    // The idle test ignores further taps while the arrow's own pulse is running, so a quick double
    // tap turns one page.
    auto usable = [&](Sprite* a) {
        return a && a->getBoundingBox().containsPoint(p) && a->getOpacity() == kArrowLive && idle(a);
    };
    Sprite* arrow = usable(nextArrow) ? nextArrow : usable(prevArrow) ? prevArrow : nullptr;
    if (!arrow) return ArrowHit::None;
    TapSound();
    if (def_->arrowTap == ArrowTapEffect::SmartJelly) {
        MyEffect::SmartJelly(arrow, 0.2f, 0);
    } else {
        const auto pressed = resolveScale(def_->arrowPressed);
        const auto rest = resolveScale(def_->arrowRest);
        arrow->runAction(Sequence::create(ScaleTo::create(def_->arrowPulseSeconds, pressed.x, pressed.y),
                                          ScaleTo::create(def_->arrowPulseSeconds, rest.x, rest.y)));
    }
    // The lock is just a wait running on another node; this class never tests it, so whoever
    // handles the touches must.
    if (lock_ && def_->arrowLockSeconds > 0) lock_->runAction(DelayTime::create(def_->arrowLockSeconds));
    // Has to change before the calls below, which read `page` to choose the items and the arrow
    // states.
    page += arrow == nextArrow ? 1 : -1;
    if (def_->singleStrip) {
        Next_Prev_Show();
    } else {
        Change_Item();
    }
    return arrow == nextArrow ? ArrowHit::Next : ArrowHit::Prev;
}

// --- Items ---------------------------------------------------------------------

bool ItemPanel::hitsItem(int c, int i, Vec2 world) const {
    const Sprite* s = item(c, i);
    return s && s->getBoundingBox().containsPoint(toParent(world));
}

// Where boxes overlap, the lowest item number wins; 0 means no item was hit.
int ItemPanel::itemAt(int c, Vec2 world) const {
    for (int i = 1; i <= itemCount(c); ++i)
        if (hitsItem(c, i, world)) return i;
    return 0;
}

void ItemPanel::swingItem(int c, int i) {
    // Stopping everything also ends a paging animation still under way, which would leave items at
    // a partial scale, so call this once the page has settled. An `i` without an item, such as 0,
    // just stops the swinging.
    for (int k = 1; k <= itemCount(c); ++k) {
        item(c, k)->stopAllActions();
        item(c, k)->setRotation(0);
    }
    if (Sprite* s = item(c, i))
        s->runAction(RepeatForever::create(Sequence::create(RotateTo::create(kSwingSeconds, -kSwingDegrees),
                                                            RotateTo::create(kSwingSeconds, kSwingDegrees))));
}

// --- Copies -----------------------------------------------------------------------

Sprite* ItemPanel::Create_Multiple_Sprite() {
    const Sprite* from = useTemplate(category, selected[size_t(category)]);
    if (!from || !parent_) return nullptr;
    // Counted only after the check above, so that `placed` stays equal to the number of copies;
    // beginDrag() uses it as the number of the newest one.
    ++placed;
    auto s = Sprite::createWithTexture(from->getTexture());
    const auto ds = designScale();
    s->setScale(ds.avg);
    s->setTag(kCopyTagBase + placed);
    s->setName(std::string(def_->name) + "Copy" + std::to_string(placed));
    Vec2 at = kParkedAt;
    if (def_->placement == CopyPlacement::Random) {
        const uint32_t r1 = strongRandom32(), r2 = strongRandom32();
        // With copyX 300 and copyXRange 200 the x falls on a whole design point from 300 to 499.
        // Both ranges must be above 0, because they are divisors here.
        at = {(def_->copyX + float(r1 % uint32_t(def_->copyXRange))) * ds.x,
              (def_->copyY + float(r2 % uint32_t(def_->copyYRange))) * ds.y};
    }
    s->setPosition(at);
    parent_->addChild(s, def_->copyZ);
    if (def_->copyParticles && particles_) particles_->ResetParticle(false, at, 0);
    copies_.push_back(s.get());
    return s.get();
}

Sprite* ItemPanel::copy(int k) const { return k >= 1 && size_t(k) <= copies_.size() ? copies_[size_t(k - 1)] : nullptr; }

std::vector<Node*> ItemPanel::copies(bool newestFirst) const {
    std::vector<Node*> out(copies_.begin(), copies_.end());
    if (newestFirst) std::reverse(out.begin(), out.end());
    return out;
}

bool ItemPanel::beginDrag(Vec2 world) {
    if (dragging) return false;
    const Vec2 p = toParent(world);
    // Searches from the newest copy down, so the latest one is picked where several overlap.
    for (int k = placed; k >= 1; --k) {
        if (!copy(k)->getBoundingBox().containsPoint(p)) continue;
        TapButtonSound();
        dragged = k;
        dragging = true;
        // The header buttons stay hidden for the whole drag, and only endDrag() brings them back,
        // so each successful start needs its matching end.
        for (Node* b : headerButtons)
            if (b) b->setVisible(false);
        return true;
    }
    return false;
}

bool ItemPanel::dragTo(Vec2 world) {
    if (!dragging) return false;
    Sprite* s = copy(dragged);
    if (!s) return false;
    s->setLocalZOrder(def_->dragZ);
    const Vec2 p = toParent(world);
    const auto ds = designScale();
    const auto& a = def_->drag;
    // The area limits scale with the design, except yMinPx, which is added as plain parent units.
    const bool inside = p.x > a.xMin * ds.x && p.x < a.xMax * ds.x && p.y > a.yMin * ds.y + a.yMinPx &&
                        p.y < a.yMax * ds.y;
    // The test uses the finger's point and the lift is added afterwards, so a finger just below
    // yMax puts the copy up to 60 design points above it. Outside the area the copy waits at its
    // last position, and the drag still counts as active.
    if (inside) s->setPosition(p.x, p.y + kDragLift * ds.y);
    return true;
}

bool ItemPanel::endDrag() {
    if (!dragging) return false;
    // Puts the copy back from the raised drag order. `dragged` keeps its number, so the last copy
    // moved can still be identified.
    if (Sprite* s = copy(dragged)) s->setLocalZOrder(def_->restZ);
    for (Node* b : headerButtons)
        if (b) b->setVisible(true);
    dragging = false;
    return true;
}

}  // namespace cakeparty
