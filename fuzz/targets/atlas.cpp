// Texture atlas text.
#include <string>

#include "engine/fx/skeleton/atlas.h"

// Text that parses has each of its regions looked up again by its own name; rejected text simply
// returns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto atlas = engine::parseAtlas(std::string(reinterpret_cast<const char*>(data), size));
    if (atlas)
        for (const auto& r : atlas->regions) (void)atlas->findRegion(r.name);
    return 0;
}
