// Constraints: IK (one and two bones), transform (world or local, absolute or relative) and
// path. Physics holds the setup pose: its bones keep what their parents give them.
#include <algorithm>
#include <cmath>

#include "engine/fx/skeleton/skeleton_solver.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.f;
constexpr float kRadToDeg = 180.f / kPi;

// Brings any number of turns into the range above -180 up to and including 180: 270 becomes -90,
// and -180 becomes 180.
float wrap180(float deg) { return deg - 360.f * std::ceil(deg / 360.f - 0.5f); }
// Takes off or adds a single turn, which is enough for the difference of two atan2 results, at
// most 2 pi in size.
float wrapPi(float r) {
    if (r > kPi) return r - 2 * kPi;
    if (r < -kPi) return r + 2 * kPi;
    return r;
}

// World matrix entries in the [a b; c d] notation (columns: the bone's axes).
struct M {
    // (a, c) is the bone's x axis and (b, d) its y axis in skeleton space; (x, y) is its origin.
    float a, b, c, d, x, y;
};
// AffineTransform keeps b and c in the opposite places, so get() and put() swap them. Mixing the
// two notations would transpose the matrix.
M get(const AffineTransform& w) { return {w.a, w.c, w.b, w.d, w.tx, w.ty}; }
AffineTransform put(const M& m) { return {m.a, m.c, m.b, m.d, m.x, m.y}; }

// Turns the bone's axes by r radians in skeleton space.
void turn(M& m, float r) {
    const float cs = std::cos(r), sn = std::sin(r);
    // The old entries are copied first because m.a and m.b are overwritten before m.c and m.d are
    // worked out from them. The origin stays put, so the bone turns about its own joint.
    const float a = m.a, b = m.b, c = m.c, d = m.d;
    m.a = cs * a - sn * c, m.b = cs * b - sn * d, m.c = sn * a + cs * c, m.d = sn * b + cs * d;
}

}  // namespace

// The index counts within the constraint's own kind, into both the data list and the matching pose
// list. `moved` has a flag per bone; the handlers set it for the bones they write and do not clear
// it.
void SkeletonSolver::apply(Skeleton& sk, const ConstraintRef& c, std::vector<uint8_t>& moved) {
    switch (c.kind) {
        case ConstraintKind::Ik: ik(sk, c.index, moved); break;
        case ConstraintKind::Transform: transform(sk, c.index, moved); break;
        case ConstraintKind::Path: path(sk, c.index, moved); break;
        case ConstraintKind::Physics: break;  // holds the setup pose
    }
}

// --- IK --------------------------------------------------------------------

namespace {

const Bone* parentOf(const Skeleton& sk, const Bone& b) {
    const int p = b.getData().parent;
    return p < 0 ? nullptr : &sk.getBones()[size_t(p)];
}

// The world point (x, y) in the space of `p`'s world matrix (the identity for no parent),
// less (ox, oy).
void toParent(const Bone* p, float x, float y, float& outX, float& outY) {
    // Callers subtract the bone's own local position from the result themselves.
    if (!p) {
        outX = x, outY = y;
        return;
    }
    const M m = get(p->getWorldTransform());
    const float det = m.a * m.d - m.b * m.c;
    // A parent squashed flat has no inverse, so the point collapses to (0, 0) instead of being
    // divided by nearly nothing.
    if (std::fabs(det) <= 0.0001f) {
        outX = outY = 0;
        return;
    }
    const float dx = x - m.x, dy = y - m.y;
    // Inverse of the 2 by 2 part: under a parent scaled by 2, a point 6 to the right gives 6 * 2 /
    // 4 = 3.
    outX = (dx * m.d - dy * m.b) / det;
    outY = (dy * m.a - dx * m.c) / det;
}

// Points one bone at the target, stretching or squashing it along its length if asked.
void ikOne(const Skeleton& sk, Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform,
           float alpha) {
    // Must come before the applied fields are read: an earlier transform or path constraint may
    // have written world_ directly and marked the applied pose stale.
    SkeletonSolver::freshen(bone);
    const Bone* parent = parentOf(sk, bone);
    // Starting from minus the current angle makes rotationIK a change, not an absolute angle, so
    // it can be scaled by alpha. A bone at 30 aiming at 90 needs 60, and alpha 0.5 leaves it at
    // 60.
    float tx, ty, rotationIK = -bone.ashearX - bone.arotation;
    if (bone.inherit == Inherit::OnlyTranslation || !parent) {
        // Turns in skeleton space: the target relative to where the bone is.
        const Vec2 at = bone.getWorldPosition();
        tx = targetX - at.x, ty = targetY - at.y;
    } else if (bone.inherit == Inherit::NoRotationOrReflection) {
        // The parent's scale without its turn, as the bone takes it.
        const M p = get(parent->getWorldTransform());
        // Rebuilds the parent's y axis at a right angle to its x axis while keeping the area,
        // which drops mirroring and shear. For a = 2, d = -3, s is 6 / 4 = 1.5 and pd becomes +3.
        const float s = std::fabs(p.a * p.d - p.b * p.c) / std::max(0.0001f, p.a * p.a + p.c * p.c);
        const float pb = -p.c * s, pd = p.a * s, det = p.a * pd - pb * p.c;
        // The target below is measured in the parent's turned axes, but the bone does not take
        // that turn, so it is added back here.
        rotationIK += std::atan2(p.c, p.a) * kRadToDeg;
        const float x = targetX - p.x, y = targetY - p.y;
        tx = std::fabs(det) <= 0.0001f ? 0 : (x * pd - y * pb) / det - bone.ax;
        ty = std::fabs(det) <= 0.0001f ? 0 : (y * p.a - x * p.c) / det - bone.ay;
    } else {
        // The other inherit modes aim in the parent's space, relative to the bone's local
        // position.
        toParent(parent, targetX, targetY, tx, ty);
        tx -= bone.ax, ty -= bone.ay;
    }
    rotationIK += std::atan2(ty, tx) * kRadToDeg;
    // A negative x scale makes the bone point backwards, so it needs half a turn more.
    if (bone.ascaleX < 0) rotationIK += 180;
    // Wrapped so that a partial mix goes the short way round: 270 turns by -90.
    rotationIK = wrap180(rotationIK);
    float sx = bone.ascaleX, sy = bone.ascaleY;
    if (compress || stretch) {
        if (bone.inherit == Inherit::NoScale || bone.inherit == Inherit::NoScaleOrReflection) {
            const Vec2 at = bone.getWorldPosition();  // the parent's scale does not reach it
            tx = targetX - at.x, ty = targetY - at.y;
        }
        // Bone length and target distance have to be in the same space to be compared, which is
        // why tx and ty may have been replaced just above.
        const float b = bone.getData().length * sx, dd = std::sqrt(tx * tx + ty * ty);
        // Compress acts when the target is nearer than the tip, stretch when it is farther. The
        // test on b keeps the division away from zero and also leaves bones with a negative x
        // scale at their length.
        if (((compress && dd < b) || (stretch && dd > b)) && b > 0.0001f) {
            // The mix blends the scale too: length 50, target at 75 and alpha 0.5 give 1.25, so
            // the tip reaches 62.5.
            const float s = (dd / b - 1) * alpha + 1;
            sx *= s;
            if (uniform) sy *= s;
        }
    }
    SkeletonSolver::updateWorld(bone, bone.ax, bone.ay, bone.arotation + rotationIK * alpha, sx, sy, bone.ashearX,
                                bone.ashearY);
}

// Bends a parent and child bone so the child's tip reaches the target, by the law of cosines
// (or, for a parent scaled unevenly, the nearest reach of the ellipse its child sweeps).
void ikTwo(const Skeleton& sk, Bone& parent, Bone& child, float targetX, float targetY, int bendDir, bool stretch,
           bool uniform, float softness, float alpha) {
    SkeletonSolver::freshen(parent);
    SkeletonSolver::freshen(child);
    const float px = parent.ax, py = parent.ay;
    // sx and sy keep the signs for the final write, while psx, psy and csx are made positive below
    // for the triangle maths.
    float psx = parent.ascaleX, psy = parent.ascaleY, sx = psx, sy = psy, csx = child.ascaleX;
    int os1, os2, s2;
    // os1 and os2 are the half turns owed to negative x scales. s2 is -1 when exactly one of the
    // parent's scales is negative, because a mirrored parent reverses the child's sense of
    // rotation.
    if (psx < 0) psx = -psx, os1 = 180, s2 = -1;
    else os1 = 0, s2 = 1;
    if (psy < 0) psy = -psy, s2 = -s2;
    if (csx < 0) csx = -csx, os2 = 180;
    else os2 = 0;
    const M pw = get(parent.getWorldTransform());
    float cx = child.ax, cy, cwx, cwy;
    const bool u = std::fabs(psx - psy) <= 0.0001f;
    // With an uneven parent scale, or with stretch, the child's joint is put on the parent's x
    // axis. cy = 0 is also what the child is written with at the end, so its local y offset is
    // given up.
    if (!u || stretch) {
        cy = 0;
        cwx = pw.a * cx + pw.x;
        cwy = pw.c * cx + pw.y;
    } else {
        cy = child.ay;
        cwx = pw.a * cx + pw.b * cy + pw.x;
        cwy = pw.c * cx + pw.d * cy + pw.y;
    }
    const Bone* pp = parentOf(sk, parent);
    float dx, dy;
    // The child's joint and the target are both brought into the space of the parent's parent,
    // relative to the parent's joint, so that lengths and angles compare directly.
    toParent(pp, cwx, cwy, dx, dy);
    dx -= px, dy -= py;
    const float l1 = std::sqrt(dx * dx + dy * dy);
    float l2 = child.getData().length * csx, a1, a2;
    // With both joints in one place there is no triangle to solve: the parent aims alone and the
    // child's rotation is set to 0.
    if (l1 < 0.0001f) {
        ikOne(sk, parent, targetX, targetY, false, stretch, false, alpha);
        SkeletonSolver::updateWorld(child, cx, cy, 0, child.ascaleX, child.ascaleY, child.ashearX, child.ashearY);
        return;
    }
    float tx, ty;
    toParent(pp, targetX, targetY, tx, ty);
    tx -= px, ty -= py;
    float dd = tx * tx + ty * ty;
    if (softness != 0) {
        // Near full reach the chain slows down instead of snapping straight.
        softness *= psx * (csx + 1) * 0.5f;
        // sd is how far the target has entered the soft zone, which starts `softness` short of
        // full reach.
        const float td = std::sqrt(dd), sd = td - l1 - l2 * psy + softness;
        if (sd > 0) {
            float p = std::min(1.f, sd / (softness * 2)) - 1;
            // Pulls the target back along its own line. With reach 100 and a scaled softness of
            // 20, a target at 100 has sd = 20, p = -0.5, then (20 - 15) / 100, and is treated as
            // being at 95; one at 120 is treated as being at 100, where the chain is just
            // straight.
            p = (sd - softness * (1 - p * p)) / td;
            tx -= p * tx;
            ty -= p * ty;
            dd = tx * tx + ty * ty;
        }
    }
    if (u) {
        l2 *= psy;
        // Cosine of the child's bend relative to the parent: lengths 3 and 4 with the target 5
        // away give 0, a right angle.
        float cs = (dd - l1 * l1 - l2 * l2) / (2 * l1 * l2);
        // The target is nearer than the two lengths can fold to, so the chain folds fully.
        if (cs < -1) {
            cs = -1;
            a2 = kPi * float(bendDir);
        } else if (cs > 1) {
            cs = 1;
            a2 = 0;
            // Out of reach: the chain is straight, and stretch lengthens it through the parent's
            // scale alone. A reach of 100 and a target at 150 give 1.5 at full mix.
            if (stretch) {
                const float a = (std::sqrt(dd) / (l1 + l2) - 1) * alpha + 1;
                sx *= a;
                if (uniform) sy *= a;
            }
        } else {
            // Two bends reach the target, mirror images of each other, and bendDir picks one.
            a2 = std::acos(cs) * float(bendDir);
        }
        // (a, b) is where the tip would be with the parent along the x axis; the parent's angle is
        // the target's angle less the tip's. For lengths 3 and 4 and a target at (5, 0), a = 3, b
        // = 4 and a1 is about -53 degrees.
        const float a = l1 + l2 * cs, b = l2 * std::sin(a2);
        a1 = std::atan2(ty * a - tx * b, tx * a + ty * b);
    } else {
        // The tip sweeps an ellipse centred l1 along the parent's axis with half-axes a and b.
        // Intersecting it with the circle of the target's distance gives the quadratic c2 * r^2 +
        // c1 * r + c = 0, r being the tip's position along that axis.
        const float a = psx * l2, b = psy * l2, aa = a * a, bb = b * b, ta = std::atan2(ty, tx);
        float c = bb * l1 * l1 + aa * dd - aa * bb;
        const float c1 = -2 * bb * l1, c2 = bb - aa, d = c1 * c1 - 4 * c2 * c;
        bool done = false;
        if (d >= 0 && std::fabs(c2) > 1e-12f) {
            float q = std::sqrt(d);
            // Giving q's root the sign of c1 avoids subtracting nearly equal numbers; the second
            // root then comes from c / q.
            if (c1 < 0) q = -q;
            q = -(c1 + q) * 0.5f;
            const float r0 = q / c2, r1 = c / q;
            // The root smaller in size is tried; if it exceeds the target's distance, so does the
            // other.
            const float r = std::fabs(r0) < std::fabs(r1) ? r0 : r1;
            const float yy = dd - r * r;
            if (yy >= 0) {
                const float y = std::sqrt(yy) * float(bendDir);
                a1 = ta - std::atan2(y, r);
                // Dividing by psy and psx takes the parent's scale out again, leaving the child's
                // angle in the parent's unscaled axes.
                a2 = std::atan2(y / psy, (r - l1) / psx);
                done = true;
            }
        }
        if (!done) {
            // No crossing was found, so the nearest and farthest points of the ellipse are sought,
            // starting from its two ends on the parent's axis.
            float minAngle = kPi, minX = l1 - a, minDist = minX * minX, minY = 0;
            float maxAngle = 0, maxX = l1 + a, maxDist = maxX * maxX, maxY = 0;
            // Cosine of the angle where the distance has an extreme away from those ends; it
            // exists only within -1..1.
            c = -a * l1 / (aa - bb);
            if (c >= -1 && c <= 1) {
                c = std::acos(c);
                const float x = a * std::cos(c) + l1, y = b * std::sin(c), dist = x * x + y * y;
                if (dist < minDist) minAngle = c, minDist = dist, minX = x, minY = y;
                if (dist > maxDist) maxAngle = c, maxDist = dist, maxX = x, maxY = y;
            }
            // Picks the near or the far point by whichever squared distance the target's is closer
            // to.
            if (dd <= (minDist + maxDist) * 0.5f) {
                a1 = ta - std::atan2(minY * float(bendDir), minX);
                a2 = minAngle * float(bendDir);
            } else {
                a1 = ta - std::atan2(maxY * float(bendDir), maxX);
                a2 = maxAngle * float(bendDir);
            }
        }
    }
    // Angle of the child's joint off the parent's x axis: taken from the parent's turn and given
    // back to the child's. It is 0 when the joint lies on the positive axis.
    const float os = std::atan2(cy, cx) * float(s2);
    float rotation = parent.arotation;
    // Again a change from the current rotation, wrapped so that the mix takes the short way.
    a1 = wrap180((a1 - os) * kRadToDeg + float(os1) - rotation);
    // The parent is written before the child, whose pose is relative to it. The parent's shear is
    // written as 0, since the solution assumes none.
    SkeletonSolver::updateWorld(parent, px, py, rotation + a1 * alpha, sx, sy, 0, 0);
    rotation = child.arotation;
    a2 = wrap180(((a2 + os) * kRadToDeg - child.ashearX) * float(s2) + float(os2) - rotation);
    SkeletonSolver::updateWorld(child, cx, cy, rotation + a2 * alpha, child.ascaleX, child.ascaleY, child.ashearX,
                                child.ashearY);
}

}  // namespace

void SkeletonSolver::ik(Skeleton& sk, int index, std::vector<uint8_t>& moved) {
    const IkData& d = sk.getData().ik[size_t(index)];
    const IkPose& pose = sk.getIkPoses()[size_t(index)];
    // Leaves before any flag is set, so an unmixed constraint marks no bone as moved.
    if (pose.mix == 0) return;
    auto& bones = sk.getBones();
    const Vec2 t = bones[size_t(d.target)].getWorldPosition();
    // The list needs at least one bone. With two, the first must be the parent of the second, as
    // ikTwo() places the second joint through the first bone's matrix.
    Bone& first = bones[size_t(d.bones[0])];
    if (d.bones.size() == 1) {
        ikOne(sk, first, t.x, t.y, pose.compress, pose.stretch, d.uniform, pose.mix);
    } else {
        Bone& second = bones[size_t(d.bones[1])];
        // The two-bone solver takes no compress setting; it applies to a single bone.
        ikTwo(sk, first, second, t.x, t.y, pose.bendDirection, pose.stretch, d.uniform, pose.softness, pose.mix);
        moved[size_t(d.bones[1])] = 1;
    }
    moved[size_t(d.bones[0])] = 1;
}

// --- Transform ---------------------------------------------------------------

void SkeletonSolver::transform(Skeleton& sk, int index, std::vector<uint8_t>& moved) {
    const TransformData& d = sk.getData().transforms[size_t(index)];
    const TransformPose& p = sk.getTransformPoses()[size_t(index)];
    auto& bones = sk.getBones();
    Bone& target = bones[size_t(d.target)];
    // Local mode mixes the applied pose values and rebuilds the world transform from them, so
    // target and bones are freshened first. World mode further down edits the matrices instead.
    if (d.local) {
        freshen(target);
        for (const int bi : d.bones) {
            Bone& bone = bones[size_t(bi)];
            freshen(bone);
            float rotation = bone.arotation, x = bone.ax, y = bone.ay;
            float scaleX = bone.ascaleX, scaleY = bone.ascaleY, shearY = bone.ashearY;
            if (d.relative) {
                // Relative mode adds the target's own values on top of the bone's instead of
                // moving towards them.
                rotation += (target.arotation + d.offsetRotation) * p.mixRotate;
                x += (target.ax + d.offsetX) * p.mixX;
                y += (target.ay + d.offsetY) * p.mixY;
                // Scales combine as factors around 1: a target scale of 1.5 at mix 0.5 multiplies
                // the bone's by 1.25.
                scaleX *= ((target.ascaleX - 1 + d.offsetScaleX) * p.mixScaleX) + 1;
                scaleY *= ((target.ascaleY - 1 + d.offsetScaleY) * p.mixScaleY) + 1;
                shearY += (target.ashearY + d.offsetShearY) * p.mixShearY;
            } else {
                // The wrap keeps the turn short: from 170 to -170 the difference is 20, not -340,
                // and half mix gives 180.
                rotation += wrap180(target.arotation - rotation + d.offsetRotation) * p.mixRotate;
                x += (target.ax - x + d.offsetX) * p.mixX;
                y += (target.ay - y + d.offsetY) * p.mixY;
                scaleX += (target.ascaleX - scaleX + d.offsetScaleX) * p.mixScaleX;
                scaleY += (target.ascaleY - scaleY + d.offsetScaleY) * p.mixScaleY;
                shearY += wrap180(target.ashearY - shearY + d.offsetShearY) * p.mixShearY;
            }
            // Shear x has no mix and passes through unchanged.
            updateWorld(bone, x, y, rotation, scaleX, scaleY, bone.ashearX, shearY);
            moved[size_t(bi)] = 1;
        }
        return;
    }
    const M t = get(target.getWorldTransform());
    // Converts degrees to radians and flips the sign for a mirrored target, whose angles run the
    // other way.
    const float reflect = t.a * t.d - t.b * t.c > 0 ? kDegToRad : -kDegToRad;
    const float offRot = d.offsetRotation * reflect, offShear = d.offsetShearY * reflect;
    // The offset is in the target's own axes: with the target at (10, 0) turned by 90 degrees, an
    // offset of (5, 0) gives (10, 5).
    const float tox = t.a * d.offsetX + t.b * d.offsetY + t.x, toy = t.c * d.offsetX + t.d * d.offsetY + t.y;
    for (const int bi : d.bones) {
        Bone& bone = bones[size_t(bi)];
        M m = get(bone.getWorldTransform());
        if (d.relative) {
            if (p.mixRotate != 0) turn(m, wrapPi(std::atan2(t.c, t.a) + offRot) * p.mixRotate);
            m.x += tox * p.mixX;
            m.y += toy * p.mixY;
            if (p.mixScaleX != 0) {
                // The length of a matrix column is that axis's world scale, so scaling the column
                // changes the length and keeps the direction.
                const float s = (std::sqrt(t.a * t.a + t.c * t.c) - 1 + d.offsetScaleX) * p.mixScaleX + 1;
                m.a *= s, m.c *= s;
            }
            if (p.mixScaleY != 0) {
                const float s = (std::sqrt(t.b * t.b + t.d * t.d) - 1 + d.offsetScaleY) * p.mixScaleY + 1;
                m.b *= s, m.d *= s;
            }
            if (p.mixShearY > 0) {
                const float r0 = wrapPi(std::atan2(t.d, t.b) - std::atan2(t.c, t.a));
                // Unsheared axes are a quarter turn apart, so taking off pi / 2 leaves the
                // target's shear alone.
                const float r = std::atan2(m.d, m.b) + (r0 - kPi / 2 + offShear) * p.mixShearY;
                const float s = std::sqrt(m.b * m.b + m.d * m.d);
                // Rebuilt from the angle and the old length, so shearing does not change the y
                // scale.
                m.b = std::cos(r) * s, m.d = std::sin(r) * s;
            }
        } else {
            // Turning comes first; the shear step below measures the bone's axes after it.
            if (p.mixRotate != 0) turn(m, wrapPi(std::atan2(t.c, t.a) - std::atan2(m.c, m.a) + offRot) * p.mixRotate);
            m.x += (tox - m.x) * p.mixX;
            m.y += (toy - m.y) * p.mixY;
            if (p.mixScaleX != 0) {
                float s = std::sqrt(m.a * m.a + m.c * m.c);
                // s turns from the current length into the factor that reaches the mixed one: own
                // 2, target 3, mix 0.5 give 2.5 / 2 = 1.25. A zero-length axis has no direction to
                // grow along and stays zero.
                if (s != 0) s = (s + (std::sqrt(t.a * t.a + t.c * t.c) - s + d.offsetScaleX) * p.mixScaleX) / s;
                m.a *= s, m.c *= s;
            }
            if (p.mixScaleY != 0) {
                float s = std::sqrt(m.b * m.b + m.d * m.d);
                if (s != 0) s = (s + (std::sqrt(t.b * t.b + t.d * t.d) - s + d.offsetScaleY) * p.mixScaleY) / s;
                m.b *= s, m.d *= s;
            }
            if (p.mixShearY > 0) {
                const float by = std::atan2(m.d, m.b);
                // The angle between the target's axes less the angle between the bone's, that is,
                // the shear still missing.
                const float r0 = wrapPi(std::atan2(t.d, t.b) - std::atan2(t.c, t.a) - (by - std::atan2(m.c, m.a)));
                const float r = by + (r0 + offShear) * p.mixShearY;
                const float s = std::sqrt(m.b * m.b + m.d * m.d);
                m.b = std::cos(r) * s, m.d = std::sin(r) * s;
            }
        }
        bone.world_ = put(m);
        // The matrix was edited directly, so ax, arotation and the rest no longer match it; code
        // that reads them has to call freshen() first.
        bone.appliedStale_ = true;
        moved[size_t(bi)] = 1;
    }
}

// --- Path --------------------------------------------------------------------

namespace {

// The path's curves sampled into a polyline with the distance along it at each point.
struct Polyline {
    // One entry of `along` per point, starting at 0 and not decreasing, which the binary search in
    // at() relies on.
    std::vector<Vec2> points;
    std::vector<float> along;
    float length() const { return along.empty() ? 0 : along.back(); }
    // The point and direction at distance s (clamped, or wrapped when closed).
    void at(float s, bool closed, Vec2& p, float& angle) const {
        const float L = length();
        if (points.size() < 2 || L <= 0) {
            p = points.empty() ? Vec2{} : points[0];
            angle = 0;
            return;
        }
        if (closed) {
            // fmod keeps the sign of its input, so a length is added and the remainder taken
            // again: on a path of 100, -30 becomes 70 and 130 becomes 30.
            s = std::fmod(std::fmod(s, L) + L, L);
        } else if (s < 0 || s > L) {
            // Past an open path's ends it goes on straight, the way each end points.
            const bool before = s < 0;
            const Vec2 a = before ? points[0] : points[points.size() - 2], b = before ? points[1] : points.back();
            const float seg = std::hypot(b.x - a.x, b.y - a.y), over = before ? s : s - L;
            const Vec2 end = before ? a : b;
            angle = std::atan2(b.y - a.y, b.x - a.x);
            // `over` is negative before the start, so the same formula runs backwards there. A
            // straight path ending at (10, 0) with s = 13 gives (13, 0).
            p = seg > 0 ? Vec2{end.x + (b.x - a.x) / seg * over, end.y + (b.y - a.y) / seg * over} : end;
            return;
        }
        // upper_bound finds the first point beyond s, and the one before it starts the segment. As
        // along[0] is 0 and s is not negative, the subtraction cannot go below zero; the min
        // handles s at the very end.
        const size_t i = std::min(points.size() - 2,
                                  size_t(std::upper_bound(along.begin(), along.end(), s) - along.begin()) - 1);
        const float seg = along[i + 1] - along[i], f = seg > 0 ? (s - along[i]) / seg : 0;
        const Vec2 a = points[i], b = points[i + 1];
        p = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
        angle = std::atan2(b.y - a.y, b.x - a.x);
    }
};

// World vertices of a path: per curve, the start point, two control points, the end point;
// listed as [c0, p0, c1] triples per vertex (in, point, out).
Polyline sample(const std::vector<float>& w, bool closed) {
    Polyline line;
    const size_t n = w.size() / 6;  // vertices of (in, point, out)
    // An open path needs two vertices for a curve, while a closed one can loop from a single
    // vertex to itself. Otherwise the empty line has length 0 and path() gives up.
    if (n < 2 && !(closed && n >= 1)) return line;
    const size_t curves = closed ? n : n - 1;
    constexpr int kSteps = 16;
    // The modulo joins the last curve of a closed path to vertex 0.
    auto pt = [&](size_t v, int k) { return Vec2{w[(v % n) * 6 + size_t(k) * 2], w[(v % n) * 6 + size_t(k) * 2 + 1]}; };
    line.points.push_back(pt(0, 1));
    line.along.push_back(0);
    for (size_t c = 0; c < curves; ++c) {
        // A curve leaves by its first vertex's outgoing handle and arrives by the next vertex's
        // incoming one.
        const Vec2 p0 = pt(c, 1), c0 = pt(c, 2), c1 = pt(c + 1, 0), p1 = pt(c + 1, 1);
        for (int k = 1; k <= kSteps; ++k) {
            const float t = float(k) / kSteps, u = 1 - t;
            const Vec2 q{u * u * u * p0.x + 3 * u * u * t * c0.x + 3 * u * t * t * c1.x + t * t * t * p1.x,
                         u * u * u * p0.y + 3 * u * u * t * c0.y + 3 * u * t * t * c1.y + t * t * t * p1.y};
            const Vec2 last = line.points.back();
            // Distance is summed over straight chords, so it comes out slightly short on bends. An
            // open path of three vertices has two curves and 33 points.
            line.along.push_back(line.along.back() + std::hypot(q.x - last.x, q.y - last.y));
            line.points.push_back(q);
        }
    }
    return line;
}

}  // namespace

void SkeletonSolver::path(Skeleton& sk, int index, std::vector<uint8_t>& moved) {
    const PathData& d = sk.getData().paths[size_t(index)];
    const PathPose& p = sk.getPathPoses()[size_t(index)];
    if (p.mixRotate == 0 && p.mixX == 0 && p.mixY == 0) return;
    // The target here is a slot index, not a bone index as in the other two kinds. If the slot
    // shows nothing, or something other than a path, the constraint does nothing.
    const AttachmentData* att = sk.getAttachment(size_t(d.target));
    if (!att || att->type != AttachmentType::Path || d.bones.empty()) return;
    std::vector<float> w;
    sk.computeWorldVertices(size_t(d.target), *att, w);
    const Polyline line = sample(w, att->closed);
    const float L = line.length();
    if (L <= 0) return;
    auto& bones = sk.getBones();
    // Where each bone goes along the path.
    const size_t n = d.bones.size();
    std::vector<float> lengths(n);
    float sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const Bone& b = bones[size_t(d.bones[i])];
        const M m = get(b.getWorldTransform());
        // Length in skeleton space, including the scale along the bone. Taken for the whole list
        // before any bone is written, as spacing and chain scaling both use it.
        lengths[i] = b.getData().length * std::sqrt(m.a * m.a + m.c * m.c);
        sum += lengths[i];
    }
    float position = p.position;
    if (d.positionMode == PathData::Position::Percent) position *= L;
    // One entry more than there are bones, so the last bone has a next point to aim at too.
    std::vector<float> at(n + 1);
    at[0] = position;
    for (size_t i = 0; i < n; ++i) {
        float step;
        switch (d.spacingMode) {
            case PathData::Spacing::Length: step = lengths[i] + p.spacing; break;
            case PathData::Spacing::Fixed: step = p.spacing; break;
            case PathData::Spacing::Percent: step = p.spacing * L; break;
            // Spreads the bones over the whole path by their share of the total: lengths 30 and 10
            // on a path of 200 step by 150 and 50.
            case PathData::Spacing::Proportional: step = sum > 0 ? lengths[i] / sum * L : 0; break;
            default: step = 0;
        }
        at[i + 1] = at[i] + step;
    }
    const bool tangent = d.rotateMode == PathData::Rotate::Tangent;
    const float offRot = d.offsetRotation * kDegToRad;
    for (size_t i = 0; i < n; ++i) {
        Bone& bone = bones[size_t(d.bones[i])];
        M m = get(bone.getWorldTransform());
        Vec2 pos, next;
        float angle, nextAngle;
        line.at(at[i], att->closed, pos, angle);
        line.at(at[i + 1], att->closed, next, nextAngle);
        m.x += (pos.x - m.x) * p.mixX;
        m.y += (pos.y - m.y) * p.mixY;
        if (p.mixRotate != 0) {
            // Tangent: along the path; chain: toward where the next bone starts.
            const float dir = tangent ? angle : std::atan2(next.y - pos.y, next.x - pos.x);
            if (d.rotateMode == PathData::Rotate::ChainScale && lengths[i] > 0.0001f) {
                // Stretches the bone to span the gap to the next point: a gap of 60 for a length
                // of 40 gives 1.5 at full mix.
                const float s = (std::hypot(next.x - pos.x, next.y - pos.y) / lengths[i] - 1) * p.mixRotate + 1;
                m.a *= s, m.c *= s;
            }
            // Turns from the bone's present angle by the mixed share of the shortest difference.
            turn(m, wrapPi(dir - std::atan2(m.c, m.a) + offRot) * p.mixRotate);
        }
        bone.world_ = put(m);
        bone.appliedStale_ = true;
        moved[size_t(d.bones[i])] = 1;
    }
}

}  // namespace engine
