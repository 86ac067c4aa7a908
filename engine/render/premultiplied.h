// Pixel arithmetic shared by everything that reads or fills cairo's premultiplied ARGB32.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/core/geometry.h"

namespace engine {

/// c * f / 255, rounded to nearest: premultiplies a channel by alpha `f`, or tints it by `f`.
inline uint32_t scale255(uint32_t c, uint32_t f) { return (c * f + 127) / 255; }

/// The straight-alpha colour of one premultiplied ARGB32 pixel; all zero where it is transparent.
inline Color4B unpremultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 0) return {};
    auto un = [a](uint32_t c) { return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
    return {un((argb >> 16) & 255), un((argb >> 8) & 255), un(argb & 255), uint8_t(a)};
}

}  // namespace engine
