/*
 * Draws a child figure and produces its Spine files: one atlas picture, the text atlas that
 * locates the pictures on it, and the skeleton JSON. makeSkeleton runs the packer first, because
 * both the drawing and the atlas text read the positions it fills in, then builds the JSON from
 * the bone, slot and animation tables. Region names tie the parts together: the same string picks
 * a drawing branch, labels an atlas entry and names an attachment that animation keys can switch
 * to. The figure's name changes colours and some shapes, while bones and movements are shared
 * until scaleFigure resizes the finished JSON. writeSkeleton takes name and height from a manifest
 * entry and stores the three files side by side.
 */
#include "tools/assetgen/skeletons.h"

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "tools/assetgen/audio_output.h"
#include "tools/assetgen/generators.h"

namespace assetgen {
namespace {

using nlohmann::json;
constexpr double kPi = 3.14159265358979323846;

// Components run from 0 to 1, as cairo expects.
struct Rgb {
    double r, g, b;
};

// What tells the figures apart.
struct Look {
    // Switches shapes as well as colours: back hair, body, shoes and the "bow" region each have a
    // separate variant for it.
    bool boy = false;
    // lookFor fills these by position, so changing the order here silently swaps colours there.
    Rgb hair, dress, skin, legs, accent;
};

// Matches the stem exactly, case included; an unknown name is no error but gets the last look. The
// girls' legs repeat the skin colour, while the boy's have a colour of their own.
Look lookFor(const std::string& stem) {
    const Rgb skinLight{1.0, 0.86, 0.74}, skinTan{0.93, 0.74, 0.58}, skinDark{0.72, 0.52, 0.38};
    if (stem == "MS_boy") return {true, {0.45, 0.28, 0.12}, {0.25, 0.55, 0.95}, skinLight, {0.2, 0.25, 0.5}, {0.95, 0.2, 0.2}};
    if (stem == "MS_Girl1") return {false, {0.3, 0.18, 0.08}, {0.65, 0.4, 0.9}, skinTan, skinTan, {1.0, 0.85, 0.2}};
    if (stem == "MS_Girl2") return {false, {0.98, 0.8, 0.35}, {0.95, 0.3, 0.35}, skinLight, skinLight, {0.3, 0.7, 1.0}};
    if (stem == "Girl2") return {false, {0.98, 0.82, 0.4}, {0.45, 0.75, 1.0}, skinLight, skinLight, {1.0, 0.45, 0.7}};
    if (stem == "Girl3") return {false, {0.1, 0.08, 0.08}, {1.0, 0.85, 0.25}, skinDark, skinDark, {0.9, 0.3, 0.6}};
    if (stem == "Girl4") return {false, {0.85, 0.35, 0.12}, {0.4, 0.8, 0.45}, skinLight, skinLight, {1.0, 0.9, 0.3}};
    return {false, {0.5, 0.3, 0.15}, {1.0, 0.5, 0.75}, skinLight, skinLight, {0.5, 0.35, 0.95}};  // Girl1 and any other
}

// A picture on the atlas page.
struct Region {
    // Points at a string literal, so copying a Region is cheap and the pointer stays valid for the
    // whole run.
    const char* name;
    // Size in page pixels, which equals skeleton units at the default height.
    int w, h;
    int x = 0, y = 0;  // top-left on the page, filled in by the packer
};

// A slot with its bone, its attachment region and where the attachment sits on the bone.
struct SlotDef {
    const char* slot;
    const char* bone;
    const char* region;
    // Centre of the picture relative to the bone, y up. The leg picture is 176 high and centred at
    // -85, so it reaches from 3 above the joint to 173 below it.
    double x, y;
};

// Draw order, back to front.
constexpr SlotDef kSlots[] = {
    {"hairBack", "head", "hair_back", 0, 60},
    {"legL", "legL", "leg", 0, -85},
    {"legR", "legR", "leg", 0, -85},
    {"body", "torso", "body", 0, 60},
    {"6 (2)", "torso", "badge", 0, 90},
    {"armL", "armL", "arm", 0, -55},
    {"armR", "armR", "arm", 0, -55},
    {"head", "head", "head", 0, 70},
    {"eyeL", "head", "eye", -28, 78},
    {"eyeR", "head", "eye", 28, 78},
    {"mouth", "head", "mouth", 0, 40},
    {"fringe", "head", "fringe", 0, 122},
    {"6", "head", "bow", 48, 138},
};

// One joint of the figure; a null parent marks the root.
struct BoneDef {
    const char* name;
    const char* parent;
    // Offset from the parent bone, not from the origin. The head sits at 140 on a torso at 0 on a
    // hip at 170, so its joint is 310 above the ground.
    double x, y, length;
};

// Parents stand before their children, an order that Spine's loader relies on when it looks up a
// parent by name. Keep it when adding bones.
constexpr BoneDef kBones[] = {
    {"root", nullptr, 0, 0, 0},      {"hip", "root", 0, 170, 20},    {"torso", "hip", 0, 0, 140},
    {"head", "torso", 0, 140, 150},  {"armL", "torso", -50, 122, 110}, {"armR", "torso", 50, 122, 110},
    {"legL", "hip", -22, 0, 170},    {"legR", "hip", 22, 0, 170},
};

// The order matters to the packer, which never sorts: the tall pictures come first and the small
// face parts fill up the second shelf. A new picture also needs a branch in drawRegion and an
// attachment in skeletonJson.
std::vector<Region> regions() {
    return {{"hair_back", 184, 196}, {"head", 150, 150}, {"body", 134, 170}, {"fringe", 154, 70},
            {"leg", 38, 176},        {"arm", 30, 124},   {"bow", 64, 42},    {"badge", 40, 40},
            {"eye", 18, 24},         {"eye_closed", 24, 12}, {"mouth", 36, 20}, {"mouth_open", 30, 26},
            {"mouth_sad", 36, 16}};
}

// Shelf packing, 2 px apart; false if the page is too small.
bool pack(std::vector<Region>& rs) {
    // x and y are the next free corner; shelf is the height of the tallest picture in the current
    // row.
    int x = 2, y = 2, shelf = 0;
    for (Region& r : rs) {
        // Starts a new row when the picture and its gap would cross the right edge. After
        // hair_back, head and body x is 476, and 476 + 154 + 2 exceeds 512, so fringe moves to x =
        // 2, y = 2 + 196 + 2 = 200.
        if (x + r.w + 2 > kSkeletonPageSize) x = 2, y += shelf + 2, shelf = 0;
        // Regions placed before this point keep their positions, so on false the list is half
        // filled and must not be used.
        if (y + r.h + 2 > kSkeletonPageSize) return false;
        r.x = x, r.y = y;
        x += r.w + 2;
        shelf = std::max(shelf, r.h);
    }
    return true;
}

// Sets the source colour for the next fill or stroke; it paints nothing itself.
void rgb(cairo_t* cr, Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// Adds a closed outline to the path, going clockwise from the top right corner; cairo joins the
// four arcs with the straight sides. The radius should be at most half the shorter side, or the
// corners overlap.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without a fresh sub-path the first arc would be joined by a line to whatever point the path
    // ended on.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Paints the current path and leaves it empty for the next shape. The stroke is centred on the
// path, so 1.5 px fall outside it, which is why shapes are inset from their box.
void fillOutlined(cairo_t* cr, Rgb fill) {
    rgb(cr, fill);
    // Preserve keeps the path alive for the stroke below; a plain cairo_fill would clear it and no
    // outline would appear.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.25, 0.15, 0.1, 0.8);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// Draws one region in its own box (w × h, origin top-left, y down; the picture's top is up).
void drawRegion(cairo_t* cr, const Region& r, const Look& k) {
    // Taken as doubles so that w / 2 and similar terms are not cut to whole numbers.
    const double w = r.w, h = r.h;
    const std::string n = r.name;
    if (n == "hair_back") {
        if (k.boy) {
            cairo_arc(cr, w / 2, h * 0.42, w * 0.44, 0, 2 * kPi);
        } else {
            // Angles from pi to 2 pi trace the upper half circle, since y points down; the lines
            // below then carry the hair to the bottom corners.
            cairo_arc(cr, w / 2, h * 0.4, w * 0.47, kPi, 2 * kPi);
            cairo_line_to(cr, w - 4, h - 6);
            cairo_curve_to(cr, w * 0.7, h - 2, w * 0.3, h - 2, 4, h - 6);
            cairo_close_path(cr);
        }
        fillOutlined(cr, k.hair);
    } else if (n == "head") {
        cairo_arc(cr, w / 2, h / 2, w / 2 - 3, 0, 2 * kPi);
        fillOutlined(cr, k.skin);
        cairo_set_source_rgba(cr, 1, 0.45, 0.5, 0.45);  // cheeks
        // Both circles go into one path, so cairo links them with a line. They share the same
        // height, so that line encloses no area and does not show in the fill.
        cairo_arc(cr, w * 0.22, h * 0.62, 12, 0, 2 * kPi);
        cairo_arc(cr, w * 0.78, h * 0.62, 12, 0, 2 * kPi);
        cairo_fill(cr);
    } else if (n == "fringe") {
        cairo_move_to(cr, 4, h - 4);
        cairo_curve_to(cr, 8, 0, w - 8, 0, w - 4, h - 4);
        cairo_curve_to(cr, w * 0.75, h * 0.45, w * 0.45, h * 0.55, w * 0.3, h * 0.4);
        cairo_curve_to(cr, w * 0.25, h * 0.6, w * 0.12, h * 0.7, 4, h - 4);
        cairo_close_path(cr);
        fillOutlined(cr, k.hair);
    } else if (n == "body") {
        if (k.boy) {
            roundRect(cr, 14, 4, w - 28, h - 8, 18);
            fillOutlined(cr, k.dress);
            rgb(cr, {1, 1, 1}, 0.8);
            // The comma puts the fill inside the loop, so each button is painted alone, at y = 40,
            // 75 and 110, and no line joins them.
            for (int i = 0; i < 3; ++i) cairo_arc(cr, w / 2, 40 + i * 35, 5, 0, 2 * kPi), cairo_fill(cr);
        } else {
            cairo_move_to(cr, w * 0.3, 4);
            cairo_line_to(cr, w * 0.7, 4);
            cairo_line_to(cr, w - 4, h - 6);
            cairo_curve_to(cr, w * 0.66, h + 2, w * 0.33, h + 2, 4, h - 6);
            cairo_close_path(cr);
            fillOutlined(cr, k.dress);
            rgb(cr, {1, 1, 1}, 0.7);  // polka dots
            // Steps right with each dot and cycles through three heights: dot 0 is at 0.30 w, 0.45
            // h, dot 1 at 0.42 w, 0.52 h, and dot 3 is back at 0.45 h.
            for (int i = 0; i < 6; ++i) cairo_arc(cr, w * (0.3 + 0.08 * i + (i % 2) * 0.04), h * (0.45 + 0.07 * (i % 3)), 5, 0, 2 * kPi), cairo_fill(cr);
        }
    } else if (n == "arm") {
        roundRect(cr, 3, 3, w - 6, h * 0.5, 10);
        fillOutlined(cr, k.dress);
        // Sleeve, forearm and hand overlap on purpose, and later shapes cover the edges of earlier
        // ones, so the paint order decides what is seen at the joins.
        roundRect(cr, 5, h * 0.45, w - 10, h * 0.42, 8);
        fillOutlined(cr, k.skin);
        cairo_arc(cr, w / 2, h - 14, 11, 0, 2 * kPi);
        fillOutlined(cr, k.skin);
    } else if (n == "leg") {
        roundRect(cr, 4, 2, w - 8, h - 28, 10);
        fillOutlined(cr, k.legs);
        // The shoe starts at h - 30, 4 px above the end of the leg, and hides its rounded tip.
        roundRect(cr, 1, h - 30, w - 2, 27, 12);
        fillOutlined(cr, k.boy ? Rgb{0.3, 0.2, 0.15} : Rgb{0.9, 0.2, 0.35});
    } else if (n == "bow") {
        if (k.boy) {  // a cap's brim-and-button stands in for the bow
            cairo_arc(cr, w / 2, h * 0.75, w * 0.4, kPi, 2 * kPi);
            cairo_close_path(cr);
            fillOutlined(cr, k.accent);
        } else {
            // Two triangles meeting in the middle, filled as one path; the knot is painted
            // afterwards to cover the point where they touch.
            cairo_move_to(cr, w / 2, h / 2);
            cairo_line_to(cr, 3, 3);
            cairo_line_to(cr, 3, h - 3);
            cairo_close_path(cr);
            cairo_move_to(cr, w / 2, h / 2);
            cairo_line_to(cr, w - 3, 3);
            cairo_line_to(cr, w - 3, h - 3);
            cairo_close_path(cr);
            fillOutlined(cr, k.accent);
            cairo_arc(cr, w / 2, h / 2, 7, 0, 2 * kPi);
            fillOutlined(cr, k.accent);
        }
    } else if (n == "badge") {
        // A five-pointed star: ten corners 36 degrees apart, alternating between radius 18 and 8
        // and starting straight up. The first line_to acts as a move because the path is empty
        // here.
        for (int i = 0; i < 10; ++i) {
            const double rr = i % 2 ? 8 : 18, a = -kPi / 2 + i * kPi / 5;
            cairo_line_to(cr, w / 2 + rr * std::cos(a), h / 2 + rr * std::sin(a));
        }
        cairo_close_path(cr);
        fillOutlined(cr, k.accent);
    } else if (n == "eye") {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        cairo_scale(cr, w / 2 - 1, h / 2 - 1);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        // Restoring drops the scaling but keeps the path, which is not part of cairo's saved
        // state, so the ellipse stays ready for the fill.
        cairo_restore(cr);
        rgb(cr, {0.15, 0.1, 0.1});
        cairo_fill(cr);
        rgb(cr, {1, 1, 1});
        cairo_arc(cr, w * 0.62, h * 0.32, 3, 0, 2 * kPi);
        cairo_fill(cr);
    } else if (n == "eye_closed" || n == "mouth" || n == "mouth_sad") {
        const bool down = n == "mouth_sad";
        // A sad mouth starts near the bottom with its control points at the top, which gives an
        // arch; the other two start near the top and sag. The 3 px inset leaves room for the round
        // line ends.
        cairo_move_to(cr, 3, down ? h - 3 : 3);
        cairo_curve_to(cr, w * 0.3, down ? 0 : h, w * 0.7, down ? 0 : h, w - 3, down ? h - 3 : 3);
        cairo_set_source_rgba(cr, 0.35, 0.1, 0.1, 1);
        cairo_set_line_width(cr, 3.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    } else if (n == "mouth_open") {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        cairo_scale(cr, w / 2 - 2, h / 2 - 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        // Restore comes before the outline is stroked, otherwise the pen would be stretched along
        // with the circle and give a thick, uneven edge.
        cairo_restore(cr);
        fillOutlined(cr, {0.75, 0.2, 0.25});
    }
}

// Paints the packed regions onto a transparent page and returns the PNG bytes, or an empty string
// on failure. Positions must already be filled in by pack.
std::string drawPage(const std::vector<Region>& rs, const Look& k) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSkeletonPageSize, kSkeletonPageSize);
    cairo_t* cr = cairo_create(s);
    for (const Region& r : rs) {
        cairo_save(cr);
        // The clip is set in page coordinates before the origin moves, so nothing a region draws
        // can spill onto its neighbours, 2 px away. The restore lifts both clip and shift for the
        // next one.
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_clip(cr);
        cairo_translate(cr, r.x, r.y);
        drawRegion(cr, r, k);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    std::string png;
    // cairo delivers the PNG in chunks; the callback gets &png as its closure pointer and appends
    // them in order.
    const cairo_status_t st = cairo_surface_write_to_png_stream(
        s,
        [](void* c, const unsigned char* d, unsigned int n) {
            static_cast<std::string*>(c)->append(reinterpret_cast<const char*>(d), n);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(s);
    return st == CAIRO_STATUS_SUCCESS ? png : std::string();
}

// Writes the libGDX-style text atlas, whose lines are expected in this order. The page name must
// equal the name the PNG is stored under. Pictures are neither trimmed nor rotated, so size and
// orig agree and the offset is zero.
std::string atlasText(const std::string& page, const std::vector<Region>& rs) {
    std::string a = "\n" + page + "\nsize: " + std::to_string(kSkeletonPageSize) + "," +
                    std::to_string(kSkeletonPageSize) + "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (const Region& r : rs) {
        const std::string w = std::to_string(r.w), h = std::to_string(r.h);
        a += std::string(r.name) + "\n  rotate: false\n  xy: " + std::to_string(r.x) + ", " + std::to_string(r.y) +
             "\n  size: " + w + ", " + h + "\n  orig: " + w + ", " + h + "\n  offset: 0, 0\n  index: -1\n";
    }
    return a;
}

// ---- animations ----

// Keys at time 0 leave "time" out, as the editor writes them.
json key(double t, json fields = json::object()) {
    if (t != 0) fields["time"] = t;
    return fields;
}

// A time in seconds with a pair of values: offsets for translate, factors for scale, where 1 means
// unchanged.
struct K3 {
    double t, x, y;
};

// Collects the timelines of one animation. The methods return the object itself so that calls can
// be chained. Keys must be given in rising time order, since nothing here sorts them.
struct Anim {
    json bones = json::object(), slots = json::object();

    // Angles are degrees relative to the bone's rest pose, counter-clockwise when positive. A
    // second call for the same bone replaces the first timeline, as with the other setters apart
    // from blink.
    Anim& rotate(const char* bone, std::initializer_list<std::pair<double, double>> keys) {
        json& tl = bones[bone]["rotate"] = json::array();
        for (auto [t, a] : keys) tl.push_back(key(t, {{"angle", a}}));
        return *this;
    }
    // Values are added to the bone's rest position rather than replacing it, so 0, 0 means at
    // rest.
    Anim& translate(const char* bone, std::initializer_list<K3> keys) {
        json& tl = bones[bone]["translate"] = json::array();
        for (auto [t, x, y] : keys) tl.push_back(key(t, {{"x", x}, {"y", y}}));
        return *this;
    }
    Anim& scale(const char* bone, std::initializer_list<K3> keys) {
        json& tl = bones[bone]["scale"] = json::array();
        for (auto [t, x, y] : keys) tl.push_back(key(t, {{"x", x}, {"y", y}}));
        return *this;
    }
    // The names must be attachments that skeletonJson registers for this very slot. The change is
    // a switch at the key's time, with no blending.
    Anim& attach(const char* slot, std::initializer_list<std::pair<double, const char*>> keys) {
        json& tl = slots[slot]["attachment"] = json::array();
        for (auto [t, n] : keys) tl.push_back(key(t, {{"name", n}}));
        return *this;
    }
    // Colours are hex strings in the order red, green, blue, alpha.
    Anim& colour(const char* slot, std::initializer_list<std::pair<double, const char*>> keys) {
        json& tl = slots[slot]["color"] = json::array();
        for (auto [t, c] : keys) tl.push_back(key(t, {{"color", c}}));
        return *this;
    }
    // Closes both eyes for 0.15 s. It appends to an existing eye timeline, so the time must lie
    // after the last key there; blink(0.9) on a fresh animation gives keys at 0, 0.9 and 1.05.
    Anim& blink(double at) {
        for (const char* eye : {"eyeL", "eyeR"}) {
            json& tl = slots[eye]["attachment"];
            // A slot not yet touched yields null here, so the timeline is started with an open eye
            // at time 0.
            if (!tl.is_array()) tl = json::array({key(0, {{"name", "eye"}})});
            tl.push_back(key(at, {{"name", "eye_closed"}}));
            tl.push_back(key(at + 0.15, {{"name", "eye"}}));
        }
        return *this;
    }
    // Leaves out a group that has no timelines, so an animation that moves only bones carries no
    // empty "slots".
    json toJson() const {
        json j = json::object();
        if (!bones.empty()) j["bones"] = bones;
        if (!slots.empty()) j["slots"] = slots;
        return j;
    }
};

// First and last keys hold the same pose, so the animation can loop without a jump.
Anim idle() {
    Anim a;
    a.rotate("torso", {{0, 0}, {1, 2}, {2, 0}})
        .rotate("head", {{0, 0}, {1, -4}, {2, 0}})
        .rotate("armL", {{0, 0}, {1, 5}, {2, 0}})
        .rotate("armR", {{0, 0}, {1, -5}, {2, 0}})
        .translate("hip", {{0, 0, 0}, {1, 0, -4}, {2, 0, 0}});
    return a;
}

// Builds the keys in a loop because their number depends on the claps, which the initializer-list
// setters cannot take. A negative blinkAt means no blink.
Anim clap(int claps, double blinkAt = -1) {
    Anim a;
    const double cycle = 0.8;
    std::vector<std::pair<double, double>> l, r;
    for (int i = 0; i < claps; ++i) {
        const double t = i * cycle;
        // Four keys per 0.8 s cycle, mirrored for the right arm. With two claps they fall at 0,
        // 0.2, 0.4, 0.6, 0.8, 1.0, 1.2 and 1.4.
        for (auto [dt, ang] : {std::pair{0.0, 0.0}, {0.2, 118.0}, {0.4, 92.0}, {0.6, 118.0}}) {
            l.push_back({t + dt, ang});
            r.push_back({t + dt, -ang});
        }
    }
    // The start of the next cycle brings the arms down after the previous one; the last cycle has
    // no successor and needs this closing key, at 1.6 for two claps.
    l.push_back({claps * cycle, 0});
    r.push_back({claps * cycle, 0});
    json& tl = a.bones["armL"]["rotate"] = json::array();
    for (auto [t, v] : l) tl.push_back(key(t, {{"angle", v}}));
    json& tr = a.bones["armR"]["rotate"] = json::array();
    for (auto [t, v] : r) tr.push_back(key(t, {{"angle", v}}));
    a.attach("mouth", {{0, "mouth_open"}, {claps * cycle, "mouth"}});
    if (blinkAt >= 0) a.blink(blinkAt);
    return a;
}

Anim laugh(double len) {
    Anim a;
    std::vector<std::pair<double, double>> head, eyes;
    // Both references stay valid while further bones are added, because the JSON object is a
    // std::map, which does not move its entries.
    json& hr = a.bones["head"]["rotate"] = json::array();
    json& tt = a.bones["torso"]["translate"] = json::array();
    int i = 0;
    // Sums of 0.2 can end a hair below len, so the small margin keeps out a near duplicate of the
    // closing key. For 1.6 the loop gives eight keys, 0 to 1.4, with the head at 0, 7, -5, 7 and
    // so on.
    for (double t = 0; t < len - 1e-9; t += 0.2, ++i) {
        hr.push_back(key(t, {{"angle", i == 0 ? 0.0 : (i % 2 ? 7.0 : -5.0)}}));
        tt.push_back(key(t, {{"x", 0}, {"y", i % 2 ? 6.0 : 0.0}}));
    }
    hr.push_back(key(len, {{"angle", 0}}));
    tt.push_back(key(len, {{"x", 0}, {"y", 0}}));
    a.attach("mouth", {{0, "mouth_open"}, {len, "mouth"}})
        .attach("eyeL", {{0, "eye_closed"}, {len, "eye"}})
        .attach("eyeR", {{0, "eye_closed"}, {len, "eye"}});
    return a;
}

// Alternates open and closed mouth every 0.16 s and always ends closed at len; for 1.6 that is ten
// keys and the closing one. The head sway is placed at quarters of len, so it stretches with the
// length.
Anim lipsync(double len) {
    Anim a;
    json& m = a.slots["mouth"]["attachment"] = json::array();
    int i = 0;
    for (double t = 0; t < len - 1e-9; t += 0.16, ++i) m.push_back(key(t, {{"name", i % 2 ? "mouth" : "mouth_open"}}));
    m.push_back(key(len, {{"name", "mouth"}}));
    a.rotate("head", {{0, 0}, {len * 0.25, 3}, {len * 0.5, -2}, {len * 0.75, 3}, {len, 0}});
    return a;
}

// Two hops of 18 units, peaking at 0.3 and 0.9, under raised, waving arms; pose and mouth are back
// at rest by 1.5.
Anim happy(double blinkAt = -1) {
    Anim a;
    a.rotate("armL", {{0, 0}, {0.3, -135}, {0.55, -115}, {0.8, -135}, {1.1, -115}, {1.5, 0}})
        .rotate("armR", {{0, 0}, {0.3, 135}, {0.55, 115}, {0.8, 135}, {1.1, 115}, {1.5, 0}})
        .translate("root", {{0, 0, 0}, {0.3, 0, 18}, {0.6, 0, 0}, {0.9, 0, 18}, {1.2, 0, 0}, {1.5, 0, 0}})
        .rotate("head", {{0, 0}, {0.4, 5}, {0.8, -5}, {1.5, 0}})
        .attach("mouth", {{0, "mouth_open"}, {1.5, "mouth"}});
    if (blinkAt >= 0) a.blink(blinkAt);
    return a;
}

// The head tilts and sinks while the torso shrinks to 0.96 of its height; because the head hangs
// on the torso, it is lowered by that as well.
Anim sad(double blinkAt = -1) {
    Anim a;
    a.rotate("head", {{0, 0}, {0.5, -8}, {1.2, -10}, {2, 0}})
        .translate("head", {{0, 0, 0}, {0.5, 0, -8}, {1.5, 0, -8}, {2, 0, 0}})
        .rotate("armL", {{0, 0}, {0.5, -6}, {1.5, -6}, {2, 0}})
        .rotate("armR", {{0, 0}, {0.5, 6}, {1.5, 6}, {2, 0}})
        .scale("torso", {{0, 1, 1}, {0.5, 1, 0.96}, {1.5, 1, 0.96}, {2, 1, 1}})
        .attach("mouth", {{0, "mouth_sad"}, {2, "mouth"}});
    if (blinkAt >= 0) a.blink(blinkAt);
    return a;
}

json animations() {
    json all = json::object();
    // Stores the finished JSON under its name. The object sorts by key, so the order of these
    // calls does not affect the output, and a repeated name would overwrite the earlier entry.
    auto put = [&](const char* name, const Anim& a) { all[name] = a.toJson(); };
    put("Idle", idle());
    // Keys are case-sensitive, so this and the next name are two separate entries with the same
    // movement.
    put("Idle_EB", idle().blink(0.9));
    put("Idle_Eb", idle().blink(0.9));
    put("Laughing", laugh(1.6));
    put("Laugh", laugh(1.2));
    put("Lipsing", lipsync(1.6));
    put("Lipasing", lipsync(1.6));
    {
        Anim b;
        b.rotate("torso", {{0, 0}, {0.3, -6}, {1.1, -6}, {1.5, 0}})
            .translate("head", {{0, 0, 0}, {0.3, 4, -6}, {1.1, 4, -6}, {1.5, 0, 0}})
            .scale("head", {{0, 1, 1}, {0.3, 1.06, 1}, {1.1, 1.06, 1}, {1.5, 1, 1}})
            .attach("mouth", {{0, "mouth"}, {0.3, "mouth_open"}, {1.1, "mouth"}})
            .colour("head", {{0, "ffffffff"}, {0.5, "ffd8d8ff"}, {1.1, "ffd8d8ff"}, {1.5, "ffffffff"}});
        put("Blow", b);
    }
    put("Clap", clap(1));
    put("Clap_EB", clap(1, 0.3));
    put("Clapping", clap(2));
    {
        Anim w;
        w.rotate("armL", {{0, 0}, {0.25, -145}, {0.9, -145}, {1.2, 0}})
            .rotate("armR", {{0, 0}, {0.25, 145}, {0.9, 145}, {1.2, 0}})
            .translate("root", {{0, 0, 0}, {0.25, 0, 24}, {0.5, 0, 0}, {1.2, 0, 0}})
            .scale("head", {{0, 1, 1}, {0.25, 1.06, 1.06}, {0.9, 1.06, 1.06}, {1.2, 1, 1}})
            .attach("mouth", {{0, "mouth_open"}, {1.2, "mouth"}});
        put("Wow", w);
    }
    put("Happy", happy());
    put("Happy_EB", happy(0.6));
    {
        Anim j;
        // Crouch at 0.15, top of the jump at 0.5, landing at 0.85 and a small dip at 1.0. The hip
        // scale below uses the same times, so squash and stretch follow the movement; change both
        // together.
        j.translate("root", {{0, 0, 0}, {0.15, 0, -10}, {0.5, 0, 80}, {0.85, 0, 0}, {1.0, 0, -8}, {1.2, 0, 0}})
            .scale("hip", {{0, 1, 1}, {0.15, 1.04, 0.94}, {0.5, 0.98, 1.03}, {0.85, 1, 1}, {1.0, 1.04, 0.95}, {1.2, 1, 1}})
            .rotate("armL", {{0, 0}, {0.3, -150}, {0.85, -150}, {1.2, 0}})
            .rotate("armR", {{0, 0}, {0.3, 150}, {0.85, 150}, {1.2, 0}})
            .rotate("legL", {{0, 0}, {0.5, -12}, {0.85, 0}})
            .rotate("legR", {{0, 0}, {0.5, 12}, {0.85, 0}})
            .attach("mouth", {{0, "mouth_open"}, {1.2, "mouth"}});
        put("Happy_Jump", j);
    }
    {
        Anim l;
        l.rotate("head", {{0, 0}, {0.6, 14}, {1.2, 0}, {1.8, -14}, {2.4, 0}})
            .rotate("torso", {{0, 0}, {0.6, 3}, {1.2, 0}, {1.8, -3}, {2.4, 0}})
            .blink(1.2);
        put("Lookaround_Happy", l);
    }
    {
        Anim r;  // a wave with the right hand
        r.rotate("armR", {{0, 0}, {0.3, 150}, {0.6, 120}, {0.9, 150}, {1.2, 120}, {1.5, 150}, {2.0, 0}})
            .rotate("head", {{0, 0}, {0.5, -5}, {1.5, -5}, {2.0, 0}})
            .attach("mouth", {{0, "mouth"}, {0.3, "mouth_open"}, {1.6, "mouth"}});
        put("Random2", r);
    }
    put("Sad", sad());
    put("Sad_EB", sad(1.0));
    return all;
}

// Assembles the skeleton at the default height. The bounds in the header describe that size and
// are adjusted later if the figure is scaled.
json skeletonJson(const std::string& stem, const std::vector<Region>& rs) {
    json j;
    j["skeleton"] = {{"hash", "cakeparty-" + stem}, {"spine", "3.8.99"}, {"x", -95}, {"y", -2},
                     {"width", 190}, {"height", 470}, {"images", "./images/"}, {"audio", ""}};
    json bones = json::array();
    for (const BoneDef& b : kBones) {
        json o = {{"name", b.name}};
        if (b.parent) o["parent"] = b.parent;
        // Zero values are left out, which readers take as 0; scaleFigure therefore has to cope
        // with absent fields.
        if (b.length) o["length"] = b.length;
        if (b.x) o["x"] = b.x;
        if (b.y) o["y"] = b.y;
        bones.push_back(o);
    }
    j["bones"] = bones;
    std::map<std::string, const Region*> byName;
    // The pointers lead into rs, which must not change while the map is in use.
    for (const Region& r : rs) byName[r.name] = &r;
    json slots = json::array();
    json attachments = json::object();
    for (const SlotDef& s : kSlots) {
        slots.push_back({{"name", s.slot}, {"bone", s.bone}, {"attachment", s.region}});
        auto region = [&](const char* n, double x, double y) {
            // at() throws if a slot names a picture that regions() does not list, so a typing slip
            // in the tables shows at once.
            const Region* r = byName.at(n);
            attachments[s.slot][n] = {{"x", x}, {"y", y}, {"width", r->w}, {"height", r->h}};
        };
        // Registered under the slot, so both legs get an attachment of their own while sharing one
        // picture on the page.
        region(s.region, s.x, s.y);
        const std::string slot = s.slot;
        // The pictures that animations swap in must exist in the slot even though they are not
        // shown at rest. A new eye or mouth picture used by a key has to be added here too.
        if (slot == "eyeL" || slot == "eyeR") region("eye_closed", s.x, s.y);
        if (slot == "mouth") region("mouth_open", s.x, s.y - 2), region("mouth_sad", s.x, s.y);
    }
    j["slots"] = slots;
    json skin = json::object();
    skin["name"] = "default";
    skin["attachments"] = attachments;
    j["skins"] = json::array();
    j["skins"].push_back(skin);
    j["animations"] = animations();
    return j;
}

// Grows the whole figure k times: bones, attachments and the moves of its animations.
void scaleFigure(json& j, double k) {
    // Skips absent fields and reads whole numbers as doubles. Rotation and scale keys are not
    // passed to it, since angles and factors do not depend on size.
    auto times = [k](json& o, const char* key) {
        if (o.contains(key)) o[key] = o[key].get<double>() * k;
    };
    for (const char* key : {"x", "y", "width", "height"}) times(j["skeleton"], key);
    for (json& b : j["bones"])
        for (const char* key : {"x", "y", "length"}) times(b, key);
    for (json& skin : j["skins"])
        for (auto& [slot, atts] : skin["attachments"].items())
            for (auto& [name, a] : atts.items()) {
                // Offsets are multiplied but the factors below are assigned, so this must run once
                // on a fresh skeleton; a second run would shift the parts without enlarging them
                // to match. At height 700 k is about 1.489, and the hip moves from 170 to about
                // 253.
                times(a, "x"), times(a, "y");
                a["scaleX"] = k, a["scaleY"] = k;  // the page keeps its pixels
            }
    for (auto& [name, anim] : j["animations"].items())
        if (anim.contains("bones"))
            for (auto& [bone, tls] : anim["bones"].items())
                if (tls.contains("translate"))
                    for (json& key : tls["translate"]) times(key, "x"), times(key, "y");
}

// Cuts the folder first, so a dot in a folder name is not taken for the extension:
// "a.b/Girl2.json" gives "Girl2". A bare ".json" gives an empty stem, which makeSkeleton rejects.
std::string stemOf(const std::string& name) {
    std::string s = name;
    if (auto slash = s.find_last_of('/'); slash != std::string::npos) s.erase(0, slash + 1);
    if (auto dot = s.rfind('.'); dot != std::string::npos) s.erase(dot);
    return s;
}

}  // namespace

const std::vector<std::string>& skeletonAnimationNames() {
    // Built once, on the first call, from the same table the files use, so the list cannot drift
    // from them. Names come out in sorted order, not in the order they were added.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        const json all = animations();
        for (auto it = all.begin(); it != all.end(); ++it) v.push_back(it.key());
        return v;
    }();
    return names;
}

double figureHeight(const Entry& e) {
    // Looks only at the text before the first colon, so the word "tall" in the description after
    // it has no effect; without a colon the whole look is searched.
    const std::string head = e.look.substr(0, e.look.find(':'));
    const size_t at = head.find(" tall ");
    if (at == std::string::npos) return kFigureHeight;
    // 6 is the length of " tall ". atof gives 0 for text that is no number, which the range check
    // below turns into the default.
    const double h = std::atof(head.c_str() + at + 6);
    return h >= 100 && h <= 4000 ? h : kFigureHeight;
}

SkeletonFiles makeSkeleton(const std::string& name, double height) {
    SkeletonFiles f;
    const std::string stem = stemOf(name);
    std::vector<Region> rs = regions();
    // Has to come before drawing and atlas text, which both use the packed positions. Early
    // returns leave ok false, its initial value.
    if (stem.empty() || !pack(rs)) return f;
    f.png = drawPage(rs, lookFor(stem));
    if (f.png.empty()) return f;
    f.atlas = atlasText(stem + ".png", rs);
    json j = skeletonJson(stem, rs);
    // At the default height the JSON stays as built, without scale fields on the attachments.
    if (height != kFigureHeight) scaleFigure(j, height / kFigureHeight);
    f.json = j.dump(1, '\t');
    f.ok = true;
    return f;
}

bool writeSkeleton(const Entry& e, const std::string& outDir, std::string* err) {
    const SkeletonFiles f = makeSkeleton(e.name, figureHeight(e));
    if (!f.ok) return fail(err, e.name + ": could not build the skeleton");
    std::string dir = e.name;
    const auto slash = dir.find_last_of('/');
    // Keeps the trailing slash, so the stem can be appended directly; a name without a folder
    // gives an empty prefix.
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    const std::string stem = stemOf(e.name);
    // The chain stops at the first failure, so the JSON is written only once the picture and atlas
    // are in place.
    return writeFileAtomic(outDir, dir + stem + ".png", f.png, err) &&
           writeFileAtomic(outDir, dir + stem + ".atlas", f.atlas, err) &&
           writeFileAtomic(outDir, e.name, f.json, err);
}

}  // namespace assetgen
