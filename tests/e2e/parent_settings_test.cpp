// The parent's settings file as the program reads it, and an option given over it.
#include "tests/e2e/e2e_support.h"

namespace e2e {
namespace {

// The music and effects volumes the run set, in order.
std::vector<std::pair<std::string, double>> volumes(const fs::path& trace) {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& e : readTrace(trace))
        if (e["ev"] == "volume") out.emplace_back(e["channel"], e["value"].get<double>());
    return out;
}

TEST_F(RunnerTest, MuteFromTheSettingsFileStartsSilentAndSoundOnTheCommandLineWinsOverIt) {
    // The second line is wrong on purpose: it has to be reported by its number, while the mute on
    // the first line still counts.
    writeText(dir_ / "config/cakeparty/settings.ini", "mute = yes\nshare = maybe\n");
    const std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy", "XDG_CONFIG_HOME=" + (dir_ / "config").string()};
    // Each run gets its own data folder, trace and error file from its name, so nothing the muted
    // run stores can reach the second one. Both share the environment, and so the same settings
    // file.
    auto run = [&](const std::string& name, std::vector<std::string> extra) {
        std::vector<std::string> args = {"--headless", "--until", "6", "--assets", CAKEPARTY_ASSETS, "--data",
                                         (dir_ / name).string(), "--trace", (dir_ / (name + ".jsonl")).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runProgram(CAKEPARTY_EXE, args, dir_ / (name + ".err"), env);
    };
    RunResult r = run("muted", {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("settings.ini:2: share: 'maybe' is not yes or no; yes is used"), std::string::npos) << r.err;
    auto v = volumes(dir_ / "muted.jsonl");
    // Needed before v[0] and v[1] are read.
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(v[0], std::make_pair(std::string("music"), 0.0));
    EXPECT_EQ(v[1], std::make_pair(std::string("effects"), 0.0));
    // Covers the whole run: one later volume above zero, on either channel, fails it.
    for (const auto& [channel, value] : v) EXPECT_EQ(value, 0.0) << channel << " was turned up";

    r = run("sound", {"--sound"});
    ASSERT_EQ(r.status, 0) << r.err;
    v = volumes(dir_ / "sound.jsonl");
    // An empty list would let the loop below pass without showing that sound was on.
    ASSERT_FALSE(v.empty());
    for (const auto& [channel, value] : v) EXPECT_GT(value, 0.0) << channel << " was muted";
}

}  // namespace
}  // namespace e2e
