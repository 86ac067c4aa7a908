// Decoding pictures ahead, on a worker thread: a scene being built asks for its pictures,
// gets their sizes at once from the headers, and the pixels arrive while it is still hidden
// behind a transition. Whoever needs the pixels first and finds them not yet decoded decodes
// them itself (or waits for the worker already at it), so the result never depends on timing.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/background.h"

namespace engine {

class PngBandDecoder;

/// Decodes PNG bytes to a premultiplied ARGB32 surface; null (with the reason) when cairo cannot.
cairo_surface_t* decodePngSurface(const std::vector<uint8_t>& bytes, std::string* why);

/// True when every chunk of the PNG is whole and its checksum holds, from the header to the end
/// chunk: what a truncated or damaged file fails.
bool pngChunksIntact(const std::vector<uint8_t>& bytes);

/// What is wrong with a PNG, in a few words ("bad checksum in chunk IDAT", "image data ends
/// after row 12 of 30", ...); "" when nothing is found. Walks the chunks, then inflates the
/// image data and checks every row's filter byte and the number of rows: slow, for messages.
std::string pngFault(const std::vector<uint8_t>& bytes);

class PngDecodeJob : public BackgroundJob {
public:
    PngDecodeJob(std::vector<uint8_t> bytes, std::string what);
    /// Reads the file at `path` once `after` (the job writing it) is finished, then decodes it.
    PngDecodeJob(std::string path, std::shared_ptr<BackgroundJob> after);
    ~PngDecodeJob() override;

    /// The decoded surface (the caller owns it), or null with `why`; decodes on this thread
    /// when the worker has not started on it, else waits for the worker. Once only.
    cairo_surface_t* take(std::string* why);
    /// What the bytes are, for messages.
    const std::string& what() const { return what_; }

protected:
    void work() override;
    /// Reads the file (when it is one), then decodes a band of rows a step.
    bool step() override;

private:
    std::vector<uint8_t> bytes_;
    std::unique_ptr<PngBandDecoder> decoder_;
    std::shared_ptr<BackgroundJob> after_;
    std::string what_, why_;
    cairo_surface_t* result_ = nullptr;
};

/// Hands `job` to the background worker.
void decodeAhead(const std::shared_ptr<PngDecodeJob>& job);

}  // namespace engine
