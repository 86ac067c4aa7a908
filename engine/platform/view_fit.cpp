#include "engine/platform/view_fit.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool usable(Size s) { return s.width > 0 && s.height > 0 && std::isfinite(s.width) && std::isfinite(s.height); }

}  // namespace

Size layoutFrame(Size device, Size design) {
    if (!usable(device) || !usable(design)) return device;
    // Wider than the design: as tall as the device, as wide as the design's shape allows.
    if (double(device.width) * design.height <= double(device.height) * design.width) return device;
    const double w = std::max(1.0, std::round(double(device.height) * design.width / design.height));
    return {float(w), device.height};
}

ViewFit fitView(Size design, Size layout, int outputW, int outputH) {
    ViewFit f;
    if (!usable(design) || !usable(layout) || outputW <= 0 || outputH <= 0) return {0, 0, 0, 0, 1};
    const double aspect = double(layout.width) / layout.height;  // width over height
    const bool sameShape = std::fabs(aspect - double(design.width) / design.height) < 1e-6;
    if (double(outputW) > aspect * outputH) {
        // Bars at the sides.
        f.h = outputH;
        f.scale = float(double(outputH) / design.height);
        f.w = sameShape ? int(std::lround(design.width * f.scale)) : int(std::lround(aspect * outputH));
    } else {
        // As wide as the output; bars above and below when it is taller still.
        f.w = outputW;
        f.h = int(std::lround(outputW / aspect));
        f.scale = float(double(outputW) / design.width);
        if (sameShape) f.h = int(std::lround(design.height * f.scale));
    }
    f.w = std::clamp(f.w, 1, outputW);
    f.h = std::clamp(f.h, 1, outputH);
    // A taller layout stretches the canvas upright: draw at the larger of the two scales, so the
    // picture is only ever shrunk on its way to the screen, never enlarged.
    if (!sameShape) f.scale = float(std::max(double(f.w) / design.width, double(f.h) / design.height));
    f.x = (outputW - f.w) / 2;
    f.y = (outputH - f.h) / 2;
    return f;
}

FitPoint outputToDesign(const ViewFit& fit, Size design, float px, float py) {
    if (fit.w <= 0 || fit.h <= 0) return {{}, true};
    const float u = (px - float(fit.x)) / float(fit.w), v = (py - float(fit.y)) / float(fit.h);
    const bool inside = u >= 0 && u < 1 && v >= 0 && v < 1;
    return {{u * design.width, (1 - v) * design.height}, !inside};
}

Vec2 designToOutput(const ViewFit& fit, Size design, Vec2 point) {
    if (!(design.width > 0 && design.height > 0)) return {};
    return {float(fit.x) + point.x / design.width * float(fit.w),
            float(fit.y) + (1 - point.y / design.height) * float(fit.h)};
}

}  // namespace engine
