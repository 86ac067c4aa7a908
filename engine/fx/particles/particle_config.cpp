/*
 * Turns a particle plist into a ParticleConfig and keeps parsed results for reuse.
 * loadParticleConfig locates and reads the file, parses it and passes the root to
 * particleConfigFromPlist, which pulls out each value through number, integer and colour. Missing
 * or non-finite numbers take a default and the rest are clamped, so a bad value does not reject
 * the whole file. particleValuesOutOfRange checks the same limits but reports the values as
 * written.
 */
#include "engine/fx/particles/particle_config.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "engine/io/base64.h"
#include "engine/io/diagnostics.h"
#include "engine/io/file_utils.h"
#include "engine/io/plist.h"

namespace engine {

namespace {

// Compares the text of the keys, not their addresses. Null means the key has no limits of its own.
const ParticleLimit* limitOf(const char* key) {
    for (const ParticleLimit& l : kParticleLimits)
        if (std::string_view(l.key) == key) return &l;
    return nullptr;
}

float number(const PlistValue& root, const char* key, float fallback) {
    const PlistValue* v = root.find(key);
    if (!v) return fallback;
    const double d = v->asReal(fallback);
    // The fallback is returned as given, without clamping.
    if (!std::isfinite(d)) return fallback;
    if (const ParticleLimit* l = limitOf(key)) return float(std::clamp(d, double(l->low), double(l->high)));
    // Clamp absurd magnitudes so later arithmetic stays finite.
    return float(std::clamp(d, -1e9, 1e9));
}

int integer(const PlistValue& root, const char* key, int fallback) {
    // Files write whole numbers as <real> and <integer> alike; round the real.
    return int(std::lround(number(root, key, float(fallback))));
}

// The prefix "startColor" reads startColorRed, startColorGreen and so on. Each channel falls back
// separately, so a file may give only some of them.
Color4F colour(const PlistValue& root, const std::string& prefix, Color4F fallback) {
    return {number(root, (prefix + "Red").c_str(), fallback.r), number(root, (prefix + "Green").c_str(), fallback.g),
            number(root, (prefix + "Blue").c_str(), fallback.b), number(root, (prefix + "Alpha").c_str(), fallback.a)};
}

// Raw data is used as it stands, while a string must first be decoded from base64. An absent,
// empty or wrongly typed entry gives no picture without a report; bad base64 is reported.
std::optional<ParticleImage> embeddedImage(const PlistValue& root, const std::string& what) {
    const PlistValue* v = root.find("textureImageData");
    if (!v) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes;
    if (v->isData()) {
        bytes = v->asData();
    } else if (v->isString()) {
        if (v->asString().empty()) return std::nullopt;
        bytes = base64Decode(v->asString());
        if (!bytes) {
            diag::report(what, "textureImageData is not base64");
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    return decodeParticleImage(*bytes, what + " (textureImageData)");
}

}  // namespace

// Must be given the plist itself, since a ParticleConfig already holds clamped values. Absent keys
// are not listed.
std::vector<std::string> particleValuesOutOfRange(const PlistValue& root) {
    std::vector<std::string> out;
    for (const ParticleLimit& l : kParticleLimits) {
        const PlistValue* v = root.find(l.key);
        if (!v) continue;
        // A NaN, from the file or from this fallback, fails the finite test below and is listed as
        // not a number.
        const double d = v->asReal(std::nan(""));
        if (std::isfinite(d) && d >= l.low && d <= l.high) continue;
        auto text = [](double x) {
            std::ostringstream o;
            o << x;
            return o.str();
        };
        out.push_back(std::string(l.key) + " is " + (std::isfinite(d) ? text(d) : "not a number") + ", outside " +
                      text(l.low) + " to " + text(l.high));
    }
    return out;
}

// Spreads the particle limit over one lifetime: 300 particles with a life of 2 give 150 per unit
// of time.
float ParticleConfig::emissionRate() const {
    // Written as a negated test so that a NaN life also yields 0; it also prevents a division by
    // zero.
    if (!(life > 0) || maxParticles <= 0) return 0;
    return float(maxParticles) / life;
}

// Tests only which keys are present, not whether their values make sense.
bool isParticlePlist(const PlistValue& root) {
    return root.isDict() && root.find("maxParticles") &&
           (root.find("particleLifespan") || root.find("emitterType"));
}

std::optional<ParticleConfig> particleConfigFromPlist(const PlistValue& root, const std::string& what) {
    if (!isParticlePlist(root)) {
        diag::report(what, "not a particle plist (no maxParticles / particleLifespan)");
        return std::nullopt;
    }
    ParticleConfig c;
    // Any value other than 1, including a missing one, selects Gravity.
    c.mode = integer(root, "emitterType", 0) == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
    c.maxParticles = integer(root, "maxParticles", 0);
    c.duration = number(root, "duration", -1);
    // All negative durations become the one value -1, so -0.5 reads the same as a missing key.
    if (c.duration < 0) c.duration = -1;
    c.life = std::max(0.f, number(root, "particleLifespan", 0));
    c.lifeVar = number(root, "particleLifespanVariance", 0);
    c.angle = number(root, "angle", 0);
    c.angleVar = number(root, "angleVariance", 0);
    c.sourcePosition = {number(root, "sourcePositionx", 0), number(root, "sourcePositiony", 0)};
    c.sourcePositionVar = {number(root, "sourcePositionVariancex", 0), number(root, "sourcePositionVariancey", 0)};

    c.speed = number(root, "speed", 0);
    c.speedVar = number(root, "speedVariance", 0);
    c.gravity = {number(root, "gravityx", 0), number(root, "gravityy", 0)};
    c.radialAccel = number(root, "radialAcceleration", 0);
    // The variance key shortens the word to Accel, unlike the key above. A misspelt key raises no
    // error and just yields 0.
    c.radialAccelVar = number(root, "radialAccelVariance", 0);
    c.tangentialAccel = number(root, "tangentialAcceleration", 0);
    c.tangentialAccelVar = number(root, "tangentialAccelVariance", 0);

    c.maxRadius = number(root, "maxRadius", 0);
    c.maxRadiusVar = number(root, "maxRadiusVariance", 0);
    c.minRadius = number(root, "minRadius", 0);
    c.minRadiusVar = number(root, "minRadiusVariance", 0);
    c.rotatePerSecond = number(root, "rotatePerSecond", 0);
    c.rotatePerSecondVar = number(root, "rotatePerSecondVariance", 0);

    c.startSize = number(root, "startParticleSize", 0);
    c.startSizeVar = number(root, "startParticleSizeVariance", 0);
    // The default is -1 rather than 0, so a missing finish size can be told from a size of 0.
    c.finishSize = number(root, "finishParticleSize", -1);
    c.finishSizeVar = number(root, "finishParticleSizeVariance", 0);
    c.rotationStart = number(root, "rotationStart", 0);
    c.rotationStartVar = number(root, "rotationStartVariance", 0);
    c.rotationEnd = number(root, "rotationEnd", 0);
    c.rotationEndVar = number(root, "rotationEndVariance", 0);
    c.startColor = colour(root, "startColor", {1, 1, 1, 1});
    c.startColorVar = colour(root, "startColorVariance", {});
    c.finishColor = colour(root, "finishColor", {1, 1, 1, 1});
    c.finishColorVar = colour(root, "finishColorVariance", {});

    c.blendSource = integer(root, "blendFuncSource", 770);
    c.blendDestination = integer(root, "blendFuncDestination", 771);
    // The destination factor alone picks the blend; the source factor is stored but has no say
    // here.
    c.blend = c.blendDestination == int(blend::ONE) ? BlendFunc::additive() : BlendFunc::normal();

    c.textureFileName = root.find("textureFileName") ? root.find("textureFileName")->asString() : std::string();
    // A picture that cannot be decoded leaves this empty, and the rest of the config is still
    // returned.
    c.embeddedTexture = embeddedImage(root, what);
    return c;
}

std::optional<ParticleConfig> loadParticleConfig(const std::string& path) {
    // Effects are made again and again from the same few files: each is parsed (and its
    // embedded picture decoded) once, and again only when its text changes.
    struct Read {
        std::string text;
        std::optional<ParticleConfig> config;
    };
    static auto* read = new std::unordered_map<std::string, Read>;  // never destroyed
    // The located path is the cache key, so different spellings that resolve to the same file
    // share one entry.
    const std::string full = FileUtils::getInstance().locate(path);
    const auto bytes = full.empty() ? std::nullopt : FileUtils::readFileAt(full);
    if (!bytes) {
        diag::report(path, "cannot read the file");
        diag::report(path, "particle file missing or not a plist");
        return std::nullopt;
    }
    std::string text(bytes->begin(), bytes->end());
    // The file is read on each call to compare its text; a match saves the parsing and decoding,
    // not the read. The caller gets its own copy of the config.
    if (const auto it = read->find(full); it != read->end() && it->second.text == text) return it->second.config;
    std::optional<PlistValue> root = parsePlist(text, path);
    if (!root) {
        diag::report(path, "particle file missing or not a plist");
        return std::nullopt;
    }
    std::optional<ParticleConfig> config = particleConfigFromPlist(*root, path);
    // Failures are not stored, so a broken file is parsed and reported again on each call.
    if (config) (*read)[full] = {std::move(text), config};
    return config;
}

}  // namespace engine
