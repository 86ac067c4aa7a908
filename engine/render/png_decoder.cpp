#include "engine/render/png_decoder.h"

#include <zlib.h>

#include <cstring>
#include <deque>
#include <thread>

namespace engine {

namespace {

struct ByteReader {
    const std::vector<uint8_t>& bytes;
    size_t pos = 0;
};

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

// One worker: decoding ahead is about taking the work out of the frame, not about many cores.
class Worker {
public:
    static Worker& get() {
        static Worker w;
        return w;
    }
    void push(std::weak_ptr<PngDecodeJob> job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
            queue_.push_back(std::move(job));
        }
        wake_.notify_one();
    }
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

private:
    void loop() {
        for (;;) {
            std::weak_ptr<PngDecodeJob> next;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (stop_) return;
                next = std::move(queue_.front());
                queue_.pop_front();
            }
            // A picture nobody holds any more is not worth decoding.
            if (auto job = next.lock()) job->run();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::weak_ptr<PngDecodeJob>> queue_;
    std::thread thread_;
    bool stop_ = false;
};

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
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, uInt(length + 4));
        if (crc != be32(bytes, at + 8 + length)) return false;
        if (std::memcmp(type, "IDAT", 4) == 0) sawData = true;
        if (std::memcmp(type, "IEND", 4) == 0) return sawData;
        at += 12 + size_t(length);
    }
    return false;
}

PngDecodeJob::PngDecodeJob(std::vector<uint8_t> bytes, std::string what)
    : bytes_(std::move(bytes)), what_(std::move(what)) {}

PngDecodeJob::~PngDecodeJob() {
    if (result_) cairo_surface_destroy(result_);
}

void PngDecodeJob::run() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_ != State::Queued) return;
        state_ = State::Running;
    }
    std::string why;
    cairo_surface_t* s = decodePngSurface(bytes_, &why);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        result_ = s;
        why_ = std::move(why);
        state_ = State::Done;
        std::vector<uint8_t>().swap(bytes_);
    }
    doneSignal_.notify_all();
}

cairo_surface_t* PngDecodeJob::take(std::string* why) {
    run();  // does nothing when the worker has it or is done
    std::unique_lock<std::mutex> lock(mutex_);
    doneSignal_.wait(lock, [this] { return state_ == State::Done; });
    cairo_surface_t* s = result_;
    result_ = nullptr;
    if (why) *why = why_;
    return s;
}

bool PngDecodeJob::done() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::Done;
}

void decodeAhead(const std::shared_ptr<PngDecodeJob>& job) { Worker::get().push(job); }

}  // namespace engine
