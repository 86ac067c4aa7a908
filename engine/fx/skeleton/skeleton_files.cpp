#include "engine/fx/skeleton/skeleton_files.h"

#include <filesystem>
#include <map>

#include "engine/core/background.h"
#include "engine/fx/skeleton/text_file.h"
#include "engine/io/diagnostics.h"

namespace engine {

namespace {

class ReadJob : public BackgroundJob {
public:
    ReadJob(std::string jsonPath, std::string json, std::string atlasPath, std::string atlas, float scale)
        : jsonPath_(std::move(jsonPath)), json_(std::move(json)), atlasPath_(std::move(atlasPath)),
          atlas_(std::move(atlas)), scale_(scale) {}
    SkeletonFiles take() {
        finish();
        return files_;
    }

protected:
    // As loadAtlasFile and loadSkeletonFile do, from the texts read when the job was made.
    void work() override {
        std::string why;
        auto atlas = parseAtlas(atlas_, &why);
        if (!atlas) return diag::report("atlas " + atlasPath_, why);
        atlas->directory = skeleton_detail::directoryOf(atlasPath_);
        auto data = parseSkeletonJson(json_, scale_, &why);
        if (!data) return diag::report("skeleton " + jsonPath_, why);
        files_.atlas = std::make_shared<const Atlas>(std::move(*atlas));
        files_.data = std::make_shared<const SkeletonData>(std::move(*data));
        std::string().swap(json_);
        std::string().swap(atlas_);
    }

private:
    std::string jsonPath_, json_, atlasPath_, atlas_;
    float scale_;
    SkeletonFiles files_;
};

struct Entry {
    std::string json, atlas;  // the texts read
    std::shared_ptr<ReadJob> job;
};

// Never destroyed: nodes let go at exit must not find it gone.
std::map<std::string, Entry>& entries() {
    static auto* m = new std::map<std::string, Entry>;
    return *m;
}

// The entry for the pair, made (its job queued when `ahead`, else run by the caller) when new or
// when either file reads differently now; null when a file cannot be read.
Entry* entryFor(const std::string& jsonFile, const std::string& atlasFile, float scale, bool ahead) {
    std::string why;
    auto json = skeleton_detail::readTextFile(jsonFile, why);
    auto atlas = skeleton_detail::readTextFile(atlasFile, why);
    if (!json || !atlas) return nullptr;
    std::error_code ec;
    const std::string atlasPath = std::filesystem::absolute(atlas->path, ec).string();
    std::string key = json->path + '\n' + atlasPath + '\n';
    key.append(reinterpret_cast<const char*>(&scale), sizeof scale);
    Entry& e = entries()[key];
    // Reading is cheap next to parsing: the texts themselves tell whether the files changed.
    if (!e.job || e.json != json->text || e.atlas != atlas->text) {
        e.json = json->text;
        e.atlas = atlas->text;
        e.job = std::make_shared<ReadJob>(json->path, std::move(json->text), atlasPath, std::move(atlas->text), scale);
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
        if (loadAtlasFile(atlasFile, &why)) loadSkeletonFile(jsonFile, scale, &why);
        return {};
    }
    SkeletonFiles files = e->job->take();
    if (!files) e->job.reset();  // a broken pair is tried (and reported) again next time
    return files;
}

void preloadSkeletonFiles(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    entryFor(jsonFile, atlasFile, scale, true);
}

}  // namespace engine
