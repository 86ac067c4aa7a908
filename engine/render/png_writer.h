// PNG encoding of 8-bit pictures. Our own writer so the colour type is exactly what was asked
// for: cairo's writer turns an opaque ARGB picture into RGB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Encodes `width` x `height` pixels of `channels` bytes each (3: RGB, colour type 2;
/// 4: RGBA, colour type 6), rows top-down. Empty string on bad arguments.
std::string encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels);

}  // namespace engine
