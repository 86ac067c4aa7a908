/*
 * Turns PNG bytes into ARGB32 cairo surfaces, in one call or step by step as a background job, and
 * puts into words what is wrong with bytes cairo refuses. The one-call decoder feeds cairo from
 * memory; when that fails and a reason is wanted, it runs the slow diagnosis: the chunk walk, the
 * header fields, then the image data inflated and counted against the rows the header promises.
 * The job passes its bytes to a band decoder, one band a step, and holds the surface until it is
 * taken, after which the caller owns it.
 */
#include "engine/render/png_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>

#include "engine/io/file_utils.h"
#include "engine/render/png_bands.h"

namespace engine {

namespace {

// Refers to the bytes instead of copying them, so the vector must outlive the read.
struct ByteReader {
    const std::vector<uint8_t>& bytes;
    size_t pos = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<ByteReader*>(closure);
    // pos never passes the size, so the subtraction cannot wrap. A request for more than is left
    // fails whole: nothing is copied and pos stays put.
    if (r->bytes.size() - r->pos < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes.data() + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// Big-endian, as PNG stores its numbers. There is no bounds check, so callers first make sure that
// at + 3 lies inside.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

std::string chunkName(const unsigned char* type) {
    std::string n;
    // A byte that is not a letter becomes '?', which keeps a damaged type readable in a message.
    for (int i = 0; i < 4; ++i) n += std::isalpha(type[i]) ? char(type[i]) : '?';
    return n;
}

// The first fault in the chunk layout, "" when every chunk is whole with its checksum, the
// header comes first and image data comes before the end. Fills `data` with the image data.
std::string chunkFault(const std::vector<uint8_t>& bytes, std::vector<const uint8_t*>* data = nullptr,
                       std::vector<size_t>* sizes = nullptr) {
    if (bytes.size() < 8) return "not a PNG picture";
    size_t at = 8;  // after the signature
    bool first = true, sawData = false;
    // 12 bytes is the smallest chunk: length, type and checksum around no data.
    while (bytes.size() - at >= 12) {
        const uint32_t length = be32(bytes, at);
        const unsigned char* type = bytes.data() + at + 4;
        // Compared with what is left, not added to `at`, so a huge length cannot overflow. A chunk
        // with 100 bytes of data needs 112 bytes from `at`. Passing this test also keeps `at`
        // within the bytes after the step at the loop's end.
        if (length > bytes.size() - at - 12) return "chunk " + chunkName(type) + " cut short";
        if (first && std::memcmp(type, "IHDR", 4) != 0) return "the first chunk is not the header";
        first = false;
        // The checksum covers the type and the data but not the length field, hence length + 4
        // bytes starting at the type.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, uInt(length + 4));
        if (crc != be32(bytes, at + 8 + length)) return "bad checksum in chunk " + chunkName(type);
        if (std::memcmp(type, "IDAT", 4) == 0) {
            sawData = true;
            // A pointer into `bytes`, not a copy: the vector must stay unchanged while the lists
            // are in use.
            if (data) data->push_back(bytes.data() + at + 8);
            if (sizes) sizes->push_back(length);
        }
        // The walk stops here, so bytes after the end chunk are not looked at.
        if (std::memcmp(type, "IEND", 4) == 0) return sawData ? "" : "no image data";
        at += 12 + size_t(length);
    }
    return "the file ends before the end chunk";
}

// Bytes of one filtered row (without its filter byte) for `width` pixels of `bits` each.
uint64_t rowBytes(uint64_t width, unsigned bits) { return (width * bits + 7) / 8; }

// The rows the image data must hold, pass by pass: (rows, bytes a row without its filter byte).
std::vector<std::pair<uint64_t, uint64_t>> expectedRows(uint32_t w, uint32_t h, unsigned bits, bool interlaced) {
    if (!interlaced) return {{h, rowBytes(w, bits)}};
    // One line a pass: first column, first row, column step, row step.
    static constexpr int kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::vector<std::pair<uint64_t, uint64_t>> passes;
    for (const auto& p : kAdam7) {
        // Columns of this pass, rounded up: for w = 10 the first pass has (10 - 0 + 7) / 8 = 2 and
        // the second, starting at column 4, has (10 - 4 + 7) / 8 = 1. The comparison before it
        // keeps the unsigned subtraction from wrapping when the picture is narrower than the
        // start.
        const uint64_t pw = w > uint32_t(p[0]) ? (w - p[0] + p[2] - 1) / p[2] : 0;
        const uint64_t ph = h > uint32_t(p[1]) ? (h - p[1] + p[3] - 1) / p[3] : 0;
        // A pass without pixels has no rows in the stream, not even filter bytes. dataFault()
        // relies on passes holding at least one row of at least one byte.
        if (pw && ph) passes.emplace_back(ph, rowBytes(pw, bits));
    }
    return passes;
}

// Bits a pixel for a colour type and bit depth the format allows; 0 when it allows no such pair.
unsigned pixelBits(unsigned colourType, unsigned depth) {
    const auto depthIn = [depth](std::initializer_list<unsigned> allowed) {
        return std::find(allowed.begin(), allowed.end(), depth) != allowed.end();
    };
    // The depth times the samples in a pixel: one for grey (0) and palette (3), three for RGB (2),
    // two for grey with alpha (4), four for RGBA (6).
    switch (colourType) {
    case 0: return depthIn({1, 2, 4, 8, 16}) ? depth : 0;
    case 2: return depthIn({8, 16}) ? 3 * depth : 0;
    case 3: return depthIn({1, 2, 4, 8}) ? depth : 0;
    case 4: return depthIn({8, 16}) ? 2 * depth : 0;
    case 6: return depthIn({8, 16}) ? 4 * depth : 0;
    default: return 0;
    }
}

// Inflates the image data a buffer at a time and follows the rows through it.
std::string dataFault(const std::vector<const uint8_t*>& data, const std::vector<size_t>& sizes,
                      const std::vector<std::pair<uint64_t, uint64_t>>& passes) {
    uint64_t totalRows = 0;
    for (const auto& [rows, bytes] : passes) totalRows += rows;
    z_stream z{};
    // Without an inflater there is no verdict; the empty answer makes decodePngSurface() fall back
    // to its general message.
    if (inflateInit(&z) != Z_OK) return "";
    size_t pass = 0;
    uint64_t row = 0, rowsDone = 0, leftInRow = 0;  // leftInRow 0: the next byte is a filter byte
    std::string fault;
    uint8_t out[1 << 16];
    int status = Z_OK;
    // The image data chunks together hold one zlib stream, so the inflater and the row counters
    // carry on from chunk to chunk; a row may begin in one and end in another.
    for (size_t i = 0; i < data.size() && status != Z_STREAM_END && fault.empty(); ++i) {
        z.next_in = const_cast<Bytef*>(data[i]);
        z.avail_in = uInt(sizes[i]);
        // Z_OK with no input left may still mean output that did not fit into `out`, so inflate is
        // called once more before moving on.
        while ((z.avail_in > 0 || status == Z_OK) && status != Z_STREAM_END && fault.empty()) {
            z.next_out = out;
            z.avail_out = sizeof out;
            status = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR just says that this call could make no progress, as when a chunk is used
            // up; the next chunk's bytes let it go on.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                fault = std::string("image data cannot be inflated (") + (z.msg ? z.msg : "bad deflate data") + ")";
                break;
            }
            const size_t got = sizeof out - z.avail_out;
            for (size_t k = 0; k < got && fault.empty();) {
                if (leftInRow == 0) {  // a row starts with its filter byte
                    // Must come before passes[pass] is read: after the last row `pass` is one past
                    // the end.
                    if (rowsDone == totalRows) {
                        fault = "image data goes on past the last row";
                        break;
                    }
                    if (out[k] > 4)
                        fault = "row " + std::to_string(rowsDone + 1) + " has filter type " + std::to_string(out[k]) +
                                " (0 to 4 exist)";
                    leftInRow = passes[pass].second;
                    ++k;
                    continue;
                }
                // Skips what this buffer holds of the row. With 100000 bytes to a row and a full
                // buffer beginning at its filter byte, 65535 are taken and 34465 stay in leftInRow
                // for the next round.
                const size_t take = size_t(std::min<uint64_t>(leftInRow, got - k));
                leftInRow -= take;
                k += take;
                if (leftInRow == 0) {
                    ++rowsDone;
                    if (++row == passes[pass].first) {
                        row = 0;
                        ++pass;
                    }
                }
            }
            if (got == 0 && z.avail_in == 0) break;
        }
    }
    inflateEnd(&z);
    if (!fault.empty()) return fault;
    // Missing rows are reported ahead of a missing stream end, because the row number says more.
    // The check after this one catches data that has its rows but not the end of the zlib stream.
    if (rowsDone < totalRows)
        return "image data ends after row " + std::to_string(rowsDone) + " of " + std::to_string(totalRows);
    if (status != Z_STREAM_END) return "image data stream is cut short";
    return "";
}

}  // namespace

cairo_surface_t* decodePngSurface(const std::vector<uint8_t>& bytes, std::string* why) {
    ByteReader reader{bytes};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readBytes, &reader);
    // cairo reports failure through an error surface, not a null pointer, so the status is what
    // gets tested, and the failed surface is still destroyed below.
    const cairo_status_t st = cairo_surface_status(s);
    if (st != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(s) <= 0 ||
        cairo_image_surface_get_height(s) <= 0) {
        if (why) {
            // cairo names every libpng failure "out of memory"; say what is wrong with the file.
            const std::string fault = st != CAIRO_STATUS_SUCCESS ? pngFault(bytes) : "";
            *why = st == CAIRO_STATUS_SUCCESS ? "picture has no pixels"
                   : !fault.empty()           ? "corrupt PNG: " + fault
                                              : std::string("corrupt PNG: the decoder refused it");
        }
        cairo_surface_destroy(s);
        return nullptr;
    }
    if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32) return s;
    // Every picture ends up ARGB32, whatever the PNG held (RGB24, A8).
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                      cairo_image_surface_get_height(s));
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, s, 0, 0);
    // Copies the pixels, alpha included, instead of blending them over the new surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return out;
}

// Costs a checksum pass over the chunks but inflates nothing.
bool pngChunksIntact(const std::vector<uint8_t>& bytes) { return chunkFault(bytes).empty(); }

std::string pngFault(const std::vector<uint8_t>& bytes) {
    std::vector<const uint8_t*> data;
    std::vector<size_t> sizes;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return "not a PNG picture";
    // 33 bytes: the signature, then a header chunk of 12 bytes around 13 of data. This keeps the
    // header reads below, up to byte 28, in range.
    if (bytes.size() < 8 + 12 + 13) return "too short for a PNG";
    // Once this passes, the first chunk is known to be IHDR and undamaged, so the fields read
    // below are what the file's writer put there.
    if (std::string fault = chunkFault(bytes, &data, &sizes); !fault.empty()) return fault;
    if (be32(bytes, 8) != 13) return "the header chunk has the wrong length";
    // The header's data starts at 16: 8 bytes of signature, 4 of length, 4 of type.
    const uint32_t w = be32(bytes, 16), h = be32(bytes, 20);
    const uint8_t* f = bytes.data() + 24;  // depth, colour type, compression, filter, interlace
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return "bad size in the header";
    const unsigned bits = pixelBits(f[1], f[0]);
    if (!bits)
        return "colour type " + std::to_string(f[1]) + " at " + std::to_string(f[0]) + " bits is not a PNG format";
    if (f[2] != 0 || f[3] != 0 || f[4] > 1) return "unknown compression, filter or interlace method in the header";
    return dataFault(data, sizes, expectedRows(w, h, bits, f[4] == 1));
}

PngDecodeJob::PngDecodeJob(std::vector<uint8_t> bytes, std::string what)
    : bytes_(std::move(bytes)), what_(std::move(what)) {}

PngDecodeJob::~PngDecodeJob() {
    if (result_) cairo_surface_destroy(result_);
}

// `after` must not be null: step() reads the file only when there is a job to wait for. what_
// serves both as the path and as the name in messages.
PngDecodeJob::PngDecodeJob(std::string path, std::shared_ptr<BackgroundJob> after)
    : after_(std::move(after)), what_(std::move(path)) {}

void PngDecodeJob::work() {
    while (!step()) {
    }
}

// The first call prepares the decoder and also decodes a band; later calls decode one band each.
bool PngDecodeJob::step() {
    if (!decoder_) {
        if (after_) {
            // The file is not complete until the job writing it has finished, so the read has to
            // wait for it.
            after_->finish();
            after_.reset();
            auto bytes = FileUtils::readFileAt(what_);
            if (!bytes) {
                why_ = "cannot read the picture";
                return true;
            }
            bytes_ = std::move(*bytes);
        }
        // The decoder keeps a reference to bytes_, which must not change until the decoder is
        // gone.
        decoder_ = std::make_unique<PngBandDecoder>(bytes_);
    }
    if (!decoder_->step()) return false;
    result_ = decoder_->take(&why_);
    // The decoder goes before the bytes it refers to. Swapping with an empty vector gives the
    // memory back, which clear() would not.
    decoder_.reset();
    std::vector<uint8_t>().swap(bytes_);
    return true;
}

cairo_surface_t* PngDecodeJob::take(std::string* why) {
    // Comes first because result_ and why_ are filled in by the steps, which may be running on the
    // worker.
    finish();
    cairo_surface_t* s = result_;
    result_ = nullptr;
    if (why) *why = why_;
    return s;
}

void decodeAhead(const std::shared_ptr<PngDecodeJob>& job) { runInBackground(job); }

}  // namespace engine
