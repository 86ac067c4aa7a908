#include "engine/fx/skeleton/skeleton_inspect.h"

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "engine/fx/skeleton/atlas.h"
#include "engine/fx/skeleton/skeleton_data.h"
#include "engine/io/number_chars.h"

namespace engine {

namespace {
// Seconds are floats; print them as their shortest decimal (0.8, not 0.800000011920929).
double tidy(float f) {
    char buf[32];
    const auto r = floatToChars(buf, buf + sizeof buf, f);
    return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

// Appends a member whose key is known to be new: an ordered object's own insert compares
// the key with every member first, which made large files quadratic.
void appendNew(nlohmann::ordered_json& obj, const std::string& key, nlohmann::ordered_json value) {
    using Members = nlohmann::ordered_json::object_t::Container;
    static_cast<Members&>(obj.get_ref<nlohmann::ordered_json::object_t&>()).emplace_back(key, std::move(value));
}
}  // namespace

nlohmann::ordered_json inspectSkeletonFile(const std::string& path) {
    nlohmann::ordered_json out = {{"kind", "skeleton"}};
    std::string why;
    const auto data = loadSkeletonFile(path, 1, &why);
    if (!data) {
        out["error"] = why;
        return out;
    }
    out["version"] = data->version;
    auto names = [](const auto& items) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& i : items) list.push_back(i.name);
        return list;
    };
    out["bones"] = names(data->bones);
    out["slots"] = names(data->slots);
    out["skins"] = names(data->skins);
    nlohmann::ordered_json anims = nlohmann::ordered_json::object();
    std::unordered_set<std::string_view> seen;
    for (const SkeletonAnimation& a : data->animations)
        if (seen.insert(a.name).second) appendNew(anims, a.name, tidy(a.duration));
    out["animations"] = std::move(anims);
    return out;
}

nlohmann::ordered_json inspectAtlasFile(const std::string& path) {
    nlohmann::ordered_json out = {{"kind", "atlas"}};
    std::string why;
    const auto atlas = loadAtlasFile(path, &why);
    if (!atlas) {
        out["error"] = why;
        return out;
    }
    nlohmann::ordered_json pages = nlohmann::ordered_json::array();
    for (const AtlasPage& p : atlas->pages) pages.push_back(p.name);
    // The first region of a name is the one the engine uses.
    nlohmann::ordered_json regions = nlohmann::ordered_json::object();
    std::unordered_set<std::string_view> seen;
    for (const AtlasRegion& r : atlas->regions)
        if (seen.insert(r.name).second)
            appendNew(regions, r.name, {r.x, r.y, r.width, r.height, r.rotated()});
    out["pages"] = std::move(pages);
    out["regions"] = std::move(regions);
    return out;
}

}  // namespace engine
