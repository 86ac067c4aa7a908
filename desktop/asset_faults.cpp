/*
 * Looks inside atlases, skeletons, particle files, string tables and sounds, and returns sentences
 * about what would go wrong when they are used. Each check loads its file afresh and collects its
 * findings in a list; a file that the engine cannot load mostly gives an empty list, because the
 * caller reports that itself. File names found inside an atlas or particle file go through one
 * resolver, which relies on the engine's shared search paths being set beforehand. The audio
 * device opened for the sound check stays open between calls.
 */
#include "desktop/asset_faults.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/fx/particles/particle_config.h"
#include "engine/fx/particles/particle_image.h"
#include "engine/fx/skeleton/atlas.h"
#include "engine/fx/skeleton/skeleton_data.h"
#include "engine/io/base64.h"
#include "engine/io/file_utils.h"
#include "engine/io/plist.h"
#include "engine/render/texture.h"

namespace cakeparty {
namespace fs = std::filesystem;

namespace {

constexpr size_t kStringsColumns = 14;  // the game shows column 13
constexpr size_t kFaultsPerFile = 8;    // past this a file is plainly broken; say how many more

std::string folderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

/// Where a name found inside `path` resolves by the engine's rule, or why it does not.
struct Resolved {
    // One of the two is filled and the other is empty, so callers test fault before they use path.
    std::string path, fault;
};
Resolved resolveInside(const std::string& name, const std::string& path, const std::string& what) {
    // Checked before the lookup, so a name that leads out of the pack is refused even when such a
    // file exists.
    if (!engine::FileUtils::isContainedName(name))
        return {{}, what + " \"" + name + "\" is named outside the pack (an absolute name or \"..\")"};
    std::string found = engine::FileUtils::getInstance().resolveReferenced(name, folderOf(path));
    if (found.empty()) return {{}, what + " \"" + name + "\" is missing"};
    return {found, {}};
}

// Eleven faults become the first eight and "and 3 more like these". Call it last, since anything
// added later would follow that closing line.
void cap(std::vector<std::string>& faults) {
    if (faults.size() <= kFaultsPerFile) return;
    const size_t more = faults.size() - kFaultsPerFile;
    faults.resize(kFaultsPerFile);
    faults.push_back("and " + std::to_string(more) + " more like these");
}

}  // namespace

// Works in two passes: the pages are opened and measured first, then each region is held against
// the real size of its page, not the size the atlas states.
std::vector<std::string> atlasFaults(const std::string& path) {
    std::vector<std::string> faults;
    const auto atlas = engine::loadAtlasFile(path);
    if (!atlas) return faults;  // reported as unreadable already
    // Indexed like the pages. A page that fails below keeps width 0, which tells the region loop
    // that there is nothing to compare with.
    std::vector<engine::PngHeader> sizes(atlas->pages.size());
    for (size_t i = 0; i < atlas->pages.size(); ++i) {
        const engine::AtlasPage& page = atlas->pages[i];
        const Resolved r = resolveInside(page.name, path, "page");
        if (!r.fault.empty()) {
            faults.push_back(r.fault);
            continue;
        }
        const auto bytes = engine::FileUtils::readFileAt(r.path);
        std::string why = "cannot be read";
        const auto header = bytes ? engine::Texture::readPngHeader(*bytes, &why) : std::nullopt;
        // A file cut short can still have a good header, so the picture is decoded in full as
        // well. If the header was read but the decoding fails, the message carries no reason.
        // Bytes that could not be read leave the header empty, and the test stops before it
        // dereferences them.
        if (!header || !engine::Texture::loadPngData(*bytes, r.path)) {
            faults.push_back("page \"" + page.name + "\" is not a readable PNG picture" + (header ? "" : ": " + why));
            continue;
        }
        sizes[i] = *header;
        // A page to which the atlas gives no width is not compared.
        if (page.width > 0 && (page.width != header->width || page.height != header->height))
            faults.push_back("page \"" + page.name + "\" is " + sizeText(header->width, header->height) +
                             ", the atlas says " + sizeText(page.width, page.height));
    }
    for (const engine::AtlasRegion& r : atlas->regions) {
        if (r.width <= 0 || r.height <= 0) {
            faults.push_back("region \"" + r.name + "\" has no size (is the file cut short?)");
            continue;
        }
        // Regions of a page that failed are passed over, so one missing page gives one fault and
        // not one for each of its regions. The index is tested first because it comes from the
        // file.
        if (r.page < 0 || size_t(r.page) >= sizes.size() || sizes[size_t(r.page)].width == 0) continue;
        const engine::PngHeader& page = sizes[size_t(r.page)];
        // The stored size is that of the upright region. One of 100x40 that is rotated takes up 40
        // across and 100 down on the page.
        const int w = r.rotated() ? r.height : r.width, h = r.rotated() ? r.width : r.height;
        // The sum is made in 64 bits because x and width come from the file and could overflow an
        // int. Touching the edge is allowed: x 200 with width 56 fits a page 256 wide.
        if (r.x < 0 || r.y < 0 || int64_t(r.x) + w > page.width || int64_t(r.y) + h > page.height)
            faults.push_back("region \"" + r.name + "\" lies outside its " + sizeText(page.width, page.height) +
                             " page");
    }
    cap(faults);
    return faults;
}

std::vector<std::string> skeletonRegionFaults(const std::string& skeletonPath, const std::string& atlasPath) {
    std::vector<std::string> faults;
    const auto data = engine::loadSkeletonFile(skeletonPath);
    const auto atlas = engine::loadAtlasFile(atlasPath);
    if (!data || !atlas) return faults;  // reported as unreadable already
    std::set<std::string> named;
    for (const engine::SkinData& skin : data->skins)
        for (const auto& [slot, byName] : skin.attachments)
            for (const auto& [name, a] : byName) {
                // Other attachment types show no picture, so a region missing for them is no
                // fault.
                const bool drawn = a.type == engine::AttachmentType::Region || a.type == engine::AttachmentType::Mesh ||
                                   a.type == engine::AttachmentType::LinkedMesh;
                // The path, when there is one, names the region in place of the attachment's own
                // name.
                const std::string& region = a.path.empty() ? a.name : a.path;
                // The insert comes last, so the set holds missing regions only, and a region that
                // several attachments or skins share is reported once.
                if (drawn && !atlas->findRegion(region) && named.insert(region).second)
                    faults.push_back("draws the region \"" + region + "\", which " +
                                     fs::path(atlasPath).filename().string() + " does not have");
            }
    cap(faults);
    return faults;
}

namespace {

// Square points an emitter covers a frame at most: every particle alive, each at its largest.
double particleCost(const engine::ParticleConfig& c) {
    // A negative variance counts as 0, so it cannot make the estimate smaller than the base size.
    const double start = double(c.startSize) + std::max(0.0f, c.startSizeVar);
    // A negative finish size means that the particle keeps its start size. With start 50, variance
    // 10 and finish -1 the side is 60, and 100 particles cost 100 * 60 * 60 = 360000.
    const double finish = c.finishSize < 0 ? start : double(c.finishSize) + std::max(0.0f, c.finishSizeVar);
    const double side = std::max(start, finish);
    return double(std::max(0, c.maxParticles)) * side * side;
}

}  // namespace

std::vector<std::string> particleFaults(const std::string& path) {
    std::vector<std::string> faults;
    const auto root = engine::readPlistFile(path);
    // A list that is no particle file gives no fault here; checkAssets reports it from the kind
    // that inspectJson found.
    if (!root || !engine::isParticlePlist(*root)) return faults;
    faults = engine::particleValuesOutOfRange(*root);
    const std::string name = root->find("textureFileName") ? root->find("textureFileName")->asString() : "";
    const engine::PlistValue* embedded = root->find("textureImageData");
    // The embedded picture may be stored as text or as binary data. An empty value counts as none.
    const bool hasEmbedded = embedded && ((embedded->isString() && !embedded->asString().empty()) ||
                                          (embedded->isData() && !embedded->asData().empty()));
    // Set once one source has given a picture. The named file is tried first and the embedded
    // picture is the fallback, so a name that does not resolve is a fault only when nothing is
    // embedded.
    bool usable = false;
    if (!name.empty()) {
        const Resolved r = resolveInside(name, path, "texture");
        if (r.fault.empty()) {
            usable = engine::readParticleImageFile(r.path).has_value();
            if (!usable) faults.push_back("texture \"" + name + "\" is broken or larger than " +
                                          std::to_string(engine::kMaxParticlePixels) + " pixels");
        } else if (!hasEmbedded) {
            faults.push_back(r.fault);
        }
    }
    // The embedded picture is decoded only if the named file gave nothing, so damage to it goes
    // unreported while the file works.
    if (!usable && hasEmbedded) {
        const auto config = engine::particleConfigFromPlist(*root, path);
        usable = config && config->embeddedTexture;
        if (!usable)
            faults.push_back("the embedded texture does not decode to a picture of at most " +
                             std::to_string(engine::kMaxParticlePixels) + " pixels");
    }
    if (name.empty() && !hasEmbedded) faults.push_back("no texture: its particles would not be drawn");
    if (const auto config = engine::particleConfigFromPlist(*root, path)) {
        const double cost = particleCost(*config);
        if (cost > kParticleCostBudget) {
            char text[200];
            // The root turns the cost back into the side of one particle. For 500 particles of 200
            // points the cost is 20000000, which is about 25 windows of 768 x 1024 and over the
            // limit of 16.
            std::snprintf(text, sizeof text,
                          "costs too much to draw: %d particles up to %.0f points across cover %.0f windows' worth "
                          "of pixels a frame (at most %.0f)",
                          config->maxParticles, std::sqrt(cost / std::max(1, config->maxParticles)),
                          cost / (768.0 * 1024), kParticleCostBudget / (768.0 * 1024));
            faults.push_back(text);
        }
    }
    return faults;
}

std::vector<std::string> stringsFaults(const std::string& path, const std::vector<std::string>& phrases) {
    std::vector<std::string> faults;
    const auto root = engine::readPlistFile(path);
    if (!root) return faults;
    // Returns early because the checks below look up keys and walk the root as a dictionary.
    if (!root->isDict()) return {"the root is not a dictionary of key phrases"};
    for (const std::string& phrase : phrases)
        if (!root->find(phrase)) faults.push_back("has no phrase \"" + phrase + "\" (the game shows it)");
    // Goes through all entries of the file, not just the phrases asked for, so a malformed entry
    // is found even if no phrase in the list uses it.
    for (const auto& [key, value] : root->asDict()) {
        bool ok = value.isArray() && value.asArray().size() >= kStringsColumns;
        if (ok)
            for (const engine::PlistValue& v : value.asArray()) ok = ok && v.isString();
        if (!ok)
            faults.push_back("\"" + key + "\" is not an array of at least " + std::to_string(kStringsColumns) +
                             " strings");
    }
    cap(faults);
    return faults;
}

std::vector<std::string> soundFaults(const std::string& path) {
    std::error_code ec;
    // When the size cannot be read, file_size returns the largest value and not 0, so such a file
    // goes on to the loader and fails there.
    if (fs::file_size(path, ec) == 0) return {"empty sound file"};
    // Decoding needs an open device; the dummy one plays nothing. Opened once for the whole check.
    static const bool open = [] {
        // SDL reads this variable when audio starts, so it must be set before the next line. A
        // driver already chosen in the environment is kept.
        if (!std::getenv("SDL_AUDIODRIVER")) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    }();
    // The result of the first attempt is kept for the whole process, so after a failed start each
    // later sound gets this answer too.
    if (!open) return {std::string("cannot decode sounds here: ") + SDL_GetError()};
    // Decodes the whole file into memory in the device's format. In spite of its name the call
    // also takes the compressed formats the library supports.
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) return {std::string("not a sound the game can play: ") + Mix_GetError()};
    // Read before the chunk is freed. A file can load without an error and still hold no samples.
    const bool silent = chunk->alen == 0;
    Mix_FreeChunk(chunk);
    if (silent) return {"decodes to no sound at all"};
    return {};
}

}  // namespace cakeparty
