/*
 * Draws a manifest entry on a cairo surface and saves it as a PNG. writePicture calls
 * renderPicture, which turns the entry into a Job, looks up a drawing routine by the first word of
 * its look and runs it once, or twice when the picture has side parts. The routine table is the
 * state shared between threads, and it is not changed after it is built. The finished surface
 * passes to the caller, which must destroy it.
 */
#include "tools/assetgen/pictures.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "tools/assetgen/pictures_kit.h"

namespace assetgen {
namespace {

// Pictures with sides are laid out on the portrait canvas's width; the sides show on
// landscape windows only.
constexpr double kPortraitWidth = 768;

const std::unordered_map<std::string, kit::Routine>& routines() {
    // The language guarantees that a local static is built once even if several threads arrive
    // together. Later calls just read it, so they need no lock.
    static const auto table = [] {
        std::unordered_map<std::string, kit::Routine> t;
        // If two lists use the same key, the later list wins.
        for (auto list : {kit::backgroundRoutines(), kit::sceneRoutines(), kit::kitchenRoutines(), kit::partyRoutines(),
                          kit::icingRoutines(), kit::cakeRoutines()})
            for (const auto& r : list) t[r.key] = r.draw;
        return t;
    }();
    return table;
}

// The Job borrows cr and keeps a pointer to e, so both must outlive it. The look is split at its
// first colon: "background sides: Kitchen" gives the words "background" and "sides" and the
// caption "Kitchen".
kit::Job makeJob(const Entry& e, cairo_t* cr) {
    kit::Job j{cr, double(e.width), double(e.height), {}, seriesNumber(e.name), e.name, {}, &e};
    std::string head = e.look, tail;
    if (auto colon = e.look.find(':'); colon != std::string::npos) {
        head = e.look.substr(0, colon);
        tail = e.look.substr(colon + 1);
    }
    std::istringstream words(head);
    for (std::string w; words >> w;) j.words.push_back(w);
    size_t b = tail.find_first_not_of(' ');
    j.caption = b == std::string::npos ? "" : tail.substr(b);
    return j;
}

}  // namespace

int seriesNumber(const std::string& name) {
    // The extension goes first so that a digit in it is not taken for the number. In
    // "cake_12b.png" the last digit is at index 6 and the last non-digit before it at index 4, so
    // two characters from index 5 give 12.
    std::string stem = name.substr(0, name.rfind('.'));
    size_t end = stem.find_last_of("0123456789");
    if (end == std::string::npos) return 0;
    size_t begin = stem.find_last_not_of("0123456789", end);
    // No character before the digits means the name starts with them.
    begin = begin == std::string::npos ? 0 : begin + 1;
    return std::atoi(stem.substr(begin, end - begin + 1).c_str());
}

bool isBackgroundLook(const std::string& look) {
    // Both tests match a prefix, not a whole word, so a look starting with "wallpaper" counts too.
    return look.rfind("background", 0) == 0 || look.rfind("wall", 0) == 0;
}

cairo_surface_t* renderPicture(const Entry& e, std::string* err) {
    if (e.width <= 0 || e.height <= 0) {
        if (err) *err = "no picture size";
        return nullptr;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, e.width, e.height);
    // cairo reports failure through the surface's status instead of a null pointer, and even a
    // failed surface has to be destroyed.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        if (err) *err = cairo_status_to_string(cairo_surface_status(s));
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_t* cr = cairo_create(s);
    kit::Job j = makeJob(e, cr);
    // An empty look has no first word to search for; it and an unknown word both end up with
    // kit::blob.
    auto it = j.words.empty() ? routines().end() : routines().find(j.words[0]);
    const kit::Routine draw = it != routines().end() ? it->second : kit::blob;
    // A picture 1024 wide gets (1024 - 768) / 2 = 128 pixels on each side. At 768 or less there is
    // nothing to add, and the routine runs once.
    const double side = j.has("sides") ? (j.w - kPortraitWidth) / 2 : 0;
    if (side <= 0) {
        draw(j);
    } else {
        // The portrait part is drawn exactly as a portrait-only picture would be; the sides
        // get the same drawing laid out from that part with its walls and floors run on.
        kit::Job sides = j;
        sides.w = j.w - 2 * side;
        // The routine still sees a width of 768, but may paint from x0 = -128 to x1 = 896 in a
        // 1024 wide picture.
        sides.x0 = -side, sides.x1 = sides.w + side;
        // A cairo clip can only shrink, so without the save and restore the middle would be cut to
        // the side strips and vanish. The strips are set before the translation because they are
        // in whole-picture coordinates.
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, side, j.h);
        cairo_rectangle(cr, side + sides.w, 0, side, j.h);
        cairo_clip(cr);
        cairo_translate(cr, side, 0);
        draw(sides);
        cairo_restore(cr);
        kit::Job middle = sides;
        middle.x0 = 0, middle.x1 = sides.w;
        cairo_rectangle(cr, side, 0, sides.w, j.h);
        cairo_clip(cr);
        cairo_translate(cr, side, 0);
        draw(middle);
    }
    cairo_destroy(cr);
    // Finishes pending drawing so that the pixels can be read directly from the surface.
    cairo_surface_flush(s);
    return s;
}

bool writePicture(const Entry& e, const std::string& outDir, std::string* err) {
    cairo_surface_t* s = renderPicture(e, err);
    if (!s) return false;
    namespace fs = std::filesystem;
    std::ostringstream tid;
    tid << std::this_thread::get_id();
    fs::path final = fs::path(outDir) / e.name;
    // The thread id keeps two threads from sharing a temporary file. It lies in the output
    // directory so that the rename stays on one file system, and the final name appears once the
    // PNG is complete.
    fs::path tmp = fs::path(outDir) / ("." + e.name + "." + tid.str() + ".tmp");
    cairo_status_t st = cairo_surface_write_to_png(s, tmp.c_str());
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS) {
        if (err) *err = std::string("cannot write png: ") + cairo_status_to_string(st);
        // A separate error code keeps a failed clean-up from throwing or replacing the message
        // already set.
        std::error_code ec;
        fs::remove(tmp, ec);
        return false;
    }
    std::error_code ec;
    fs::rename(tmp, final, ec);
    if (ec) {
        if (err) *err = "cannot rename into place: " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace assetgen
