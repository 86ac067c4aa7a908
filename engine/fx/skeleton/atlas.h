// Texture atlas in the libgdx-style text format that skeleton exports use:
// both the older layout (size/format/filter/repeat, per region rotate/xy/size/
// orig/offset/index) and the 4.x one (bounds, offsets, rotate: 90).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct AtlasPage {
    std::string name;  ///< picture file, relative to the atlas file's folder
    int width = 0, height = 0;  ///< from "size:", 0 when not given
    bool premultipliedAlpha = false;
};

/// A packed picture on a page. Coordinates are page pixels, y down from the top-left.
struct AtlasRegion {
    std::string name;
    int page = 0;  ///< index into Atlas::pages
    int x = 0, y = 0;  ///< top-left corner of the region's footprint on the page
    /// Packed size as the region is shown (before the packer's rotation);
    /// a region rotated by 90 or 270 covers height x width pixels on the page.
    int width = 0, height = 0;
    /// Degrees the packer turned the picture clockwise on the page: 0, 90, 180 or 270.
    int degrees = 0;
    /// Whitespace stripped by the packer: where the packed part sits inside the
    /// original picture (from its bottom-left), and the original size.
    int offsetX = 0, offsetY = 0;
    int originalWidth = 0, originalHeight = 0;
    int index = -1;

    bool rotated() const { return degrees == 90 || degrees == 270; }
};

struct Atlas {
    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;  ///< in file order
    /// Folder of the atlas file (with a trailing '/'), where page pictures are looked for.
    std::string directory;

    /// The first region of that name, or null.
    const AtlasRegion* findRegion(const std::string& name) const;
};

/// Reads atlas text; nullopt with the reason in `error` when it is not an atlas.
std::optional<Atlas> parseAtlas(const std::string& text, std::string* error = nullptr);

/// Reads an atlas file; failures are reported through diag::report with the path.
std::optional<Atlas> loadAtlasFile(const std::string& path, std::string* error = nullptr);

}  // namespace engine
