#include "engine/render/draw_warm_up.h"

#include <memory>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/triangle_blit.h"

namespace engine {

namespace {

// A sprite-like picture: clear around, a soft edge, one flat colour inside with a patch of
// detail, so that the samplers take each of their branches (clear, plain, filtered).
TexturePtr warmUpPicture(int side) {
    std::vector<uint8_t> rgba(size_t(side) * side * 4, 0);
    for (int y = 6; y < side - 6; ++y)
        for (int x = 6; x < side - 6; ++x) {
            uint8_t* p = &rgba[(size_t(y) * side + x) * 4];
            const bool edge = x == 6 || y == 6 || x == side - 7 || y == side - 7;
            const bool detail = x > side * 5 / 12 && x < side * 5 / 8 && y > side * 5 / 16 && y < side * 25 / 48;
            p[0] = uint8_t(detail ? 150 + (x % 7) * 10 : 230);
            p[1] = uint8_t(detail ? (x * y) % 200 : 120);
            p[2] = 60;
            p[3] = edge ? 128 : 255;
        }
    return Texture::fromRGBA(side, side, rgba);
}

// The places a picture is drawn at: on whole pixels, stretched in height, enlarged unevenly,
// turned, and turned and enlarged.
constexpr int kPlaces = 5;
AffineTransform place(int k) {
    using A = AffineTransform;
    switch (k) {
    case 0: return A::translation(8, 8);
    case 1: return A::translation(4, 4).after(A::scaling(1, 1.3f));
    case 2: return A::translation(3.3f, 5.7f).after(A::scaling(1.36f, 1.09f));
    case 3: return A::translation(40, 10).after(A::rotation(20));
    default: return A::translation(40, 6).after(A::rotation(-35)).after(A::scaling(1.2f, 1.1f));
    }
}

// Plain, faded, tinted and faded, added, erasing, as a stamp, in triangles.
constexpr int kModes = 7;

void drawOnce(Renderer& r, const Texture& tex, int where, int mode) {
    const Rect whole(0, 0, float(tex.width()), float(tex.height()));
    const AffineTransform m = AffineTransform::scaling(2, 2).after(place(where));
    switch (mode) {
    case 0: r.drawTexture(tex, whole, m); break;
    case 1: r.drawTexture(tex, whole, m, 160); break;
    case 2: r.drawTexture(tex, whole, m, 200, {255, 128, 64}); break;
    case 3: r.drawTexture(tex, whole, m, 255, {}, BlendFunc::additive()); break;
    case 4: r.drawTexture(tex, whole, m, 255, {}, BlendFunc::erase()); break;
    case 5: r.drawStamp(tex, m, 220); break;
    default: {
        auto batch = std::make_shared<TriangleBatch>();
        const float w = float(tex.width()), h = float(tex.height());
        batch->vertices = {{0, 0, 0, h}, {w, 0, w, h}, {w, h, w, 0}, {0, h, 0, 0}};
        batch->indices = {0, 1, 2, 0, 2, 3};
        r.drawTriangles(tex, batch, m);
        break;
    }
    }
}

// A round: each place in each mode, a fill, then frames noted and drawn where they changed as
// the screen draws them, one more each step.
constexpr int kFrames = 6;
constexpr int kRound = kPlaces * kModes + 1 + kFrames;
// A browser makes a call's code at its first run and its fast code once it has run a while:
// the first round runs each call once, the next rounds a few times.
constexpr int kRounds = 4;
// Before them, each place in every mode on a tiny picture, a place a step: the fast code of a
// call made through a pointer is made for the targets it has met, and one it meets later throws
// that code away, in the frame that meets it, to be made again.
constexpr int kSeedSteps = kPlaces;

void seed(int where) {
    const TexturePtr picture = warmUpPicture(16);
    if (!picture) return;
    Renderer r(256, 256);
    r.clear({30, 60, 90, 255});
    for (int mode = 0; mode < kModes; ++mode) drawOnce(r, *picture, where, mode);
    r.fillRect(Rect(2, 2, 10, 8), AffineTransform::scaling(2, 2), {250, 200, 100, 255}, 180);
    r.flush();
}

}  // namespace

int drawWarmUpSteps() { return kSeedSteps + kRounds * kRound; }

void warmUpDrawing(int step) {
    if (step < 0 || step >= drawWarmUpSteps()) return;
    if (step < kSeedSteps) return seed(step);
    step -= kSeedSteps;
    const int times = step < kRound ? 1 : 4;
    step %= kRound;
    const TexturePtr picture = warmUpPicture(96);
    if (!picture) return;
    // Placed at twice the size on a frame of one pixel a point: the pixels a sharp screen's draw,
    // through the same code, without a frame of two pixels a point, whose making raises the
    // bounds of the stores of prepared copies for the rest of the run.
    Renderer r(256, 256);
    r.clear({30, 60, 90, 255});
    if (step < kPlaces * kModes) {
        for (int k = 0; k < times; ++k) drawOnce(r, *picture, step / kModes, step % kModes);
    } else if (step == kPlaces * kModes) {
        for (int k = 0; k < times; ++k)
            r.fillRect(Rect(2, 2, 100, 80), AffineTransform::scaling(2, 2), {250, 200, 100, 255}, 180);
    } else {
        // The same calls some frames running (which earns copies), the last one moved.
        const int frames = step - kPlaces * kModes;
        for (int frame = 0; frame < frames; ++frame) {
            r.beginFrame();
            r.clear({30, 60, 90, 255});
            drawOnce(r, *picture, 0, 0);
            drawOnce(r, *picture, 3, frame + 1 == kFrames ? 1 : 0);
            r.endFrame();
        }
    }
    r.flush();
}

}  // namespace engine
