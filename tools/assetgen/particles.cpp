/*
 * Turns one manifest entry into a particle-designer plist and saves it. Control runs from
 * writeParticles to particlePlist, which picks an emitter by keyword, draws the matching shape
 * into an in-memory PNG, compresses and encodes it, and prints it as XML together with the
 * emitter's numbers. Failure travels back as an empty string: a missing PNG or a failed
 * compression gives an empty plist, which the writer reports as an error. Only constant tables
 * outlive a call, so calls share no mutable state.
 */
#include "tools/assetgen/particles.h"

#include <cairo.h>
#include <zlib.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "tools/assetgen/audio_output.h"
#include "tools/assetgen/generators.h"

namespace assetgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// texturePng needs a case for each value; a shape without one would leave its texture fully
// transparent.
enum class Shape { Dot, Star, Note, Square, Puff };

// Channels run from 0 to 1 and reach the plist unscaled. The same struct also holds variances,
// where a channel is a spread around the base colour and not a colour itself.
struct Rgba {
    double r, g, b, a;
};

// One emitter. Fields follow the particle-designer keys; unset ones default to 0.
struct Emitter {
    // These initial values double as the effect used when no keyword matches: dots that shrink
    // from about 32 to 16 and fade out, because the start alpha is 1 and the finish alpha 0.
    // Changing a default also changes every effect that leaves that field alone.
    Shape shape = Shape::Dot;
    int emitterType = 0;  // 0 gravity, 1 radius
    // By the format's convention -1 means the emitter runs without end. Effects that stop by
    // themselves set a positive length in seconds, such as 0.3 for bites.
    double duration = -1;
    int maxParticles = 100;
    double life = 1, lifeVar = 0.3;
    double angle = 90, angleVar = 10;
    double speed = 100, speedVar = 20;
    double gravityX = 0, gravityY = 0;
    double radialAccel = 0, tangentialAccel = 0;
    double posVarX = 0, posVarY = 0;
    double startSize = 32, startSizeVar = 8, endSize = 16, endSizeVar = 0;
    double rotStart = 0, rotStartVar = 0, rotEnd = 0, rotEndVar = 0;
    Rgba start{1, 1, 1, 1}, startVar{0, 0, 0, 0}, finish{1, 1, 1, 0}, finishVar{0, 0, 0, 0};
    // These matter to radius emitters only. Every effect below is a gravity emitter, so they stay
    // 0 and are written just to give the plist its full set of keys.
    double maxRadius = 0, maxRadiusVar = 0, minRadius = 0, rotatePerSecond = 0, rotatePerSecondVar = 0;
    int blendSrc = 770, blendDst = 771;  // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
};

// As the destination factor this adds the particle's light to what is already there, so
// overlapping particles glow brighter. Effects that should look solid or dusty, such as smoke and
// crumbs, keep the default alpha blending.
constexpr int kAdditive = 1;  // GL_ONE

Emitter fireworkIn(Rgba c) {
    Emitter e;
    // A candle-sized burst: up to 26 of them burn at once on the party table.
    e.shape = Shape::Star;
    e.maxParticles = 48;
    e.life = 0.8, e.lifeVar = 0.2;
    // A spread of 180 degrees either side of 90 covers the full circle, so the sparks fly out in
    // all directions before the negative gravity pulls them down.
    e.angle = 90, e.angleVar = 180;
    e.speed = 120, e.speedVar = 30;
    e.gravityY = -160;
    e.startSize = 14, e.startSizeVar = 4, e.endSize = 4;
    // The finish colour repeats the base colour with alpha 0, so a spark fades out without
    // drifting to another hue.
    e.start = c, e.startVar = {0.1, 0.1, 0.1, 0}, e.finish = {c.r, c.g, c.b, 0};
    e.blendDst = kAdditive;
    return e;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 would be where char is signed.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// This is a substring test, not a whole-word one: "campfire_big" has "fire".
bool has(const std::string& s, const char* w) { return s.find(w) != std::string::npos; }

// Fills e for the first keyword found in text, which must already be lower case. The order of the
// tests is part of the behaviour: "firework" has to come before "fire", or every firework would
// become a flame, and "smoke" also wins over "fire" in a name that has both. Apart from the
// fireworks, which replace e as a whole, a branch sets only the fields it cares about, so e should
// arrive with its defaults. Without a match it returns false and e is untouched.
bool emitterFor(const std::string& text, Emitter& e) {
    static const Rgba fireworkColours[] = {
        {1, 0.3, 0.3, 1}, {1, 0.85, 0.2, 1}, {0.3, 0.9, 0.4, 1}, {0.4, 0.6, 1, 1}, {0.9, 0.4, 1, 1}};
    // Numbered names come before the plain one so that they get their own colour. Because the
    // match is by substring, "firework12" takes colour 1, while "firework7" matches none of the
    // five and falls through to colour 0 below.
    for (int i = 0; i < 5; ++i)
        if (has(text, ("firework" + std::to_string(i)).c_str())) return e = fireworkIn(fireworkColours[i]), true;
    if (has(text, "firework")) return e = fireworkIn(fireworkColours[0]), true;
    if (has(text, "flour")) {
        // The puffs grow from 40 to 70 while their alpha falls from 0.9 to 0, so the cloud seems
        // to disperse instead of shrinking away.
        e.shape = Shape::Puff, e.maxParticles = 60, e.life = 0.9, e.angle = 270, e.angleVar = 40;
        e.speed = 60, e.gravityY = -40, e.posVarX = 10, e.startSize = 40, e.endSize = 70;
        e.start = {1, 1, 0.97, 0.9}, e.finish = {1, 1, 1, 0};
        return true;
    }
    if (has(text, "sugar")) {
        e.shape = Shape::Dot, e.maxParticles = 80, e.life = 0.8, e.angle = 270, e.angleVar = 15;
        e.speed = 120, e.gravityY = -300, e.posVarX = 6, e.startSize = 8, e.startSizeVar = 3, e.endSize = 6;
        e.start = {1, 1, 1, 1}, e.startVar = {0, 0, 0.1, 0}, e.finish = {0.95, 0.95, 1, 0.6};
        e.blendDst = kAdditive;
        return true;
    }
    if (has(text, "smoke")) {
        // A slight positive gravity keeps the smoke rising, and the narrow start of 4 either side
        // holds the plume together at its source.
        e.shape = Shape::Puff, e.duration = 2.5, e.maxParticles = 40, e.life = 2, e.lifeVar = 0.5;
        e.angle = 90, e.angleVar = 12, e.speed = 40, e.gravityY = 15, e.posVarX = 4;
        e.startSize = 20, e.endSize = 70, e.start = {0.6, 0.6, 0.6, 0.7}, e.finish = {0.8, 0.8, 0.8, 0};
        return true;
    }
    if (has(text, "fire")) {
        e.shape = Shape::Dot, e.maxParticles = 60, e.life = 0.5, e.lifeVar = 0.15, e.angle = 90, e.angleVar = 8;
        e.speed = 70, e.speedVar = 15, e.gravityY = 40, e.posVarX = 4, e.startSize = 26, e.endSize = 8;
        e.start = {1, 0.55, 0.1, 1}, e.startVar = {0, 0.1, 0, 0}, e.finish = {1, 0.2, 0, 0};
        e.blendDst = kAdditive;
        return true;
    }
    if (has(text, "magic")) {
        e.shape = Shape::Star, e.maxParticles = 70, e.life = 1.2, e.angle = 90, e.angleVar = 180;
        e.speed = 50, e.speedVar = 30, e.posVarX = 40, e.posVarY = 40, e.startSize = 22, e.endSize = 4;
        e.rotEnd = 180, e.rotEndVar = 90;
        e.start = {1, 0.9, 0.5, 1}, e.startVar = {0, 0.1, 0.5, 0}, e.finish = {1, 1, 1, 0};
        e.blendDst = kAdditive;
        return true;
    }
    if (has(text, "biting") || has(text, "bite") || has(text, "crumb")) {
        // A short burst thrown upwards, within 70 degrees of vertical, and pulled back by strong
        // gravity, so the crumbs arc and fall.
        e.shape = Shape::Square, e.duration = 0.3, e.maxParticles = 30, e.life = 0.7, e.angle = 90;
        e.angleVar = 70, e.speed = 150, e.speedVar = 40, e.gravityY = -500, e.startSize = 12;
        e.startSizeVar = 5, e.endSize = 8, e.rotEnd = 360, e.rotEndVar = 180;
        e.start = {0.85, 0.6, 0.35, 1}, e.startVar = {0.1, 0.1, 0.1, 0}, e.finish = {0.8, 0.55, 0.3, 0.8};
        return true;
    }
    if (has(text, "door")) {
        e.shape = Shape::Star, e.duration = 1.0, e.maxParticles = 80, e.life = 1.0, e.angle = 90;
        e.angleVar = 180, e.speed = 120, e.speedVar = 40, e.posVarX = 40, e.posVarY = 80;
        e.startSize = 24, e.endSize = 6, e.start = {1, 0.95, 0.6, 1}, e.startVar = {0, 0, 0.4, 0};
        e.finish = {1, 1, 1, 0}, e.blendDst = kAdditive;
        return true;
    }
    if (has(text, "sky")) {
        e.shape = Shape::Star, e.maxParticles = 40, e.life = 6, e.lifeVar = 2, e.angle = 270, e.angleVar = 20;
        e.speed = 30, e.speedVar = 10, e.posVarX = 400, e.posVarY = 20, e.startSize = 20, e.startSizeVar = 10;
        e.endSize = 10, e.rotEnd = 90, e.rotEndVar = 90, e.start = {1, 1, 0.8, 0.9}, e.finish = {1, 1, 1, 0};
        e.blendDst = kAdditive;
        return true;
    }
    if (has(text, "sound") || has(text, "music") || has(text, "note")) {
        e.shape = Shape::Note, e.maxParticles = 12, e.life = 2, e.lifeVar = 0.4, e.angle = 80, e.angleVar = 20;
        e.speed = 40, e.speedVar = 10, e.posVarX = 10, e.startSize = 28, e.endSize = 20;
        e.rotStartVar = 15, e.start = {1, 0.4, 0.7, 1}, e.startVar = {0, 0.3, 0.3, 0}, e.finish = {1, 1, 1, 0};
        return true;
    }
    if (has(text, "toolcomplete") || has(text, "tool")) {
        e.shape = Shape::Star, e.duration = 0.5, e.maxParticles = 80, e.life = 0.9, e.lifeVar = 0.2;
        e.angle = 90, e.angleVar = 180, e.speed = 200, e.speedVar = 60, e.startSize = 26, e.endSize = 6;
        e.start = {1, 0.85, 0.3, 1}, e.startVar = {0, 0.15, 0.5, 0}, e.finish = {1, 1, 1, 0};
        e.blendDst = kAdditive;
        return true;
    }
    if (has(text, "phasecomplete") || has(text, "phase") || has(text, "confetti")) {
        e.shape = Shape::Square, e.duration = 2.0, e.maxParticles = 250, e.life = 3, e.lifeVar = 0.5;
        // A horizontal spread of 384 either side is half of the 768-point portrait width, so the
        // pieces start across the whole window when the emitter sits at its centre.
        e.angle = 270, e.angleVar = 20, e.speed = 120, e.speedVar = 40, e.gravityY = -120, e.posVarX = 384;
        e.startSize = 18, e.startSizeVar = 6, e.endSize = 14, e.rotEnd = 540, e.rotEndVar = 360;
        // Each channel varies on its own by 0.4 around 0.6, from 0.2 to 1.0, which is what gives
        // the pieces many different colours. The finish colour has the same spread.
        e.start = {0.6, 0.6, 0.6, 1}, e.startVar = {0.4, 0.4, 0.4, 0}, e.finish = {0.6, 0.6, 0.6, 0.7};
        e.finishVar = {0.4, 0.4, 0.4, 0};
        return true;
    }
    return false;
}

// Draws the particle's picture, white (the emitter tints it), on a transparent square.
std::string texturePng(Shape shape) {
    const int n = 64;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, n, n);
    cairo_t* cr = cairo_create(s);
    const double c = n / 2.0;
    // Shapes are measured on the 64-pixel square with y pointing down.
    switch (shape) {
        case Shape::Dot:
        case Shape::Puff: {
            cairo_pattern_t* g = cairo_pattern_create_radial(c, c, 0, c, c, c);
            cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
            // Dot stays near full strength out to 40% of the radius and Puff only to 20%, so Puff
            // has the softer edge. Both reach zero at the rim, which keeps the square's border
            // from showing.
            cairo_pattern_add_color_stop_rgba(g, shape == Shape::Dot ? 0.4 : 0.2, 1, 1, 1, 0.8);
            cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
            cairo_set_source(cr, g);
            cairo_paint(cr);
            cairo_pattern_destroy(g);
            break;
        }
        case Shape::Star: {
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            for (int i = 0; i < 10; ++i) {
                // Ten corners, 36 degrees apart, alternate between the tips at radius 30.4 and the
                // notches at 11.2. The first angle, -90 degrees, points up.
                const double r = i % 2 ? c * 0.35 : c * 0.95;
                const double a = -kPi / 2 + i * kPi / 5;
                cairo_line_to(cr, c + r * std::cos(a), c + r * std::sin(a));
            }
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        }
        case Shape::Note: {
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairo_save(cr);
            cairo_translate(cr, 22, 48);
            cairo_scale(cr, 1.3, 1.0);
            cairo_arc(cr, 0, 0, 9, 0, 2 * kPi);
            // The path keeps the stretched shape after the restore, so the head is filled as an
            // ellipse 23.4 wide and 18 high, while the stem and flag are drawn unscaled. It
            // reaches x = 33.7 and so overlaps the stem that starts at 31.
            cairo_restore(cr);
            cairo_fill(cr);
            cairo_rectangle(cr, 31, 10, 5, 38);
            cairo_fill(cr);
            cairo_move_to(cr, 36, 10);
            cairo_curve_to(cr, 48, 14, 54, 22, 50, 32);
            cairo_curve_to(cr, 48, 24, 42, 22, 36, 22);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        }
        case Shape::Square:
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairo_rectangle(cr, 12, 20, 40, 24);
            cairo_fill(cr);
            break;
    }
    cairo_destroy(cr);
    std::string png;
    // Cairo delivers the PNG in pieces, so the callback appends each one to the string passed as
    // closure. If nothing gets written the string stays empty, which the caller takes as failure.
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int len) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), len);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(s);
    return png;
}

// Prints four significant digits, so 0.123456 becomes 0.1235 and 250 stays 250.
void real(std::string& x, const char* key, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    x += std::string("\t<key>") + key + "</key>\n\t<real>" + buf + "</real>\n";
}

void integer(std::string& x, const char* key, long v) {
    x += std::string("\t<key>") + key + "</key>\n\t<integer>" + std::to_string(v) + "</integer>\n";
}

void string(std::string& x, const char* key, const std::string& v) {
    x += std::string("\t<key>") + key + "</key>\n\t<string>" + v + "</string>\n";
}

// Writes the four keys that make up one colour; "startColor" gives startColorAlpha,
// startColorBlue, startColorGreen and startColorRed.
void colour(std::string& x, const char* prefix, const Rgba& c) {
    const std::string p = prefix;
    real(x, (p + "Alpha").c_str(), c.a);
    real(x, (p + "Blue").c_str(), c.b);
    real(x, (p + "Green").c_str(), c.g);
    real(x, (p + "Red").c_str(), c.r);
}

}  // namespace

// Packs three bytes into 24 bits and emits them as four 6-bit characters: "Man" becomes "TWFu". A
// remainder is padded to four characters, so "Ma" gives "TWE=" and "M" gives "TQ==". Empty input
// gives an empty string.
std::string base64Encode(const std::string& in) {
    static const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The unsigned casts stop bytes above 127 from being sign-extended over their neighbours.
        // The value stays below 2^24, so the top index needs no mask.
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += tbl[v >> 18], out += tbl[(v >> 12) & 63], out += tbl[(v >> 6) & 63], out += tbl[v & 63];
    }
    if (i + 1 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16;
        out += tbl[v >> 18], out += tbl[(v >> 12) & 63], out += "==";
    } else if (i + 2 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += tbl[v >> 18], out += tbl[(v >> 12) & 63], out += tbl[(v >> 6) & 63], out += '=';
    }
    return out;
}

std::string gzipBytes(const std::string& in) {
    z_stream zs{};
    // 15 asks for the largest window, and the added 16 makes zlib write a gzip header and trailer
    // instead of its own.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // The buffer is sized for the worst case because deflate is called only once; a result other
    // than Z_STREAM_END means the stream is incomplete and is discarded.
    std::string out(deflateBound(&zs, static_cast<uLong>(in.size())) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int r = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return r == Z_STREAM_END ? out : std::string();
}

std::string particlePlist(const Entry& entry) {
    Emitter e;
    std::string stem = entry.name;
    if (auto dot = stem.rfind('.'); dot != std::string::npos) stem.erase(dot);
    // The name takes precedence, and the look is searched only when the name holds no keyword.
    if (!emitterFor(lower(stem), e)) emitterFor(lower(entry.look), e);  // else a gentle white fountain
    const std::string png = texturePng(e.shape);
    // The empty check must come before compression, since gzip turns empty input into a valid,
    // non-empty stream that would hide the failure.
    const std::string gz = png.empty() ? std::string() : gzipBytes(png);
    if (gz.empty()) return {};

    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    real(x, "angle", e.angle);
    real(x, "angleVariance", e.angleVar);
    integer(x, "blendFuncDestination", e.blendDst);
    integer(x, "blendFuncSource", e.blendSrc);
    string(x, "configName", stem);
    real(x, "duration", e.duration);
    real(x, "emitterType", e.emitterType);
    colour(x, "finishColor", e.finish);
    colour(x, "finishColorVariance", e.finishVar);
    real(x, "finishParticleSize", e.endSize);
    real(x, "finishParticleSizeVariance", e.endSizeVar);
    real(x, "gravityx", e.gravityX);
    real(x, "gravityy", e.gravityY);
    real(x, "maxParticles", e.maxParticles);
    real(x, "maxRadius", e.maxRadius);
    real(x, "maxRadiusVariance", e.maxRadiusVar);
    real(x, "minRadius", e.minRadius);
    real(x, "minRadiusVariance", 0);
    real(x, "particleLifespan", e.life);
    real(x, "particleLifespanVariance", e.lifeVar);
    real(x, "radialAccelVariance", 0);
    real(x, "radialAcceleration", e.radialAccel);
    real(x, "rotatePerSecond", e.rotatePerSecond);
    real(x, "rotatePerSecondVariance", e.rotatePerSecondVar);
    real(x, "rotationEnd", e.rotEnd);
    real(x, "rotationEndVariance", e.rotEndVar);
    real(x, "rotationStart", e.rotStart);
    real(x, "rotationStartVariance", e.rotStartVar);
    real(x, "sourcePositionVariancex", e.posVarX);
    real(x, "sourcePositionVariancey", e.posVarY);
    real(x, "sourcePositionx", 0);
    real(x, "sourcePositiony", 0);
    real(x, "speed", e.speed);
    real(x, "speedVariance", e.speedVar);
    colour(x, "startColor", e.start);
    colour(x, "startColorVariance", e.startVar);
    real(x, "startParticleSize", e.startSize);
    real(x, "startParticleSizeVariance", e.startSizeVar);
    real(x, "tangentialAccelVariance", 0);
    real(x, "tangentialAcceleration", e.tangentialAccel);
    // The picture travels inside the plist, and nothing here writes a file under this name.
    string(x, "textureFileName", stem + "_particle.png");
    // Base64 text has no characters that XML would need escaped.
    string(x, "textureImageData", base64Encode(gz));
    integer(x, "yCoordFlipped", 1);
    x += "</dict>\n</plist>\n";
    return x;
}

bool writeParticles(const Entry& e, const std::string& outDir, std::string* err) {
    if (e.name.empty()) return fail(err, "particle file without a name");
    const std::string plist = particlePlist(e);
    if (plist.empty()) return fail(err, e.name + ": could not make the particle texture");
    return writeFileAtomic(outDir, e.name, plist, err);
}

}  // namespace assetgen
