// assetgen: builds the placeholder asset pack from the manifest.
//   assetgen --manifest FILE --out DIR [--only NAME] [--jobs N]
//   assetgen --icons DIR --icon-name NAME     the program's icons for desktops
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/icons.h"
#include "tools/assetgen/manifest.h"
#include "tools/assetgen/pictures.h"

#if __has_include("tools/assetgen/generators.h")
#include "tools/assetgen/generators.h"
// Without this macro, voice entries get no work at all, and the kinds made by the generators fall
// through to the final return in generate() and count as done.
#define ASSETGEN_HAVE_GENERATORS 1
#endif

namespace fs = std::filesystem;
using assetgen::Entry;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: assetgen --manifest FILE --out DIR [--only NAME] [--jobs N]\n"
                 "       assetgen --icons DIR --icon-name NAME\n");
    return 2;
}

// Makes one entry; atlas and page rows come with their skeleton and are checked afterwards.
bool generate(const Entry& e, const std::string& out, std::string* err) {
    if (e.kind == "picture") return assetgen::writePicture(e, out, err);
    if (e.kind == "atlas" || e.kind == "page") return true;
#ifdef ASSETGEN_HAVE_GENERATORS
    if (e.kind == "sound") return assetgen::writeSound(e, out, err);
    if (e.kind == "music") return assetgen::writeMusic(e, out, err);
    if (e.kind == "particles") return assetgen::writeParticles(e, out, err);
    if (e.kind == "skeleton") return assetgen::writeSkeleton(e, out, err);
    if (e.kind == "strings") return assetgen::writeLanguage(e, out, err);
#endif
    return true;  // no generator built for this kind
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifest, out, only, icons, iconName;
    unsigned jobs = std::thread::hardware_concurrency();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Each option takes a value, so the loop reads arguments in pairs. An option standing
        // last, such as a bare "--jobs", ends in the usage text and exit code 2.
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i];
        if (a == "--manifest") manifest = v;
        else if (a == "--out") out = v;
        else if (a == "--only") only = v;
        else if (a == "--icons") icons = v;
        else if (a == "--icon-name") iconName = v;
        else if (a == "--jobs") {
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            // strtol stops at the first character it cannot use, so "4x" leaves *end at 'x' and is
            // refused. An empty value converts to 0 and fails the lower bound, and the upper bound
            // keeps the cast to unsigned exact.
            if (!end || *end || n < 1 || n > 256) return usage();
            jobs = static_cast<unsigned>(n);
        } else return usage();
    }
    // Icon mode is settled before the manifest and output checks, so it runs without either of
    // those options.
    if (!icons.empty()) {
        std::string err;
        if (iconName.empty()) return usage();
        if (assetgen::writeIcons(icons, iconName, &err)) return 0;
        std::fprintf(stderr, "assetgen: %s\n", err.c_str());
        return 1;
    }
    if (manifest.empty() || out.empty()) return usage();
    // hardware_concurrency() may return 0 when the count is unknown. Zero jobs would start no
    // thread and leave the whole work list undone.
    if (jobs == 0) jobs = 1;

    std::string error;
    std::vector<Entry> entries = assetgen::readManifest(manifest, &error);
    // Failure is read from the error text, not from an empty list, so a manifest without rows is
    // not an error here.
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", manifest.c_str(), error.c_str());
        return 1;
    }
    if (!only.empty()) {
        std::vector<Entry> picked;
        for (auto& e : entries)
            if (e.name == only) picked.push_back(e);
        if (picked.empty()) {
            std::fprintf(stderr, "%s: no entry named '%s'\n", manifest.c_str(), only.c_str());
            return 1;
        }
        entries = std::move(picked);
    }
    // An existing directory is not an error for create_directories. It has to be there before the
    // workers start writing into it.
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot create: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }

    std::mutex failMutex;
    std::vector<std::string> failures;
    // Workers call this concurrently, and writeVoices gets it as its callback, hence the lock.
    // With several workers the messages are in order of failure, not of the manifest.
    auto failed = [&](const Entry& e, const std::string& why) {
        std::lock_guard<std::mutex> lock(failMutex);
        failures.push_back(e.name + " (line " + std::to_string(e.line) + "): " + why);
    };

    auto make = [&](const Entry& e) {
        std::string err;
        bool ok = false;
        // An exception that left a thread's function would end the whole program, so it becomes a
        // failure of this one entry and the other entries go on.
        try {
            ok = generate(e, out, &err);
        } catch (const std::exception& x) {
            err = x.what();
        }
        if (!ok) failed(e, err.empty() ? "failed" : err);
    };
    // Voices first, in one batch a worker (each batch starts the speech program once), then
    // the many quick files.
    std::vector<std::function<void()>> work;
#ifdef ASSETGEN_HAVE_GENERATORS
    // These pointers refer into entries, which must not grow, shrink or move from here until the
    // workers are joined.
    std::vector<const Entry*> voices;
    for (const auto& e : entries)
        if (e.kind == "voice") voices.push_back(&e);
    // One batch for every eight voices, rounded up, but no more than there are jobs: 20 voices
    // give 27 / 8 = 3 batches with 8 jobs and 2 batches with 2 jobs. No voices give no batches, so
    // the stride below is not zero when it is used.
    const size_t batches = std::min<size_t>(jobs, (voices.size() + 7) / 8);
    // b is copied because it changes with the loop, while the other captures are locals of main
    // that outlive the joined threads.
    for (size_t b = 0; b < batches; ++b)
        work.push_back([&, b] {
            std::vector<const Entry*> mine;
            // Voices are dealt out in turn, so batch sizes differ by at most one: with 3 batches,
            // batch 1 takes voices 1, 4, 7 and so on.
            for (size_t i = b; i < voices.size(); i += batches) mine.push_back(voices[i]);
            assetgen::writeVoices(mine, out, failed);
        });
#endif
    // The captured e names an element of entries, not a loop copy, so it stays valid when the task
    // runs later.
    for (const auto& e : entries)
        if (e.kind != "voice") work.push_back([&] { make(e); });
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // fetch_add gives each index to exactly one worker, and the list no longer changes, so no
        // lock is needed. A worker stops at its first index past the end.
        for (size_t i; (i = next.fetch_add(1)) < work.size();) work[i]();
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::min<size_t>(jobs, work.size()); ++t) pool.emplace_back(worker);
    // All threads must finish before the files are looked for and failures is read without its
    // lock.
    for (auto& t : pool) t.join();

#ifdef ASSETGEN_HAVE_GENERATORS
    // Atlases and pages are written by their skeleton's writer.
    for (const auto& e : entries)
        if ((e.kind == "atlas" || e.kind == "page") && !fs::exists(fs::path(out) / e.name))
            failed(e, "not written by its skeleton");
#endif

    for (const auto& f : failures) std::fprintf(stderr, "assetgen: %s\n", f.c_str());
    // A failed entry does not stop the others; it shows in the exit code once everything has been
    // tried.
    return failures.empty() ? 0 : 1;
}
