// PNG encoding of 8-bit pictures. Our own writer so the colour type is exactly what was asked
// for: cairo's writer turns an opaque ARGB picture into RGB.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

/// Encodes `width` x `height` pixels of `channels` bytes each (3: RGB, colour type 2;
/// 4: RGBA, colour type 6), rows top-down. Empty string on bad arguments.
std::string encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels);

/// The same, asking for the rows in turn: rowAt(y, out) fills the width × channels bytes of
/// row y (top-down). Saves a whole-picture copy when the pixels live elsewhere (a canvas).
std::string encodePngRows(int width, int height, int channels, const std::function<void(int y, uint8_t* out)>& rowAt);

}  // namespace engine
