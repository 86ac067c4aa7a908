// How the process allocates memory, set once at start-up.
#pragma once

#include <cstddef>

namespace engine {

/// Blocks of this size and more (a full-window picture or canvas, a big background) are mapped
/// from the system on their own and given back to it when freed.
inline constexpr size_t kOwnMappingBytes = size_t(1) << 20;

/// Sets the allocator up for a game that keeps many big pictures for a scene and lets them go
/// at the next: without it the C library's heap keeps the freed pictures' memory and the
/// process's footprint only grows to the largest mix of scenes seen. Call once, first thing.
void configureAllocator();

}  // namespace engine
