/*
 * Renders turned and scaled copies of a picture as background jobs and hands them over by key.
 * prepareStampCopy snapshots the picture and queues a job; the job blits the snapshot through the
 * plan's transform and trims the result; takePreparedStampCopy removes the job and passes its
 * surface to the caller. The table of jobs has no lock, so the functions that use it must stay on
 * one thread, while a job's work touches only its own fields.
 */
#include "engine/render/stamp_copies.h"

#include <cstring>
#include <unordered_map>

#include "engine/core/background.h"
#include "engine/render/affine_blit.h"

namespace engine {

namespace {

}  // namespace

// A wholly transparent copy keeps one pixel.
cairo_surface_t* cropToInk(cairo_surface_t* s, bool alphaOnly) {
    // Takes over s and returns either s or a smaller replacement. With ink in columns 3 to 6 and
    // rows 2 to 4, the result is 4 x 3 with device offset (-3, -2), so painting it at the same
    // origin puts the ink where it was.
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    auto pixel = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(data + size_t(y) * stride)[x]; };
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixel(x, y) >> 24) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 < 0) x0 = y0 = x1 = y1 = 0;
    // An uncut copy is returned as it is only when colour is kept; alphaOnly still needs the
    // change of format.
    if (!alphaOnly && x0 == 0 && y0 == 0 && x1 == w - 1 && y1 == h - 1) return s;
    cairo_surface_t* out =
        cairo_image_surface_create(alphaOnly ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, x1 - x0 + 1, y1 - y0 + 1);
    // Without memory for the smaller surface the uncut ARGB32 one is returned, even for alphaOnly,
    // so the format is not certain from the plan.
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(out);
        return s;
    }
    unsigned char* o = cairo_image_surface_get_data(out);
    const int ostride = cairo_image_surface_get_stride(out);
    for (int y = y0; y <= y1; ++y) {
        unsigned char* row = o + size_t(y - y0) * ostride;
        if (alphaOnly) {
            for (int x = x0; x <= x1; ++x) row[x - x0] = uint8_t(pixel(x, y) >> 24);
        } else {
            std::memcpy(row, data + size_t(y) * stride + size_t(x0) * 4, size_t(x1 - x0 + 1) * 4);
        }
    }
    cairo_surface_mark_dirty(out);
    cairo_surface_set_device_offset(out, -x0, -y0);
    cairo_surface_destroy(s);
    return out;
}

namespace {

class StampCopyJob : public BackgroundJob {
public:
    StampCopyJob(std::shared_ptr<cairo_surface_t> picture, uint64_t owner, const StampCopyPlan& plan)
        : picture_(std::move(picture)), owner_(owner), plan_(plan) {}
    ~StampCopyJob() override {
        if (copy_) cairo_surface_destroy(copy_);
    }
    // After finish() the surface belongs to the caller; clearing copy_ keeps the destructor from
    // freeing it too. Null means the copy could not be made.
    cairo_surface_t* take() {
        finish();
        cairo_surface_t* c = copy_;
        copy_ = nullptr;
        return c;
    }
    uint64_t owner() const { return owner_; }

protected:
    void work() override {
        copy_ = makeStampCopy(picture_.get(), plan_);
        // Gives up this job's share of the snapshot at once, since a finished job may wait long in
        // the table.
        picture_.reset();
    }

private:
    std::shared_ptr<cairo_surface_t> picture_;
    uint64_t owner_;
    StampCopyPlan plan_;
    cairo_surface_t* copy_ = nullptr;
};

struct Prepared {
    std::unordered_map<std::string, std::shared_ptr<StampCopyJob>> byKey;
    // The last picture copied for the worker, so the copies of one brush share one.
    uint64_t pictureOwner = 0, pictureVersion = 0;
    // Only compared, never read through.
    cairo_surface_t* pictureSeen = nullptr;
    std::shared_ptr<cairo_surface_t> picture;
};

// Never destroyed: pictures let go at exit still ask it to forget them.
Prepared& prepared() {
    static Prepared* p = new Prepared;
    return *p;
}

}  // namespace

std::shared_ptr<cairo_surface_t> privateCopy(cairo_surface_t* s) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_t* c = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(c) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(c);
        return nullptr;
    }
    cairo_surface_flush(s);
    const int ss = cairo_image_surface_get_stride(s), cs = cairo_image_surface_get_stride(c);
    // Row by row, as the two surfaces may have different strides.
    for (int y = 0; y < h; ++y)
        std::memcpy(cairo_image_surface_get_data(c) + size_t(y) * cs, cairo_image_surface_get_data(s) + size_t(y) * ss,
                    size_t(w) * 4);
    cairo_surface_mark_dirty(c);
    return {c, cairo_surface_destroy};
}

// The new surface starts transparent, so OVER at full opacity leaves just the transformed picture.
cairo_surface_t* makeStampCopy(cairo_surface_t* picture, const StampCopyPlan& plan) {
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, plan.width, plan.height);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS || !blitAffine(copy, picture, plan.toCopy, 255, CAIRO_OPERATOR_OVER)) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    cairo_surface_flush(copy);
    return cropToInk(copy, plan.alphaOnly);
}

void prepareStampCopy(const std::string& key, uint64_t owner, uint64_t version, cairo_surface_t* picture,
                      const StampCopyPlan& plan) {
    Prepared& p = prepared();
    // A key already present wins whatever the version or plan, so the key must tell differing
    // copies apart.
    if (p.byKey.count(key)) return;
    // A changed picture gets a new snapshot; jobs already queued keep the old one alive through
    // their own pointers.
    if (!p.picture || p.pictureOwner != owner || p.pictureVersion != version || p.pictureSeen != picture) {
        p.picture = privateCopy(picture);
        p.pictureOwner = owner;
        p.pictureVersion = version;
        p.pictureSeen = picture;
    }
    if (!p.picture) return;
    auto job = std::make_shared<StampCopyJob>(p.picture, owner, plan);
    p.byKey.emplace(key, job);
    runInBackground(job);
}

cairo_surface_t* takePreparedStampCopy(const std::string& key) {
    Prepared& p = prepared();
    const auto it = p.byKey.find(key);
    if (it == p.byKey.end()) return nullptr;
    const std::shared_ptr<StampCopyJob> job = std::move(it->second);
    // Erased even if the job yields null, so the key can be prepared again.
    p.byKey.erase(it);
    return job->take();
}

size_t preparedStampCopies() { return prepared().byKey.size(); }

void forgetPreparedStampCopies(uint64_t owner) {
    Prepared& p = prepared();
    for (auto it = p.byKey.begin(); it != p.byKey.end();)
        it = it->second->owner() == owner ? p.byKey.erase(it) : std::next(it);
    // Also drops the shared snapshot, which would otherwise stay until another picture replaced
    // it.
    if (p.pictureOwner == owner) p.picture.reset(), p.pictureSeen = nullptr, p.pictureOwner = 0;
}

}  // namespace engine
