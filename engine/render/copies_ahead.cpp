/*
 * Has resampled copies of pictures made by background jobs and hands each over by its key. prepare
 * starts a job or renews the frame stamp of one already held, take removes the entry and waits for
 * or does the remaining work, and forgetOlder drops entries no longer asked for. Jobs for the same
 * pixels share one private copy.
 */
#include "engine/render/copies_ahead.h"

#include <algorithm>

#include "engine/core/background.h"
#include "engine/render/stamp_copies.h"

namespace engine {

class CopiesAhead::Job : public BackgroundJob {
public:
    Job(std::shared_ptr<cairo_surface_t> picture, const CopyPlan& plan) : picture_(std::move(picture)), plan_(plan) {}
    ~Job() override {
        if (copy_) cairo_surface_destroy(copy_);
    }
    cairo_surface_t* take(bool* opaque) {
        // copy_ and opaque_ may be read only after finish; clearing copy_ then passes ownership to
        // the caller, so the destructor does not free it.
        finish();
        cairo_surface_t* c = copy_;
        copy_ = nullptr;
        *opaque = opaque_;
        return c;
    }

protected:
    void work() override {
        copy_ = makePreparedCopy(picture_.get(), plan_, &opaque_);
        // Lets go of the shared pixels at once, though the finished job may wait long to be taken.
        picture_.reset();
    }

private:
    std::shared_ptr<cairo_surface_t> picture_;
    CopyPlan plan_;
    cairo_surface_t* copy_ = nullptr;
    bool opaque_ = false;
};

void CopiesAhead::prepare(const std::string& key, const std::string& pixels, cairo_surface_t* surface,
                          const CopyPlan& plan, uint64_t frame, bool early) {
    if (auto it = jobs_.find(key); it != jobs_.end()) {
        // Only the stamp changes: the entry keeps its first plan and early flag.
        it->second.asked = frame;
        return;
    }
    if (jobs_.size() >= kMost) {
        // The one asked for longest ago makes room: a picture that moves asks for a new one each frame.
        auto oldest = std::min_element(jobs_.begin(), jobs_.end(),
                                       [](const auto& a, const auto& b) { return a.second.asked < b.second.asked; });
        jobs_.erase(oldest);
    }
    if (!picture_ || copied_ != pixels) {
        picture_ = privateCopy(surface);
        copied_ = pixels;
    }
    if (!picture_) return;
    auto job = std::make_shared<Job>(picture_, plan);
    jobs_.emplace(key, Entry{job, frame, early});
    runInBackground(job);
}

cairo_surface_t* CopiesAhead::take(const std::string& key, bool due, bool* opaque) {
    auto it = jobs_.find(key);
    if (it == jobs_.end() || (!due && !(it->second.early && it->second.job->done()))) return nullptr;
    // The job is moved out first because erasing destroys the entry holding it.
    const std::shared_ptr<Job> job = std::move(it->second.job);
    jobs_.erase(it);
    letGoOfPicture();
    return job->take(opaque);
}

bool CopiesAhead::anyEarly() const {
    return std::any_of(jobs_.begin(), jobs_.end(), [](const auto& e) { return e.second.early; });
}

bool CopiesAhead::stillMaking(const std::string& key) const {
    const auto it = jobs_.find(key);
    return it != jobs_.end() && it->second.early && !it->second.job->done();
}

void CopiesAhead::forgetOlder(uint64_t frame, uint64_t frames) {
    // Added rather than subtracted, since frame - frames would wrap in the first frames. With
    // frames 5, one asked for at 10 stays at frame 15 and goes at 16.
    std::erase_if(jobs_, [&](const auto& e) { return e.second.asked + frames < frame; });
    letGoOfPicture();
}

void CopiesAhead::letGoOfPicture() {
    if (!jobs_.empty()) return;
    picture_.reset();
    copied_.clear();
}

}  // namespace engine
