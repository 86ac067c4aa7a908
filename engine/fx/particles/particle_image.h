// Pictures carried inside particle files: base64 text of PNG or TIFF, usually gzip'd.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// Particle pictures with more pixels than this are refused before decoding (real ones are a
/// few dozen pixels across; each particle draws the whole picture).
inline constexpr int64_t kMaxParticlePixels = int64_t{1024} * 1024;

/// A decoded picture: premultiplied ARGB32 pixels (cairo's layout), rows top to bottom.
struct ParticleImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  ///< width * height entries
};

/// Inflates gzip or zlib data; nullopt when the stream is corrupt or larger than `limit` bytes.
std::optional<std::vector<uint8_t>> inflateBytes(const std::vector<uint8_t>& packed, size_t limit = 64u << 20);
/// Decodes PNG or TIFF bytes (told apart by their magic), gzip'd or plain; nullopt (with a
/// diagnostic naming `what`) when they are neither or are corrupt.
std::optional<ParticleImage> decodeParticleImage(const std::vector<uint8_t>& bytes, const std::string& what);
/// Reads a PNG or TIFF picture file; nullopt (with a diagnostic) when missing or corrupt.
std::optional<ParticleImage> readParticleImageFile(const std::string& path);

}  // namespace engine
