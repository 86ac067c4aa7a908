// A character as an artist rigs it: weighted meshes (about 300 triangles) with two IK arms,
// against the same figure made of regions, posed and drawn each frame at 1x and 2x device
// pixels on one core; and reading a 200 KB export.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/fx/skeleton/skeleton_node.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Parts: name, bone, parent, place on the parent, size, grid (cells across, along).
struct Part {
    const char* name;
    const char* parent;
    float x, y, rotation, length, width;
    // cols divides the length, along the bone, and rows divides the width; a part has cols * rows
    // * 2 triangles.
    int cols, rows;
};
// A parent stands before its children, since character() writes the bones in this order after
// "root". The grids give 120 triangles for the torso, 48 for the head and 16 for each of the eight
// limb parts, 296 in all.
constexpr Part kParts[] = {
    {"torso", "root", 0, 0, 90, 60, 40, 10, 6},
    {"head", "torso", 60, 0, 0, 30, 30, 6, 4},
    {"upperL", "torso", 55, 18, 150, 30, 12, 4, 2},
    {"lowerL", "upperL", 30, 0, 20, 30, 10, 4, 2},
    {"upperR", "torso", 55, -18, -150, 30, 12, 4, 2},
    {"lowerR", "upperR", 30, 0, -20, 30, 10, 4, 2},
    {"thighL", "root", -10, 0, -100, 35, 14, 4, 2},
    {"shinL", "thighL", 35, 0, 10, 35, 12, 4, 2},
    {"thighR", "root", 10, 0, -80, 35, 14, 4, 2},
    {"shinR", "thighR", 35, 0, -10, 35, 12, 4, 2},
};

// A grid mesh along a bone (x from 0 to length, y across), every vertex on that bone.
Json gridMesh(const Part& p) {
    // The vertices are plain x, y pairs, as many numbers as the uvs hold, with no bone indices or
    // weights among them.
    Json uvs = Json::array(), vertices = Json::array(), triangles = Json::array();
    for (int j = 0; j <= p.rows; ++j)
        for (int i = 0; i <= p.cols; ++i) {
            const float u = float(i) / p.cols, v = float(j) / p.rows;
            uvs.push_back(u);
            uvs.push_back(v);
            vertices.push_back(u * p.length);
            // v runs down the picture while y runs up, hence the flip: on the torso, 40 wide, v =
            // 0 lands at y = 20 and v = 1 at y = -20.
            vertices.push_back((0.5f - v) * p.width);
        }
    for (int j = 0; j < p.rows; ++j)
        for (int i = 0; i < p.cols; ++i) {
            // A row holds cols + 1 vertices, so that is the step to the next row. The torso's
            // first cell has corners 0, 1, 11 and 12 and gives triangles 0 1 12 and 0 12 11.
            const int a = j * (p.cols + 1) + i, b = a + 1, c = a + p.cols + 1, d = c + 1;
            for (const int k : {a, b, d, a, d, c}) triangles.push_back(k);
        }
    // The hull is the number of vertices on the grid's border: 32 of the torso's 77.
    return {{"type", "mesh"}, {"path", p.name}, {"uvs", uvs}, {"vertices", vertices}, {"triangles", triangles},
            {"hull", 2 * (p.cols + p.rows)}, {"width", p.length}, {"height", p.width}};
}

// Bones, IK and animations come out the same for both figures and only the attachments differ, so
// a difference in frame cost comes from meshes against regions. A part's name serves as its bone,
// slot, attachment and atlas region alike, and must match in all of them.
std::string character(bool meshes, int animations) {
    Json bones = Json::array({{{"name", "root"}}}), slots = Json::array(), atts = Json::object();
    for (const Part& p : kParts) {
        bones.push_back({{"name", p.name}, {"parent", p.parent}, {"x", p.x}, {"y", p.y}, {"rotation", p.rotation},
                         {"length", p.length}});
        slots.push_back({{"name", p.name}, {"bone", p.name}, {"attachment", p.name}});
        // A region is placed by its centre, so half the length along the bone makes it cover the
        // same 0 to length as the mesh.
        atts[p.name][p.name] = meshes ? gridMesh(p)
                                      : Json{{"x", p.length / 2}, {"width", p.length}, {"height", p.width}};
    }
    // The IK targets hang on the root rather than on the arms, so moving one does not depend on
    // the pose of the arm that reaches for it.
    bones.push_back({{"name", "handL"}, {"parent", "root"}, {"x", -50}, {"y", 60}});
    bones.push_back({{"name", "handR"}, {"parent", "root"}, {"x", 50}, {"y", 60}});
    Json anims = Json::object();
    for (int a = 0; a < animations; ++a) {
        Json rotate = Json::array();
        // The values alternate around a % 7 and end as they began, so the 2 s loop closes. Head
        // and torso share these keys.
        for (int k = 0; k <= 8; ++k)
            rotate.push_back({{"time", k * 0.25}, {"value", (k % 2 ? 12 : -12) + a % 7}, {"curve", {0.1, 5, 0.2, -5}}});
        anims["move" + std::to_string(a)] = {{"bones", {{"head", {{"rotate", rotate}}}, {"torso", {{"rotate", rotate}}}}}};
    }
    // The two arms bend opposite ways, armR through bendPositive, to mirror each other.
    const Json j = {{"skeleton", {{"spine", "4.2.11"}}},
                    {"bones", bones},
                    {"slots", slots},
                    {"ik", Json::array({{{"name", "armL"}, {"bones", {"upperL", "lowerL"}}, {"target", "handL"}},
                                        {{"name", "armR"}, {"bones", {"upperR", "lowerR"}}, {"target", "handR"},
                                         {"bendPositive", false}}})},
                    {"skins", Json::array({{{"name", "default"}, {"attachments", atts}}})},
                    {"animations", anims}};
    return j.dump();
}

// One page holding a soft-edged picture per part.
struct Files {
    // The process id keeps benchmark processes running at the same time out of each other's
    // folder, which the destructor deletes.
    fs::path dir = fs::temp_directory_path() / ("cakeparty_bench_mesh_" + std::to_string(::getpid()));
    Files() {
        fs::create_directories(dir);
        std::string atlas = "\nchar.png\nsize: 256,256\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
        cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 256);
        cairo_t* cr = cairo_create(page);
        int x = 0, y = 0, rowH = 0, n = 0;
        for (const Part& p : kParts) {
            const int w = int(p.length), h = int(p.width);
            // Parts fill rows from left to right. The first six leave x at 222, and thighL, 35
            // wide, would end at 257, so it starts a new row at y = 42, below the torso's 40 and a
            // gap of 2.
            if (x + w > 256) x = 0, y += rowH + 2, rowH = 0;
            cairo_set_source_rgba(cr, 0.3 + 0.07 * n, 0.5, 0.9 - 0.08 * n, 1);
            // One pixel on each side stays transparent, which gives the soft edge when the page is
            // sampled with linear filtering.
            cairo_rectangle(cr, x + 1, y + 1, w - 2, h - 2);
            cairo_fill(cr);
            atlas += std::string(p.name) + "\n  rotate: false\n  xy: " + std::to_string(x) + ", " + std::to_string(y) +
                     "\n  size: " + std::to_string(w) + ", " + std::to_string(h) + "\n  orig: " + std::to_string(w) +
                     ", " + std::to_string(h) + "\n  offset: 0, 0\n  index: -1\n";
            x += w + 2, rowH = std::max(rowH, h), ++n;
        }
        cairo_destroy(cr);
        cairo_surface_write_to_png(page, (dir / "char.png").c_str());
        cairo_surface_destroy(page);
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete on disk before a node loads them.
        std::ofstream(dir / "char.atlas") << atlas;
        std::ofstream(dir / "mesh.json") << character(true, 1);
        std::ofstream(dir / "regions.json") << character(false, 1);
    }
    ~Files() { fs::remove_all(dir); }
};

// Loading happens before the timed loop, which covers only moving the targets, updating and
// drawing.
void frames(benchmark::State& st, bool meshes) {
    const float scale = float(st.range(0));
    Files files;
    auto node = engine::SkeletonNode::createWithFile((files.dir / (meshes ? "mesh.json" : "regions.json")).string(),
                                                     (files.dir / "char.atlas").string());
    if (node->isEmpty()) return st.SkipWithError("character did not load");
    node->setPosition(128, 100);
    node->setAnimation(0, "move0", true);
    // The picture stays 256 points square; scale 2 makes it 512 x 512 pixels.
    engine::Renderer r(256, 256, scale);
    float t = 0;
    for (auto _ : st) {
        // Drives the hands alone, in step with the animation: handL's x swings between -60 and
        // -40, and handR's y between 50 and 70.
        t += 1.f / 60;
        // The hands wander, so both arms bend anew every frame.
        node->findBone("handL")->x = -50 + 10 * std::sin(t * 3);
        node->findBone("handR")->y = 60 + 10 * std::cos(t * 2);
        node->update(1.f / 60);
        r.clear({255, 255, 255, 255});
        node->visit(r, engine::AffineTransform::identity());
        r.flush();
    }
    // The cache outlives this run, and the next one writes its page to the same path, so the
    // textures are dropped here to have it load its own.
    engine::TextureCache::getInstance().removeAllTextures();
}

void BM_MeshCharacterFrame(benchmark::State& st) { frames(st, true); }
void BM_RegionCharacterFrame(benchmark::State& st) { frames(st, false); }
BENCHMARK(BM_MeshCharacterFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionCharacterFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A 200 KB export: the mesh character and enough animations to reach that size.
void BM_Load200KBExport(benchmark::State& st) {
    // Grows by ten animations at a time, before timing starts, until the text reaches 204800
    // bytes; the counter below reports the size it ended at.
    int animations = 1;
    std::string text = character(true, animations);
    while (text.size() < 200 * 1024) text = character(true, animations += 10);
    for (auto _ : st) benchmark::DoNotOptimize(engine::parseSkeletonJson(text));
    st.counters["kB"] = double(text.size()) / 1024;
}
BENCHMARK(BM_Load200KBExport)->Unit(benchmark::kMillisecond);

}  // namespace
