// PNG decoding a band of rows at a time, so the work can be spread over several short turns (the
// page has no thread to give it to). Plain 8-bit RGB and RGBA pictures, what the game's pictures
// and its saved ones are, are inflated and unfiltered here with their zlib state kept between
// bands; anything else, or anything the least doubtful, is left whole to cairo's decoder in one
// band, so the result is always the surface decodePngSurface makes of the same bytes.
#pragma once

#include <cairo.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class PngBandDecoder {
public:
    /// Decodes `bytes`, which must outlive it and stay unchanged.
    explicit PngBandDecoder(const std::vector<uint8_t>& bytes);
    ~PngBandDecoder();
    PngBandDecoder(const PngBandDecoder&) = delete;
    PngBandDecoder& operator=(const PngBandDecoder&) = delete;

    /// Decodes the next band; true once the picture is done (or refused).
    bool step();
    /// The surface (the caller owns it), or null with `why`; once step() has said done.
    cairo_surface_t* take(std::string* why);

    /// About this many bytes of filtered rows a band.
    static constexpr size_t kBandBytes = 64 * 1024;

private:
    enum class Phase { Start, Rows, End, Whole, Done };
    bool start();
    bool rows();
    bool end();
    bool nextDataBytes();
    void convertRow();

    const std::vector<uint8_t>& bytes_;
    Phase phase_ = Phase::Start;
    z_stream z_{};
    bool zOpen_ = false;
    int width_ = 0, height_ = 0, channels_ = 0, row_ = 0;
    size_t at_ = 0;          ///< the next chunk's start in bytes_
    size_t chunkData_ = 0;   ///< the image data chunk being read: where its data starts
    size_t chunkLength_ = 0; ///< ... its length
    uLong chunkCrc_ = 0;     ///< ... the checksum of what has been read of it
    std::vector<uint8_t> line_, previous_;  ///< a row with its filter byte, and the row before
    cairo_surface_t* surface_ = nullptr;
    std::string why_;
};

}  // namespace engine
