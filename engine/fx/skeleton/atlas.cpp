/*
 * Reads atlas text line by line with a small amount of state: whether the next name starts a page,
 * and which region is open. A line without a colon is a name, a line with one sets a property on
 * the open region or else on the last page, and a blank line closes both. Bad input throws
 * AtlasError inside parseAtlas(), which catches it and returns nullopt with the reason.
 * loadAtlasFile() wraps this with file reading, the folder for page pictures and the diagnostic.
 */
#include "engine/fx/skeleton/atlas.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <initializer_list>

#include "engine/fx/skeleton/text_file.h"
#include "engine/io/diagnostics.h"

namespace engine {

// Scans in file order; the pointer leads into `regions` and is good only while that vector is
// unchanged.
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    for (const AtlasRegion& r : regions)
        if (r.name == name) return &r;
    return nullptr;
}

namespace {

// Also removes the '\r' of Windows line endings. The casts matter because isspace is undefined for
// negative char values.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

/// Comma-separated integers; false when any is not a number or there are fewer than `n`.
bool ints(const std::string& value, int* out, size_t n) {
    // For n = 2, "12, 34" gives 12 and 34, while "12" and "12px" fail, as does a number too large
    // for int. Numbers after the nth are ignored, and `out` may be partly written on failure.
    size_t pos = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t comma = value.find(',', pos);
        const std::string part = trim(value.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        const char* end = part.data() + part.size();
        const auto [p, ec] = std::from_chars(part.data(), end, out[i]);
        if (ec != std::errc() || p != end || part.empty()) return false;
        if (comma == std::string::npos && i + 1 < n) return false;
        pos = comma + 1;
    }
    return true;
}

struct AtlasError {
    std::string why;
};

}  // namespace

std::optional<Atlas> parseAtlas(const std::string& text, std::string* error) {
    Atlas atlas;
    // Points into atlas.regions, so it must be set again after each push_back, which may move the
    // elements.
    AtlasRegion* region = nullptr;
    bool newPage = true;  // the next name line starts a page
    bool sawOrig = false;
    int lineNo = 0;
    auto finishRegion = [&] {
        // With no original size given, nothing counts as stripped and the packed size stands in
        // for it.
        if (region && !sawOrig) {
            region->originalWidth = region->width;
            region->originalHeight = region->height;
        }
        region = nullptr;
        sawOrig = false;
    };
    try {
        size_t pos = 0;
        while (pos <= text.size()) {
            const size_t nl = text.find('\n', pos);
            const std::string line = trim(text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
            // Stepping past the end stops the loop; a final newline just yields one more blank
            // line, which is harmless.
            pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
            ++lineNo;
            const std::string at = "line " + std::to_string(lineNo) + ": ";
            for (const char c : line)
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t') throw AtlasError{at + "binary data, not an atlas"};
            if (line.empty()) {
                finishRegion();
                newPage = true;
                continue;
            }
            const size_t colon = line.find(':');
            if (colon == std::string::npos) {
                if (newPage) {
                    finishRegion();
                    atlas.pages.push_back(AtlasPage{line});
                    newPage = false;
                } else {
                    // Has to run before the push_back below, because it still writes through the
                    // old pointer.
                    finishRegion();
                    // The first name always starts a page, so there is at least one here and the
                    // index is never -1.
                    atlas.regions.push_back(AtlasRegion{line, static_cast<int>(atlas.pages.size()) - 1});
                    region = &atlas.regions.back();
                }
                continue;
            }
            if (atlas.pages.empty()) throw AtlasError{at + "a property before any page name"};
            // A property after a blank line goes to the last page and keeps it open, so the next
            // name is a region of it.
            newPage = false;
            const std::string key = trim(line.substr(0, colon));
            const std::string value = trim(line.substr(colon + 1));
            int v[4] = {0, 0, 0, 0};
            auto need = [&](size_t n) {
                if (!ints(value, v, n)) throw AtlasError{at + "bad " + key + " \"" + value + "\""};
            };
            // The value's numbers, in order, into these fields.
            auto set = [&](std::initializer_list<int*> fields) {
                // The number of fields decides how many numbers the value must hold, at most the
                // four that fit in `v`.
                need(fields.size());
                const int* next = v;
                for (int* field : fields) *field = *next++;
            };
            if (!region) {  // page properties
                AtlasPage& page = atlas.pages.back();
                if (key == "size") {
                    set({&page.width, &page.height});
                } else if (key == "pma") {
                    // Any value other than "true" counts as false.
                    page.premultipliedAlpha = value == "true";
                }
                continue;  // format, filter, repeat: nothing to do with cairo
            }
            if (key == "rotate") {
                if (value == "true") region->degrees = 90;
                else if (value == "false") region->degrees = 0;
                else {
                    need(1);
                    // Brings the angle into 0 to 359: -90 becomes 270 and 450 becomes 90.
                    region->degrees = ((v[0] % 360) + 360) % 360;
                }
            } else if (key == "xy") {
                set({&region->x, &region->y});
            } else if (key == "size") {
                set({&region->width, &region->height});
            } else if (key == "bounds") {
                set({&region->x, &region->y, &region->width, &region->height});
            } else if (key == "orig") {
                set({&region->originalWidth, &region->originalHeight});
                sawOrig = true;
            } else if (key == "offset") {
                set({&region->offsetX, &region->offsetY});
            } else if (key == "offsets") {
                set({&region->offsetX, &region->offsetY, &region->originalWidth, &region->originalHeight});
                sawOrig = true;
            } else if (key == "index") {
                set({&region->index});
            }
            // split, pad and unknown keys: nine-patch data we do not draw
            if (region->width < 0 || region->height < 0) throw AtlasError{at + "negative region size"};
        }
        // Text that does not end in a newline leaves its last region open.
        finishRegion();
    } catch (const AtlasError& e) {
        if (error) *error = e.why;
        return std::nullopt;
    }
    if (atlas.pages.empty() || atlas.regions.empty()) {
        if (error) *error = atlas.pages.empty() ? "no pages" : "no regions";
        return std::nullopt;
    }
    return atlas;
}

std::optional<Atlas> loadAtlasFile(const std::string& path, std::string* error) {
    std::string why;
    std::optional<Atlas> atlas;
    if (const auto file = skeleton_detail::readTextFile(path, why)) {
        atlas = parseAtlas(file->text, &why);
        if (atlas) {
            std::error_code ec;
            // Made absolute so that pictures are still found if the working directory changes
            // later; if that fails, the path is used as read.
            const auto full = std::filesystem::absolute(file->path, ec);
            atlas->directory = skeleton_detail::directoryOf(ec ? file->path : full.string());
        }
    }
    // Reading and parsing failures both end up here, so each is reported once; `error` is left
    // alone on success.
    if (!atlas) {
        diag::report("atlas " + path, why);
        if (error) *error = why;
    }
    return atlas;
}

}  // namespace engine
