// Pictures carried inside particle files (PNG or TIFF, gzip'd or plain), and PNG decoding.
#include <vector>

#include "engine/fx/particles/particle_image.h"
#include "engine/render/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    if (const auto img = engine::decodeParticleImage(bytes, "fuzz"))
        if (img->pixels.size() != size_t(img->width) * size_t(img->height)) __builtin_trap();
    if (const auto t = engine::Texture::loadPngData(bytes, "fuzz", engine::kMaxParticlePixels)) (void)t->pixelAt(0, 0);
    return 0;
}
