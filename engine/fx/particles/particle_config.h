// Emitter settings read from a particle plist (the particle-designer keys).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/fx/particles/particle_image.h"
#include "engine/render/blend_func.h"

namespace engine {

class PlistValue;

enum class EmitterMode { Gravity, Radius };

/// The engine's bounds on the values that decide how much work a system is. Real effects stay
/// far inside them; a file beyond them is broken. The reader clamps to them and --check-assets
/// names every value outside.
struct ParticleLimit {
    const char* key;
    float low, high;
};
inline constexpr ParticleLimit kParticleLimits[] = {
    {"maxParticles", 0, 2000},
    {"particleLifespan", 0, 60},
    {"particleLifespanVariance", -60, 60},
    {"duration", -1, 3600},
    {"startParticleSize", 0, 1024},
    {"startParticleSizeVariance", -1024, 1024},
    {"finishParticleSize", -1, 1024},
    {"finishParticleSizeVariance", -1024, 1024},
};

/// Everything a particle plist defines. Angles in degrees, times in seconds,
/// lengths in points, colours 0..1. Defaults are those of an absent key.
struct ParticleConfig {
    EmitterMode mode = EmitterMode::Gravity;
    int maxParticles = 0;
    /// Seconds of emission; -1 emits forever.
    float duration = -1;
    float life = 0, lifeVar = 0;
    float angle = 0, angleVar = 0;
    Vec2 sourcePosition;
    Vec2 sourcePositionVar;

    // Gravity mode.
    float speed = 0, speedVar = 0;
    Vec2 gravity;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;

    // Radius mode: a particle starts at maxRadius and ends at minRadius, turning at rotatePerSecond.
    float maxRadius = 0, maxRadiusVar = 0;
    float minRadius = 0, minRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;

    float startSize = 0, startSizeVar = 0;
    /// -1 keeps each particle at its start size.
    float finishSize = -1, finishSizeVar = 0;
    float rotationStart = 0, rotationStartVar = 0;
    float rotationEnd = 0, rotationEndVar = 0;
    Color4F startColor{1, 1, 1, 1}, startColorVar;
    Color4F finishColor{1, 1, 1, 1}, finishColorVar;

    /// GL blend factors as written in the file (1 ONE, 770 SRC_ALPHA, 771 ONE_MINUS_SRC_ALPHA).
    int blendSource = 770, blendDestination = 771;
    /// What drawing uses: additive when the destination factor is ONE, otherwise normal.
    BlendFunc blend = BlendFunc::normal();

    /// Picture named by the file (relative to the plist's folder or a search path); may be empty.
    std::string textureFileName;
    /// The picture carried inside the file, when it has one that decodes.
    std::optional<ParticleImage> embeddedTexture;

    /// Particles per second: maxParticles / life, 0 when the life span is not positive.
    float emissionRate() const;
};

/// Reads a config from a parsed plist; nullopt (with a diagnostic naming `what`) when the
/// root is not a dictionary of particle keys. Unusable values fall back to safe ones.
std::optional<ParticleConfig> particleConfigFromPlist(const PlistValue& root, const std::string& what = "particles");
/// Reads and parses a particle plist file; nullopt when missing, unreadable or not particles.
std::optional<ParticleConfig> loadParticleConfig(const std::string& path);
/// One sentence for each value of a particle plist outside kParticleLimits (or not a finite number).
std::vector<std::string> particleValuesOutOfRange(const PlistValue& root);
/// True when the plist looks like a particle file (a dictionary with the emitter's keys).
bool isParticlePlist(const PlistValue& root);

}  // namespace engine
