// The synthesized sample buffers behind the sound and music writers.
#pragma once

#include <vector>

#include "tools/assetgen/manifest.h"

namespace assetgen {

/// The effect for an entry, picked by keywords of its name, then of its look (a two-note
/// chime when neither names a known sound); mono samples at kSampleRate, 0.2–2 s long.
std::vector<float> synthesizeEffect(const Entry& e);

/// The tune for an entry: the birthday song for a name holding "HBD" or "birthday", otherwise
/// a loop of whole bars (its own melody per name) that repeats without a seam.
std::vector<float> synthesizeTune(const Entry& e);

}  // namespace assetgen
