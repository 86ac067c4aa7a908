/*
 * Shows an animated skeleton as a scene node. Loading pairs region and mesh attachments with their
 * atlas regions, keyed by attachment address, so the skeleton data must stay in place as long as
 * the node uses it. Each update advances the animation state, applies it to the skeleton and then
 * recomputes the world transforms; drawing, bounds and hit tests read that result. If loading
 * fails, the node still exists but holds no skeleton, and its methods do nothing or return empty
 * values.
 */
#include "engine/fx/skeleton/skeleton_node.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "engine/fx/skeleton/skeleton_attachments.h"
#include "engine/io/diagnostics.h"
#include "engine/io/file_utils.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"

namespace engine {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.f;

// Clamps before rounding, so an overbright 1.2 gives 255 instead of wrapping round; 0.5 gives 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// A page packed with its colours already multiplied by alpha ("pma"): decoding multiplied
// them again, which darkens every soft edge. The colours are taken back (to within the
// rounding the second multiplication left) as the premultiplied ones. One copy per picture,
// shared by every node drawing from it.
TexturePtr alreadyPremultiplied(const TexturePtr& tex) {
    // Weak pointers, so the table does not keep a texture alive once the last node using it is
    // gone.
    static auto* copies = new std::unordered_map<uint64_t, std::weak_ptr<Texture>>;
    // The version is part of the key, so a texture whose content has changed gets a fresh copy.
    const uint64_t key = tex->id() ^ (tex->version() << 48);
    if (auto kept = (*copies)[key].lock()) return kept;
    std::vector<uint32_t> px = tex->argb32Pixels();
    for (uint32_t& p : px) {
        const uint32_t a = p >> 24;
        if (a == 0 || a == 255) continue;  // clear, or multiplied by one
        uint32_t out = a << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t c = (p >> shift) & 0xff;
            // Divides by alpha with rounding. With alpha 128, a stored 128 was multiplied down to
            // 64, and (64 * 255 + 64) / 128 gives 128 back. The minimum keeps a colour from
            // exceeding its alpha, which premultiplied pixels must not do.
            out |= std::min(a, (c * 255 + a / 2) / a) << shift;
        }
        p = out;
    }
    TexturePtr copy = Texture::fromArgb32(tex->width(), tex->height(), px);
    if (!copy) return tex;
    // Clearing forgets the entries but frees no texture in use. A page asked for again later just
    // gets a second copy.
    if (copies->size() > 64) copies->clear();
    (*copies)[key] = copy;
    return copy;
}

}  // namespace

SkeletonNode::SkeletonNode() = default;
SkeletonNode::~SkeletonNode() = default;

// Returns a node even when loading fails. The members are emptied then, which is the state the
// null checks in the other methods look for.
SkeletonNodePtr SkeletonNode::createWithFile(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    auto node = makeNode<SkeletonNode>();
    if (!node->load(jsonFile, atlasFile, scale)) {
        node->data_.reset();
        node->skeleton_.reset();
        node->state_.reset();
        node->pages_.clear();
        node->regions_.clear();
        node->frames_.clear();
    }
    node->scheduleUpdate();
    return node;
}

bool SkeletonNode::load(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    // A scale that is zero, negative or not finite is replaced by 1.
    SkeletonFiles files = loadSkeletonFiles(jsonFile, atlasFile, scale > 0 && std::isfinite(scale) ? scale : 1.f);
    if (!files) return false;
    atlas_ = std::move(files.atlas);
    data_ = std::move(files.data);

    // A missing page picture only blanks what lies on it: the animations and their timing stay.
    for (const AtlasPage& p : atlas_->pages) {
        // Page names come from the file: they are resolved by the rule that keeps them in the pack.
        const std::string page = FileUtils::getInstance().resolveReferenced(p.name, atlas_->directory);
        TexturePtr tex = page.empty() ? nullptr : TextureCache::getInstance().addImage(page);
        if (!tex) diag::report("skeleton " + jsonFile, "atlas page " + p.name + " did not load");
        else if (p.premultipliedAlpha) tex = alreadyPremultiplied(tex);
        // A failed page is stored as null instead of being left out, because region.page is an
        // index into this list. draw() skips regions whose page is null.
        pages_.push_back(std::move(tex));
    }
    // The keys are views of the names inside atlas_->regions, so the regions must not change while
    // this table is used. emplace does not replace an entry, so the first region of a name stays.
    std::unordered_map<std::string_view, const AtlasRegion*> byName;  // first of a name, as findRegion
    byName.reserve(atlas_->regions.size());
    for (const AtlasRegion& r : atlas_->regions) byName.emplace(r.name, &r);
    for (const SkinData& skin : data_->skins)
        for (const auto& [slot, atts] : skin.attachments)
            for (const auto& [name, att] : atts) {
                // Other types have no picture, and their absence from regions_ is what makes
                // draw() and getPoseBounds() pass them by.
                if (att.type != AttachmentType::Region && att.type != AttachmentType::Mesh) continue;
                if (const auto r = byName.find(att.path); r != byName.end()) regions_[&att] = r->second;
                else diag::report("skeleton " + jsonFile, "no atlas region " + att.path);
                if (att.sequenceCount > 1) {
                    // The place in this list is the frame number, so a missing frame is kept as
                    // null. draw() then falls back to the picture in regions_.
                    auto& frames = frames_[&att];
                    for (int i = 0; i < att.sequenceCount; ++i) {
                        const auto f = byName.find(att.framePath(i));
                        frames.push_back(f == byName.end() ? nullptr : f->second);
                    }
                }
            }
    skeleton_ = std::make_unique<Skeleton>(data_);
    state_ = std::make_unique<AnimationState>(*data_);
    return true;
}

TrackEntry* SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    return state_ ? state_->setAnimation(track, name, loop) : nullptr;
}

TrackEntry* SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    return state_ ? state_->addAnimation(track, name, loop, delay) : nullptr;
}

void SkeletonNode::clearTracks() {
    if (state_) state_->clearTracks();
}

void SkeletonNode::clearTrack(int track) {
    if (state_) state_->clearTrack(track);
}

TrackEntry* SkeletonNode::getCurrent(int track) { return state_ ? state_->getCurrent(track) : nullptr; }

void SkeletonNode::setTimeScale(float s) {
    if (state_) state_->setTimeScale(s);
}

float SkeletonNode::getTimeScale() const { return state_ ? state_->getTimeScale() : 1.f; }

// The world transforms are recomputed at once, so bounds and hit tests asked for before the next
// update already see the setup pose.
void SkeletonNode::setToSetupPose() {
    if (!skeleton_) return;
    skeleton_->setToSetupPose();
    skeleton_->updateWorldTransform();
}

void SkeletonNode::setBonesToSetupPose() {
    if (!skeleton_) return;
    skeleton_->setBonesToSetupPose();
    skeleton_->updateWorldTransform();
}

void SkeletonNode::setSlotsToSetupPose() {
    if (skeleton_) skeleton_->setSlotsToSetupPose();
}

Slot* SkeletonNode::findSlot(const std::string& name) { return skeleton_ ? skeleton_->findSlot(name) : nullptr; }

Bone* SkeletonNode::findBone(const std::string& name) { return skeleton_ ? skeleton_->findBone(name) : nullptr; }

bool SkeletonNode::setSkin(const std::string& name) { return setSkins({name}); }

bool SkeletonNode::setSkins(const std::vector<std::string>& names) {
    if (!skeleton_ || !skeleton_->setSkins(names)) return false;
    skeleton_->updateWorldTransform();  // bones a skin brings in are posed at once
    return true;
}

void SkeletonNode::setEventListener(EventListener listener) {
    if (!state_) return;
    // The wrapper below would count as a set listener even around an empty one, so an empty
    // listener is passed on as null.
    if (!listener) return state_->setEventListener(nullptr);
    state_->setEventListener(
        [listener = std::move(listener)](const TrackEntry& e, const SkeletonEvent& ev) { listener(e.track, ev); });
}

std::vector<std::string> SkeletonNode::getAnimationNames() const {
    std::vector<std::string> names;
    if (data_)
        for (const SkeletonAnimation& a : data_->animations) names.push_back(a.name);
    return names;
}

const SkeletonAnimation* SkeletonNode::findAnimation(const std::string& name) const {
    return data_ ? data_->findAnimation(name) : nullptr;
}

// The order matters: time moves on, the state writes the new local pose into the skeleton, and
// only then can world transforms be built from it. Testing skeleton_ is enough, as load() creates
// it together with state_.
void SkeletonNode::update(float dt) {
    if (!skeleton_) return;
    state_->update(dt);
    state_->apply(*skeleton_);
    skeleton_->updateWorldTransform();
}

namespace {

// Attachment box -> the node's space, for the region attachment shown in slot i.
AffineTransform attachmentToNode(const Skeleton& sk, size_t slot, const AttachmentData& att) {
    // The attachment box (0, 0, width, height) centred at (x, y) on the bone, turned and scaled.
    const float rad = att.rotation * kDegToRad, cs = std::cos(rad), sn = std::sin(rad);
    const AffineTransform onBone{cs * att.scaleX, sn * att.scaleX, -sn * att.scaleY, cs * att.scaleY, att.x, att.y};
    const AffineTransform centred{1, 0, 0, 1, -att.width / 2, -att.height / 2};
    const int bone = sk.getSlots()[slot].getData().bone;
    // Read from right to left: centre the box, turn, scale and place it on the bone, then apply
    // the bone. For a 100 by 40 box the corner (0, 0) goes to (-50, -20), and a rotation of 90
    // degrees takes it to (20, -50) before x and y are added.
    return sk.getBones()[static_cast<size_t>(bone)].getWorldTransform().after(onBone).after(centred);
}

// A slot on an inactive bone counts as hidden in drawing, pose bounds and bounding boxes.
bool shownBone(const Skeleton& sk, size_t slot) {
    return sk.getBones()[size_t(sk.getSlots()[slot].getData().bone)].isActive();
}

}  // namespace

Rect SkeletonNode::getPoseBounds() const {
    if (!skeleton_) return {};
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The first box replaces the zeros instead of being merged with them, otherwise the origin
    // would always be inside the result.
    auto add = [&](float bx0, float by0, float bx1, float by1) {
        x0 = any ? std::min(x0, bx0) : bx0;
        y0 = any ? std::min(y0, by0) : by0;
        x1 = any ? std::max(x1, bx1) : bx1;
        y1 = any ? std::max(y1, by1) : by1;
        any = true;
    };
    const auto& slots = skeleton_->getSlots();
    std::vector<float> world;
    for (size_t i = 0; i < slots.size(); ++i) {
        const AttachmentData* att = skeleton_->getAttachment(i);
        if (!att || !regions_.count(att) || !shownBone(*skeleton_, i)) continue;
        // Fully transparent slots are left out, as in draw(). Clipping is not considered, so the
        // bounds may be larger than what is seen.
        if (slots[i].getColor().a * att->color.a <= 0) continue;
        if (att->type == AttachmentType::Region) {
            // The whole attachment box counts, including borders trimmed off when the picture was
            // packed.
            const Rect b = attachmentToNode(*skeleton_, i, *att).apply(Rect(0, 0, att->width, att->height));
            add(b.getMinX(), b.getMinY(), b.getMaxX(), b.getMaxY());
        } else if (att->type == AttachmentType::Mesh) {
            skeleton_->computeWorldVertices(i, *att, world);
            for (size_t k = 0; k + 1 < world.size(); k += 2) add(world[k], world[k + 1], world[k], world[k + 1]);
        }
    }
    return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

std::vector<SkeletonNode::BoundingBox> SkeletonNode::getBoundingBoxes() const {
    std::vector<BoundingBox> out;
    if (!skeleton_) return out;
    const auto& slots = skeleton_->getSlots();
    for (size_t i = 0; i < slots.size(); ++i) {
        const AttachmentData* att = shownBone(*skeleton_, i) ? skeleton_->getAttachment(i) : nullptr;
        if (!att || att->type != AttachmentType::BoundingBox) continue;
        // The polygon is a flat list of x, y pairs in the node's own space, before the node's
        // transform.
        BoundingBox b{slots[i].getData().name, att->name, {}};
        skeleton_->computeWorldVertices(i, *att, b.polygon);
        out.push_back(std::move(b));
    }
    return out;
}

// The point must be in the node's own space. Boxes are tested in slot order and not in draw order,
// so where two overlap the earlier slot is returned.
std::string SkeletonNode::hitBoundingBox(Vec2 p) const {
    for (const BoundingBox& b : getBoundingBoxes()) {
        // Even-odd crossings of a ray to the right.
        bool inside = false;
        const size_t n = b.polygon.size() / 2;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = b.polygon[2 * i], yi = b.polygon[2 * i + 1], xj = b.polygon[2 * j], yj = b.polygon[2 * j + 1];
            // An edge counts only if its ends lie on different sides of p.y, which also keeps the
            // division from meeting yj == yi. For a square from (0, 0) to (10, 10) and the point
            // (5, 5), only the right edge lies beyond the point: one crossing, so inside.
            if ((yi > p.y) != (yj > p.y) && p.x < (xj - xi) * (p.y - yi) / (yj - yi) + xi) inside = !inside;
        }
        if (inside) return b.slot;
    }
    return {};
}

// On false, `at` and `rotation` are left as they were.
bool SkeletonNode::getPoint(const std::string& slot, Vec2& at, float& rotation) const {
    if (!skeleton_) return false;
    const int i = skeleton_->getData().findSlot(slot);
    const AttachmentData* att = i < 0 ? nullptr : skeleton_->getAttachment(size_t(i));
    if (!att || att->type != AttachmentType::Point) return false;
    const AffineTransform& w = skeleton_->getBones()[size_t(skeleton_->getSlots()[size_t(i)].getData().bone)].getWorldTransform();
    at = w.apply(Vec2{att->x, att->y});
    const float r = att->rotation * kDegToRad;
    // Sends the point's direction through the bone's matrix and measures the angle afterwards, so
    // a mirrored or sheared bone is accounted for, which adding angles would not do. With the bone
    // turned 90 degrees and r = 0, the direction is (0, 1) and the result 90.
    const float dx = w.a * std::cos(r) + w.c * std::sin(r), dy = w.b * std::cos(r) + w.d * std::sin(r);
    rotation = std::atan2(dy, dx) / kDegToRad;
    return true;
}

void SkeletonNode::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (!skeleton_) return;
    const Color3B nodeColor = getColor();
    const float nodeAlpha = getOpacity() / 255.f;
    const auto& slots = skeleton_->getSlots();
    SkeletonClipper clipper;
    std::vector<float> scratch;
    for (const int order : skeleton_->getDrawOrder()) {
        const size_t i = size_t(order);
        // A hidden slot gives a null attachment but still goes through the loop, because a running
        // clip may end at it.
        const AttachmentData* att = i < slots.size() && shownBone(*skeleton_, i) ? skeleton_->getAttachment(i) : nullptr;
        if (att && att->type == AttachmentType::Clipping) {
            skeleton_->computeWorldVertices(i, *att, scratch);
            clipper.start(scratch, att->endSlot);
            // A clipping shape draws nothing itself; clearing att sends it into the branch without
            // a picture below.
            att = nullptr;
        }
        const auto found = att ? regions_.find(att) : regions_.end();
        if (found == regions_.end()) {
            // slotDone is called on each way out of this loop body. A new early exit must call it
            // too, or a clip ending at that slot would run on.
            clipper.slotDone(int(i));
            continue;
        }
        const AtlasRegion* shownRegion = found->second;
        // A negative index means no frame is chosen, and the region found at load time is used.
        // The same region stands in for a frame without a picture.
        if (const int frame = slots[i].sequenceIndex; frame >= 0)
            if (const auto f = frames_.find(att); f != frames_.end() && size_t(frame) < f->second.size() && f->second[size_t(frame)])
                shownRegion = f->second[size_t(frame)];
        const AtlasRegion& region = *shownRegion;
        const TexturePtr* tex = region.page >= 0 && size_t(region.page) < pages_.size() ? &pages_[size_t(region.page)] : nullptr;
        const Slot& slot = slots[i];
        const SkeletonColor& sc = slot.getColor();
        // Alpha is the product of node, slot and attachment and is passed apart from the tint,
        // which carries the colours only.
        const float alpha = nodeAlpha * sc.a * att->color.a;
        if (!tex || !*tex || region.width <= 0 || region.height <= 0 || alpha <= 0) {
            clipper.slotDone(int(i));
            continue;
        }
        const Color3B tint{toByte(nodeColor.r / 255.f * sc.r * att->color.r),
                           toByte(nodeColor.g / 255.f * sc.g * att->color.g),
                           toByte(nodeColor.b / 255.f * sc.b * att->color.b)};
        const SkeletonBlend mode = slot.getData().blend;
        const BlendFunc blend = mode == SkeletonBlend::Additive   ? BlendFunc::additive()
                                : mode == SkeletonBlend::Multiply ? BlendFunc{blend::DST_COLOR, blend::ONE_MINUS_SRC_ALPHA}
                                : mode == SkeletonBlend::Screen   ? BlendFunc{blend::ONE, blend::ONE_MINUS_SRC_COLOR}
                                                                  : BlendFunc::normal();
        const bool plain = mode == SkeletonBlend::Normal || mode == SkeletonBlend::Additive;
        // A single quad is enough only when nothing has to be cut, there is no dark colour and the
        // blend is normal or additive. The other cases go through triangles.
        if (att->type == AttachmentType::Region && !clipper.active() && !slot.getData().hasDark && plain) {
            // The packed picture covers the part of the attachment box its whitespace offsets say.
            const float ow = region.originalWidth > 0 ? float(region.originalWidth) : float(region.width);
            // Without a recorded original size, the packed size is taken as the whole picture.
            const float oh = region.originalHeight > 0 ? float(region.originalHeight) : float(region.height);
            // Units of the attachment box per original pixel: a 200 wide attachment on a 100 wide
            // original gives 2, so an offset of 5 pixels lands at 10.
            const float kx = att->width / ow, ky = att->height / oh;
            const AffineTransform inBox{kx, 0, 0, ky, region.offsetX * kx, region.offsetY * ky};
            const AffineTransform m =
                nodeToWorld.after(attachmentToNode(*skeleton_, i, *att)).after(inBox).after(unturn(region));
            r.drawTexture(**tex, regionFootprint(region), m, toByte(alpha), tint, blend);
        } else {
            // A new batch for each slot, as it is handed over to the renderer at the end and must
            // not be reused here.
            auto batch = std::make_shared<TriangleBatch>();
            if (att->type == AttachmentType::Region)
                regionTriangles(regionToSkeleton(*skeleton_, i, *att, region), region, *batch);
            else
                meshTriangles(*skeleton_, i, *att, region, scratch, *batch);
            if (slot.getData().hasDark) {
                const SkeletonColor& d = slot.getDarkColor();
                batch->dark = true;
                batch->darkColor = {toByte(d.r), toByte(d.g), toByte(d.b)};
            }
            // The triangles and the clip polygon are both in the skeleton's space here, so they
            // can be cut directly; nodeToWorld is applied only when drawing.
            if (clipper.active()) clipper.clip(*batch);
            // Clipping may leave nothing of the slot, and then no draw call is made.
            if (!batch->indices.empty()) r.drawTriangles(**tex, std::move(batch), nodeToWorld, toByte(alpha), tint, blend);
        }
        clipper.slotDone(int(i));
    }
}

}  // namespace engine
