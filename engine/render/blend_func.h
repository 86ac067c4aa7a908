// How a drawn picture combines with what is already on the canvas. Factors use the usual GL
// numbering so particle files' blend keys can be passed straight through.
#pragma once

#include <cstdint>

namespace engine {

namespace blend {
inline constexpr uint32_t ZERO = 0;
inline constexpr uint32_t ONE = 1;
inline constexpr uint32_t SRC_COLOR = 0x0300;
inline constexpr uint32_t ONE_MINUS_SRC_COLOR = 0x0301;
inline constexpr uint32_t SRC_ALPHA = 0x0302;
inline constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr uint32_t DST_ALPHA = 0x0304;
inline constexpr uint32_t ONE_MINUS_DST_ALPHA = 0x0305;
inline constexpr uint32_t DST_COLOR = 0x0306;
inline constexpr uint32_t ONE_MINUS_DST_COLOR = 0x0307;
}  // namespace blend

/// Source and destination factors. Pictures are premultiplied, so the normal blend is (ONE, ONE_MINUS_SRC_ALPHA).
struct BlendFunc {
    uint32_t src = blend::ONE;
    uint32_t dst = blend::ONE_MINUS_SRC_ALPHA;

    constexpr bool operator==(const BlendFunc&) const = default;

    /// Premultiplied "over": the default.
    static constexpr BlendFunc normal() { return {blend::ONE, blend::ONE_MINUS_SRC_ALPHA}; }
    /// Removes the destination where the source is opaque (scratch-off, bites).
    static constexpr BlendFunc erase() { return {blend::ZERO, blend::ONE_MINUS_SRC_ALPHA}; }
    /// Adds the source to the destination (glows, sparks).
    static constexpr BlendFunc additive() { return {blend::SRC_ALPHA, blend::ONE}; }
};

}  // namespace engine
