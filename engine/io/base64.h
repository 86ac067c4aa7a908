// Base64 (RFC 4648, standard alphabet), as plist <data> and embedded particle textures use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Encodes bytes with '=' padding and no line breaks.
std::string base64Encode(const std::vector<uint8_t>& bytes);
/// Decodes text, skipping whitespace; padding is optional. Nullopt on any other stray character.
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);

}  // namespace engine
