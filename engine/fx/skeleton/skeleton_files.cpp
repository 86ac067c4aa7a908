#include "engine/fx/skeleton/skeleton_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "engine/core/background.h"
#include "engine/io/file_utils.h"

namespace engine {

namespace {

// What tells a file changed: its size and modification time.
struct Stamp {
    off_t size = -1;
    int64_t mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {st.st_size, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

class ReadJob : public BackgroundJob {
public:
    ReadJob(std::string json, std::string atlas, float scale)
        : json_(std::move(json)), atlas_(std::move(atlas)), scale_(scale) {}
    SkeletonFiles take() {
        finish();
        return files_;
    }

protected:
    void work() override {
        auto atlas = loadAtlasFile(atlas_);
        if (!atlas) return;
        auto data = loadSkeletonFile(json_, scale_);
        if (!data) return;
        files_.atlas = std::make_shared<const Atlas>(std::move(*atlas));
        files_.data = std::make_shared<const SkeletonData>(std::move(*data));
    }

private:
    std::string json_, atlas_;
    float scale_;
    SkeletonFiles files_;
};

struct Entry {
    Stamp json, atlas;
    std::shared_ptr<ReadJob> job;
};

// Never destroyed: nodes let go at exit must not find it gone.
std::map<std::string, Entry>& entries() {
    static auto* m = new std::map<std::string, Entry>;
    return *m;
}

// The entry for the pair, made (and its job queued, or run below) when missing or out of date;
// null when a file is not found.
Entry* entryFor(const std::string& jsonFile, const std::string& atlasFile, float scale, bool ahead) {
    const FileUtils& fu = FileUtils::getInstance();
    std::string json = fu.locate(jsonFile), atlas = fu.locate(atlasFile);
    if (json.empty() || atlas.empty()) return nullptr;
    // The worker reads by full path and never looks at the search paths.
    std::error_code ec;
    json = std::filesystem::absolute(json, ec).string();
    atlas = std::filesystem::absolute(atlas, ec).string();
    std::string key = json + '\n' + atlas + '\n';
    key.append(reinterpret_cast<const char*>(&scale), sizeof scale);
    const Stamp js = stampOf(json), as = stampOf(atlas);
    Entry& e = entries()[key];
    if (!e.job || !(e.json == js) || !(e.atlas == as)) {
        e = {js, as, std::make_shared<ReadJob>(json, atlas, scale)};
        if (ahead) runInBackground(e.job);
    }
    return &e;
}

}  // namespace

SkeletonFiles loadSkeletonFiles(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    Entry* e = entryFor(jsonFile, atlasFile, scale, false);
    if (!e) {
        // Read as before, for the diagnostics naming what is missing.
        std::string why;
        auto atlas = loadAtlasFile(atlasFile, &why);
        if (atlas) loadSkeletonFile(jsonFile, scale, &why);
        return {};
    }
    SkeletonFiles files = e->job->take();
    if (!files) e->job.reset();  // a broken pair is tried again next time
    return files;
}

void preloadSkeletonFiles(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    entryFor(jsonFile, atlasFile, scale, true);
}

}  // namespace engine
