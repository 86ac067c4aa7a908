// The asset manifest's rows.
#include <string>

#include "tools/assetgen/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto rows = assetgen::parseManifest(std::string(reinterpret_cast<const char*>(data), size), &error);
    // The error text is not examined here, so whatever rows come back are walked, with or without
    // one.
    for (const auto& r : rows) (void)assetgen::kindHasSize(r.kind);
    return 0;
}
