#include "engine/io/random.h"

#include <random>

namespace engine {
namespace {

// RAND_MAX + 1 is a power of two on every C library we build with, so masking stays uniform.
static_assert((static_cast<unsigned long long>(RAND_MAX) & (static_cast<unsigned long long>(RAND_MAX) + 1)) == 0);

// mt19937 and seed_seq are fully specified by the standard, so seeded runs repeat on any library.
std::mt19937& strongEngine() {
    static std::mt19937 engine = [] {
        std::random_device device;
        std::seed_seq seq{device(), device(), device(), device()};
        return std::mt19937(seq);
    }();
    return engine;
}

std::mt19937 seededWith(uint32_t seed, uint32_t stream) {
    std::seed_seq seq{seed, stream};
    return std::mt19937(seq);
}

std::mt19937& cEngine() {
    static std::mt19937 engine = seededWith(1, 2);
    return engine;
}

}  // namespace

uint32_t strongRandom32() { return static_cast<uint32_t>(strongEngine()()); }

int cRand() { return static_cast<int>(cEngine()() & static_cast<uint32_t>(RAND_MAX)); }

void seedRandom(uint32_t seed) {
    strongEngine() = seededWith(seed, 1);
    cEngine() = seededWith(seed, 2);
}

}  // namespace engine
