/*
 * Reads assets from disk and reports on them as text: one asset as a line of JSON, or a whole pack
 * against its manifest with one line per fault. Both paths share a reader that picks an engine
 * loader by file extension and puts a failure under an "error" key, so callers test that key
 * before they use other facts. The pack check points the engine's shared search paths at the pack
 * first, then takes each manifest row through presence, geometry, inner faults and the facts that
 * were read. Warnings are counted and printed but do not change the exit status.
 */
#include "desktop/asset_check.h"

#include "desktop/asset_geometry.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/asset_faults.h"
#include "engine/fx/particles/particle_config.h"
#include "engine/fx/particles/particle_inspect.h"
#include "engine/fx/skeleton/skeleton_inspect.h"
#include "engine/io/file_utils.h"
#include "engine/io/plist.h"
#include "engine/render/texture.h"
#include "game/app/phrases.h"
#include "tools/assetgen/manifest.h"

#ifndef CAKEPARTY_MANIFEST
#define CAKEPARTY_MANIFEST "assets/manifest"
#endif

namespace cakeparty {
namespace fs = std::filesystem;

namespace {

// The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined.
// "Cake.PNG" gives ".png", and a name without an extension gives an empty string.
std::string extensionOf(const std::string& path) {
    std::string e = fs::path(path).extension().string();
    for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

// Chooses the loader by extension alone; the content matters only for a .plist, which may be a
// particle file. Failures are returned as an object with "error" and never thrown from here on
// purpose, so a new branch must keep that key for inspectAsset and checkAssets to notice them.
nlohmann::ordered_json inspectJson(const std::string& path) {
    using J = nlohmann::ordered_json;
    const std::string ext = extensionOf(path);
    if (ext == ".png") {
        const auto bytes = engine::FileUtils::readFileAt(path);
        // This text stands when the file could not be read, because the decoder that could replace
        // it is then not called.
        std::string why = "cannot read the picture";
        const auto tex = bytes ? engine::Texture::loadPngData(*bytes, path, engine::kMaxPicturePixels, &why) : nullptr;
        if (!tex) return J{{"kind", "picture"}, {"error", why}};
        return J{{"kind", "picture"}, {"w", tex->width()}, {"h", tex->height()}};
    }
    if (ext == ".json") return engine::inspectSkeletonFile(path);
    if (ext == ".atlas") return engine::inspectAtlasFile(path);
    if (ext == ".plist") {
        const auto v = engine::readPlistFile(path);
        if (!v) return J{{"kind", "plist"}, {"error", "not a readable property list"}};
        // Particle files are property lists too, so this test has to come before the plain answer
        // below, which would report nothing but a key count.
        if (engine::isParticlePlist(*v)) {
            std::string why;
            const auto f = engine::inspectParticleFile(path, &why);
            if (!f) return J{{"kind", "particles"}, {"error", why}};
            // Rounds to four decimals in double. A float 0.1 widened to double is 0.10000000149,
            // which would be printed with all its digits; rounded here it prints as 0.1.
            auto r4 = [](float v) { return std::round(double(v) * 1e4) / 1e4; };
            J out{{"kind", "particles"}, {"mode", f->mode},       {"maxParticles", f->maxParticles},
                  {"rate", r4(f->rate)},  {"life", r4(f->life)}, {"duration", r4(f->duration)}};
            out["texture"] = f->texture ? J{{"source", f->texture->source}, {"w", f->texture->w}, {"h", f->texture->h}}
                                        : J(nullptr);
            return out;
        }
        return J{{"kind", "plist"}, {"keys", v->isDict() ? v->asDict().size() : 0}};
    }
    return J{{"kind", "unknown"}, {"error", "not a picture, skeleton, atlas or plist"}};
}

/// What the game plays on each skeleton, and the slots it reaches for.
struct SkeletonNeeds {
    std::vector<std::string> animations, slots;
};

// Shared by Girl1 to Girl4. Names are compared exactly, including case, so they must be spelled as
// in the skeleton files.
const std::vector<std::string> kPartyGirlAnimations = {
    "Idle", "Idle_EB", "Clap", "Clap_EB", "Wow", "Happy", "Happy_EB", "Happy_Jump",
    "Lookaround_Happy", "Random2", "Sad", "Sad_EB", "Lipsing"};

// Matches the file name without folder and extension, so "x/Girl1.json" is looked up as "Girl1". A
// skeleton not listed gets two empty lists, and checkAssets then asks nothing more of its
// animations and slots.
SkeletonNeeds needsOf(const std::string& name) {
    const std::string stem = fs::path(name).stem().string();
    if (stem == "MS_Girl2") return {{"Idle", "Idle_Eb", "Laughing", "Blow", "Clapping"}, {}};
    if (stem == "MS_Girl1" || stem == "MS_boy") return {{"Idle", "Idle_EB", "Laugh", "Lipasing"}, {}};
    if (stem == "Girl1") return {kPartyGirlAnimations, {"6"}};
    if (stem == "Girl2" || stem == "Girl3") return {kPartyGirlAnimations, {"6 (2)"}};
    if (stem == "Girl4") return {kPartyGirlAnimations, {}};
    return {};
}

/// Faults found inside a file that reads: its pages, values, shape or sound.
std::vector<std::string> faultsInside(const assetgen::Entry& e, const std::string& ext, const std::string& path) {
    if (ext == ".atlas") return atlasFaults(path);
    if (e.kind == "particles") return particleFaults(path);
    if (e.kind == "strings") return stringsFaults(path, gamePhrases());
    if (ext == ".json") {
        // The game reads each skeleton with the atlas of the same name.
        const std::string atlas = (fs::path(path).parent_path() / (fs::path(path).stem().string() + ".atlas")).string();
        std::error_code ec;
        // A skeleton without an atlas beside it falls through to the empty list at the end, so no
        // region is reported for it here.
        if (fs::is_regular_file(atlas, ec)) return skeletonRegionFaults(path, atlas);
    }
    if (ext == ".mp3" || ext == ".wav" || ext == ".ogg") return soundFaults(path);
    return {};
}

}  // namespace

int inspectAsset(const std::string& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    // If the absolute path cannot be formed, the path is used as it was given.
    const auto j = inspectJson(ec ? path : full.lexically_normal().string());
    // Names come from the file: bytes that are not UTF-8 are shown as U+FFFD, as the trace does.
    std::printf("%s\n", j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    return j.contains("error") ? 1 : 0;
}

int checkAssets(const std::string& dir, const std::string&) {
    std::string manifestPath = (fs::path(dir) / "manifest").string();
    std::error_code ec;
    if (!fs::is_regular_file(manifestPath, ec)) manifestPath = CAKEPARTY_MANIFEST;
    std::string why;
    const auto entries = assetgen::readManifest(manifestPath, &why);
    // A manifest without rows is a failure. Otherwise the loop would not run and the pack would
    // pass with 0 files checked.
    if (entries.empty()) {
        std::printf("%s: error: %s\n", manifestPath.c_str(), why.empty() ? "no rows" : why.c_str());
        return 1;
    }
    // Names inside the pack's files resolve as the game resolves them, in this pack.
    engine::FileUtils::getInstance().setSearchPaths({fs::absolute(dir, ec).string()});
    int errors = 0, warnings = 0;
    // Counts faults, not files: a file with three faults adds three to the total.
    auto error = [&](const std::string& file, const std::string& fault) {
        std::printf("%s: error: %s\n", file.c_str(), fault.c_str());
        ++errors;
    };
    for (const auto& e : entries) {
        const std::string path = (fs::path(dir) / e.name).string();
        // A missing file gets this one error; the checks below would only repeat it in other
        // words.
        if (!fs::is_regular_file(path, ec)) {
            error(e.name, "missing");
            continue;
        }
        checkGeometry(e, dir, [&](const std::string& fault) { error(e.name, fault); });
        const std::string ext = extensionOf(e.name);
        for (const std::string& fault : faultsInside(e, ext, path)) error(e.name, fault);
        // inspectJson has no branch for sounds and would answer "unknown" with an error, so sounds
        // stop here, after faultsInside has tried to decode them.
        if (ext == ".mp3" || ext == ".wav" || ext == ".ogg") continue;
        const auto facts = inspectJson(path);
        // The lookups below use operator[] on a const object, which is undefined for a key that is
        // absent, so a file with an error must not go past this point.
        if (facts.contains("error")) {
            error(e.name, facts["error"].get<std::string>());
            continue;
        }
        // A manifest width of 0 means there is no size to compare. A 128x128 picture listed as
        // 64x64 gives a warning, not an error.
        if (ext == ".png" && e.width > 0 &&
            (facts["w"].get<int>() != e.width || facts["h"].get<int>() != e.height)) {
            std::printf("%s: warning: %dx%d, the manifest says %dx%d\n", e.name.c_str(), facts["w"].get<int>(),
                        facts["h"].get<int>(), e.width, e.height);
            ++warnings;
        }
        if (e.kind == "particles" && facts["kind"] != "particles") error(e.name, "not a particle file");
        if (e.kind == "strings" && facts["kind"] != "plist") error(e.name, "not a dictionary");
        if (ext == ".json") {
            const SkeletonNeeds needs = needsOf(e.name);
            for (const auto& a : needs.animations)
                if (!facts["animations"].contains(a)) error(e.name, "has no animation \"" + a + "\"");
            // Slots are listed as an array of strings, where contains() would find nothing, so
            // they are copied to a set. The animations are looked up directly because contains()
            // tests the keys of an object.
            std::set<std::string> slots;
            for (const auto& s : facts["slots"]) slots.insert(s.get<std::string>());
            for (const auto& s : needs.slots)
                if (!slots.count(s)) error(e.name, "has no slot \"" + s + "\"");
        }
    }
    std::printf("%zu files checked: %d error(s), %d warning(s)\n", entries.size(), errors, warnings);
    return errors ? 1 : 0;
}

}  // namespace cakeparty
