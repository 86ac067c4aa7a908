// Points, sizes, rectangles, colours and 2D affine transforms, in points.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

// Equality compares the floats exactly, so two points that differ only by rounding are unequal.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vec2&) const = default;
    /// Euclidean length.
    float length() const { return std::hypot(x, y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr float getMinX() const { return origin.x; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidX() const { return origin.x + size.width / 2; }
    constexpr float getMidY() const { return origin.y + size.height / 2; }
    /// True when p lies inside or on the edge; an empty rectangle contains nothing.
    constexpr bool containsPoint(Vec2 p) const {
        // Edges count on all four sides, so a point on the border shared by two adjoining
        // rectangles is inside both. The size test comes first because a zero-width rectangle
        // would otherwise still contain the points on its own line.
        return size.width > 0 && size.height > 0 && p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    /// True when the rectangles overlap or touch.
    constexpr bool intersectsRect(const Rect& r) const {
        // Looks for a gap on either axis and negates the result. Size isn't checked, so unlike
        // containsPoint an empty rectangle can count: a 0 x 0 one at (5, 5) intersects (0, 0, 10,
        // 10).
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    constexpr bool operator==(const Rect&) const = default;
};

// Defaults to white, whereas the two four-channel colours default to fully transparent black.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};
struct Color4B {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color4B&) const = default;
};
struct Color4F {
    float r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color4F&) const = default;
};

/// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    /// Clockwise rotation by degrees, as the engine's rotation is.
    static AffineTransform rotation(float degrees) {
        // The matrix below turns counterclockwise for a positive angle with y up, hence the minus
        // sign. At 90 degrees cs is about 0 and sn is -1, so (1, 0) goes to (0, -1).
        const float r = -degrees * 3.14159265358979f / 180.f;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    /// this applied after `first`: result(p) = this(first(p)).
    constexpr AffineTransform after(const AffineTransform& f) const {
        // Order matters: translation(10, 0).after(scaling(2, 2)) takes (3, 0) to 16 on x, while
        // scaling(2, 2).after(translation(10, 0)) takes it to 26.
        return {a * f.a + c * f.b,        b * f.a + d * f.b,        a * f.c + c * f.d,
                b * f.c + d * f.d,        a * f.tx + c * f.ty + tx, b * f.tx + d * f.ty + ty};
    }

    AffineTransform inverse() const {
        const float det = a * d - b * c;
        // A transform that flattens the plane, such as a scale of 0 on one axis, can't be undone.
        // The all-zero result avoids dividing by zero and sends every point to (0, 0).
        if (det == 0) return {0, 0, 0, 0, 0, 0};
        const float id = 1.f / det;
        // The offset is undone through the inverted matrix. For scale 2 with tx = 10, det is 4, a
        // becomes 0.5 and tx becomes -5, so 16 maps back to 3.
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }

    /// Axis-aligned box of r under this transform.
    Rect apply(const Rect& r) const {
        // All four corners are needed, since a rotation can make any of them the extreme one.
        // Turning (0, 0, 2, 1) by 90 degrees gives the box (0, -2, 1, 2), up to rounding.
        const Vec2 p[4] = {apply(Vec2{r.getMinX(), r.getMinY()}), apply(Vec2{r.getMaxX(), r.getMinY()}),
                           apply(Vec2{r.getMinX(), r.getMaxY()}), apply(Vec2{r.getMaxX(), r.getMaxY()})};
        // Starting from a real corner rather than from 0 keeps the origin out of boxes that lie
        // away from it.
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Vec2& q : p) {
            x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

/// A box of whole pixels, x0 <= x < x1 and y0 <= y < y1; empty when either side is not positive.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    constexpr bool empty() const { return x1 <= x0 || y1 <= y0; }
    // The empty test stops two negative sides from multiplying into a positive area. Width is
    // widened before the product, so 100000 x 100000 doesn't overflow int.
    constexpr int64_t area() const { return empty() ? 0 : int64_t(x1 - x0) * (y1 - y0); }
    constexpr bool meets(const PixelBox& o) const { return !intersect(o).empty(); }
    // Boxes that don't overlap give crossed sides: x ranges 0..2 and 5..8 yield x0 = 5, x1 = 2.
    // Check empty() before using the sides. Boxes that merely share an edge also come out empty,
    // so meets() is false for them.
    constexpr PixelBox intersect(const PixelBox& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    /// The smallest box holding both (an empty one adds nothing).
    constexpr PixelBox unite(const PixelBox& o) const {
        // Without these early returns an empty box would still stretch the result: a default one
        // united with (10, 10, 20, 20) would start at (0, 0).
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    // Compares the sides, so two empty boxes with different coordinates are unequal.
    constexpr bool operator==(const PixelBox&) const = default;
};

}  // namespace engine
