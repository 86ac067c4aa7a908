// Running the cakeparty program in tests and reading what it leaves.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::string err;
    std::string out;
};

using testsupport::readText;
using testsupport::writeText;

/// A program started with `args`, standard error and output captured (to `errFile` and beside
/// it), in the environment plus `env`, in the folder `cwd` (or this one). Killed if it is still
/// running when the object goes.
class Child {
public:
    Child(const std::string& program, const std::vector<std::string>& args, const fs::path& errFile,
          const std::vector<std::string>& env = {}, const fs::path& cwd = {})
        : errFile_(errFile), outFile_(fs::path(errFile).concat(".out")) {
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        // `env` overrides what the test program has: a name set there is not passed on twice.
        std::vector<std::string> envStore = env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            const std::string name = v.substr(0, v.find('='));
            bool overridden = false;
            for (const auto& o : env) overridden = overridden || o.rfind(name + "=", 0) == 0;
            if (!overridden) envStore.push_back(v);
        }
        std::vector<char*> envp;
        for (auto& e : envStore) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 2, errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 1, outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
        if (const int failed = posix_spawnp(&pid_, program.c_str(), &fa, nullptr, argv.data(), envp.data())) {
            pid_ = 0;
            error_ = "could not start " + program + ": " + std::strerror(failed);
        }
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Child() {
        if (running()) {
            kill(pid_, SIGKILL);
            wait();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    /// True until it has ended (or when it never started: false).
    bool running() {
        if (pid_ == 0 || ended_) return false;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) != pid_) return true;
        end(st);
        return false;
    }
    void signal(int sig) {
        if (running()) kill(pid_, sig);
    }
    /// Waits for the end, but not past `most`: false if it is still running then.
    bool waitAtMost(std::chrono::milliseconds most) {
        const auto until = std::chrono::steady_clock::now() + most;
        while (running()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    /// Waits for the end: its status (-1 when it never started), what it wrote.
    RunResult wait() {
        if (pid_ != 0 && !ended_) {
            int st = 0;
            while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
            }
            end(st);
        }
        RunResult r;
        r.status = status_;
        r.err = error_.empty() ? readText(errFile_) : error_;
        r.out = readText(outFile_);
        return r;
    }

private:
    void end(int st) {
        ended_ = true;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }

    fs::path errFile_, outFile_;
    pid_t pid_ = 0;
    bool ended_ = false;
    int status_ = -1;
    std::string error_;
};

/// Runs `program` as Child does and waits for it to end.
inline RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& errFile,
                            const std::vector<std::string>& env = {}, const fs::path& cwd = {}) {
    return Child(program, args, errFile, env, cwd).wait();
}

inline std::vector<nlohmann::json> readTrace(const fs::path& p) {
    std::vector<nlohmann::json> out;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

/// A temporary folder per test for data, shots, scripts and traces.
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()) << "no temporary folder"; }

    fs::path script(const std::string& text) {
        const fs::path p = dir_ / (std::to_string(++scripts_).insert(0, 1, 's') + ".script");
        writeText(p, text);
        return p;
    }
    /// The headless game with a script, a fresh data folder, and a trace.
    RunResult headless(const fs::path& scriptFile, const fs::path& trace, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--headless", "--seed", "7", "--assets", CAKEPARTY_ASSETS,
                                         "--script", scriptFile.string(), "--trace", trace.string(),
                                         "--shots", (dir_ / "shots").string(), "--data", (dir_ / "data").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runProgram(CAKEPARTY_EXE, args, dir_ / "stderr.txt", {"SDL_AUDIODRIVER=dummy"});
    }

    testsupport::TempDir tmp_{"cakeparty-e2e"};
    const fs::path dir_ = tmp_.path();
    int scripts_ = 0;
};

}  // namespace e2e
