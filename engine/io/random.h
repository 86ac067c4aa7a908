// The game's two sources of randomness, seedable together so a headless run repeats exactly.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace engine {

/// The strong 32-bit generator: uniformly distributed over all uint32 values.
/// Seeded from std::random_device until seedRandom is called.
uint32_t strongRandom32();

/// Stand-in for the C library's rand(): 0 to RAND_MAX inclusive, uniform, its own stream.
/// Like rand(), it repeats the same sequence from program start until seeded.
int cRand();

/// Seeds both generators (the --seed option); the same seed gives the same two sequences.
void seedRandom(uint32_t seed);

}  // namespace engine
