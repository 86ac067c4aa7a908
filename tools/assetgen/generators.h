// Writers for the non-picture assets of the pack: sounds, voice-overs, tunes,
// particle plists, skeletons and the language dictionary.
//
// Each writer makes one file (a skeleton also its atlas and page picture) in
// outDir, named after entry.name, through a temporary file renamed into place.
// All are safe to call from several threads at once. On failure they return
// false and, when err is given, say why.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/assetgen/manifest.h"

namespace assetgen {

/// A short synthesized effect (0.2–2 s, MP3 mono 22050 Hz) whose sound fits its name and look.
bool writeSound(const Entry&, const std::string& outDir, std::string* err);

/// A voice-over: the look column's words spoken by Festival's HTS voice in the tune they ask
/// for, at the pack's voice loudness, encoded as MP3 (needs the festival and sox programs).
bool writeVoice(const Entry&, const std::string& outDir, std::string* err);
/// Voice-overs as writeVoice, a batch spoken by one Festival process (most of its time is
/// loading the voice); `failed` gets each line that could not be made. True if all were.
bool writeVoices(const std::vector<const Entry*>& lines, const std::string& outDir,
                 const std::function<void(const Entry&, const std::string&)>& failed);

/// A tune: a seamlessly looping melody with bass, or the birthday song, as MP3.
bool writeMusic(const Entry&, const std::string& outDir, std::string* err);

/// A particle-designer plist with its texture embedded (gzip + base64 PNG).
bool writeParticles(const Entry&, const std::string& outDir, std::string* err);

/// A child-figure skeleton JSON with every animation the game plays, plus <stem>.atlas and <stem>.png.
bool writeSkeleton(const Entry&, const std::string& outDir, std::string* err);

/// The localisation dictionary: every key the game looks up, 55 columns, English in column 13.
bool writeLanguage(const Entry&, const std::string& outDir, std::string* err);

}  // namespace assetgen
