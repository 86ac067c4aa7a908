/*
 * Turns PNG bytes into cairo ARGB32 surfaces, on a worker thread or on the caller's. A
 * PngDecodeJob carries either the bytes or a path with an earlier job to wait for; its work()
 * fills result_ and why_, and take() finishes the job and hands both over. pngChunksIntact decodes
 * nothing: it walks the chunks and compares their checksums.
 */
#include "engine/render/png_decoder.h"

#include <zlib.h>

#include <cstring>

#include "engine/io/file_utils.h"

namespace engine {

namespace {

struct ByteReader {
    const std::vector<uint8_t>& bytes;
    size_t pos = 0;
};

// Gives cairo exactly `length` bytes or an error, so a short buffer ends as a read error. pos
// never passes the size, so the subtraction cannot wrap.
cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<ByteReader*>(closure);
    if (r->bytes.size() - r->pos < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes.data() + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

}  // namespace

cairo_surface_t* decodePngSurface(const std::vector<uint8_t>& bytes, std::string* why) {
    ByteReader reader{bytes};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readBytes, &reader);
    const cairo_status_t st = cairo_surface_status(s);
    if (st != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(s) <= 0 ||
        cairo_image_surface_get_height(s) <= 0) {
        if (why)
            *why = st != CAIRO_STATUS_SUCCESS
                       ? std::string("corrupt or truncated PNG data (") + cairo_status_to_string(st) + ")"
                       : "picture has no pixels";
        cairo_surface_destroy(s);
        return nullptr;
    }
    if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32) return s;
    // Every picture ends up ARGB32, whatever the PNG held (RGB24, A8).
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                      cairo_image_surface_get_height(s));
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return out;
}

bool pngChunksIntact(const std::vector<uint8_t>& bytes) {
    size_t at = 8;  // after the signature
    bool first = true, sawData = false;
    while (bytes.size() - at >= 12) {
        const uint32_t length = be32(bytes, at);
        if (length > bytes.size() - at - 12) return false;
        const unsigned char* type = bytes.data() + at + 4;
        if (first && std::memcmp(type, "IHDR", 4) != 0) return false;
        first = false;
        // The checksum covers the type and the data but not the length field: 17 bytes for a
        // 13-byte IHDR.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, uInt(length + 4));
        if (crc != be32(bytes, at + 8 + length)) return false;
        if (std::memcmp(type, "IDAT", 4) == 0) sawData = true;
        if (std::memcmp(type, "IEND", 4) == 0) return sawData;
        // Length, type and checksum take 12 bytes: a 13-byte IHDR at 8 puts the next chunk at 33.
        at += 12 + size_t(length);
    }
    return false;
}

PngDecodeJob::PngDecodeJob(std::vector<uint8_t> bytes, std::string what)
    : bytes_(std::move(bytes)), what_(std::move(what)) {}

PngDecodeJob::~PngDecodeJob() {
    if (result_) cairo_surface_destroy(result_);
}

PngDecodeJob::PngDecodeJob(std::string path, std::shared_ptr<BackgroundJob> after)
    : after_(std::move(after)), what_(std::move(path)) {}

void PngDecodeJob::work() {
    // The file may not be whole until the job writing it is done, so that comes first.
    if (after_) {
        after_->finish();
        after_.reset();
        auto bytes = FileUtils::readFileAt(what_);
        if (!bytes) {
            why_ = "cannot read the picture";
            return;
        }
        bytes_ = std::move(*bytes);
    }
    result_ = decodePngSurface(bytes_, &why_);
    // Swapping with an empty vector gives the memory back now; clear() would keep the capacity
    // while the job lives.
    std::vector<uint8_t>().swap(bytes_);
}

// Clearing result_ hands ownership to the caller, or the destructor would free the surface as
// well; a second call gets null.
cairo_surface_t* PngDecodeJob::take(std::string* why) {
    finish();
    cairo_surface_t* s = result_;
    result_ = nullptr;
    if (why) *why = why_;
    return s;
}

void decodeAhead(const std::shared_ptr<PngDecodeJob>& job) { runInBackground(job); }

}  // namespace engine
