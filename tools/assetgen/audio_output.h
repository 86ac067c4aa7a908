// Output helpers shared by the sound, skeleton, particle and language writers:
// MP3 encoding of synthesized sample buffers and atomic file writes.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

/// Sample rate (Hz) of every sound the pack holds; mono.
inline constexpr int kSampleRate = 22050;

/// Encodes mono samples in [-1, 1] at sampleRate Hz as a 64 kbps CBR MP3; empty on failure.
std::string encodeMp3(const std::vector<float>& samples, int sampleRate);

/// Writes bytes to outDir/name through a uniquely named temporary file renamed into place.
bool writeFileAtomic(const std::string& outDir, const std::string& name, const std::string& bytes,
                     std::string* err);

/// Sets *err to why (when err is given) and returns false.
bool fail(std::string* err, const std::string& why);

}  // namespace assetgen
