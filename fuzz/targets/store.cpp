// The settings store read from a file of any content, used, flushed and read back.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/io/user_default.h"

namespace {
// A folder of the run's own, gone when the run ends: the replay in the test suite runs this on
// every build.
struct Scratch {
    std::string dir;
    Scratch() {
        char name[] = "/tmp/cakeparty-fuzz-store-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        dir = name;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const std::string& storePath() {
    static const Scratch scratch;
    static const std::string path = scratch.dir + "/UserDefault.xml";
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(storePath(), std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                        std::streamsize(size));
    auto& store = engine::UserDefault::getInstance();
    store.setStorePath(storePath());  // reads it; a bad one is set aside
    // Set-aside copies would pile up over millions of runs.
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(storePath()).parent_path(), ec))
        if (e.path() != storePath()) fs::remove(e.path(), ec);
    for (const std::string& key : store.keys()) {
        (void)store.getIntegerForKey(key);
        (void)store.getFloatForKey(key);
        (void)store.getStringForKey(key);
        (void)store.getBoolForKey(key);
    }
    const int resets = store.getIntegerForKey("SpineResetData");
    store.setIntegerForKey("SpineResetData", resets);
    if (!store.flush()) std::abort();
    store.reload();
    if (store.getIntegerForKey("SpineResetData") != resets) std::abort();
    return 0;
}
