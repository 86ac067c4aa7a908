// PNG encoding of 8-bit pictures. Our own writer so the colour type is exactly what was asked
// for: cairo's writer turns an opaque ARGB picture into RGB.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Encodes `width` x `height` pixels of `channels` bytes each (3: RGB, colour type 2;
/// 4: RGBA, colour type 6), rows top-down. Empty string on bad arguments.
std::string encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels);

/// The same, asking for the rows in turn: rowAt(y, out) fills the width × channels bytes of
/// row y (top-down). Saves a whole-picture copy when the pixels live elsewhere (a canvas).
std::string encodePngRows(int width, int height, int channels, const std::function<void(int y, uint8_t* out)>& rowAt);

/// The same a few rows at a time, for work done in steps.
class PngRowEncoder {
public:
    /// Bad arguments make an encoder whose addRows() and finish() fail.
    PngRowEncoder(int width, int height, int channels);
    ~PngRowEncoder();
    PngRowEncoder(const PngRowEncoder&) = delete;
    PngRowEncoder& operator=(const PngRowEncoder&) = delete;

    /// Encodes the next `rows` rows (fewer at the bottom), asked for as encodePngRows does;
    /// true once no more are wanted (every row is in, or the arguments were bad).
    bool addRows(const std::function<void(int y, uint8_t* out)>& rowAt, int rows);
    /// The PNG once every row is in, else ""; the encoder is spent.
    std::string finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace engine
