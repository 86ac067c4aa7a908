// Voice-overs: Festival speaks each line with its HTS voice (a US English woman, 32 kHz); sox
// gives the line the tune its words ask for; every line is trimmed, brought to one loudness
// and encoded by LAME. Each batch of lines runs its own programs in its own folder, so
// batches can be made side by side and the same words always give the same bytes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "tools/assetgen/audio_output.h"
#include "tools/assetgen/generators.h"
#include "tools/assetgen/voice_tune.h"

extern char** environ;

namespace assetgen {
namespace {

namespace fs = std::filesystem;

constexpr int kVoiceRate = 32000;  // the HTS voice's own rate

// Runs argv[0] (found on PATH) with its output in logFile; true when it exits with 0.
bool run(const std::vector<std::string>& argv, const fs::path& logFile, std::string* why) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&io, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&io, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, args[0], &io, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (started != 0) {
        *why = argv[0] + " cannot be started (" + std::strerror(started) + "); is it installed?";
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    std::ifstream log(logFile);
    std::string first;
    std::getline(log, first);
    *why = argv[0] + " failed" + (first.empty() ? "" : ": " + first);
    return false;
}

// A folder of its own for one line's files, removed when the line is done.
struct WorkDir {
    fs::path path;
    WorkDir() {
        std::string t = (fs::temp_directory_path() / "assetgen-voice-XXXXXX").string();
        if (mkdtemp(t.data())) path = t;
    }
    ~WorkDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// Scheme string literal for s.
std::string quoted(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + '"';
}

// Festival: for each line, the speech as a WAV and when each word starts and ends (one a
// line). One process speaks them all: loading the voice takes most of its time.
std::string festivalScript(const std::vector<std::string>& lines, const fs::path& dir) {
    std::ostringstream s;
    s << "(voice_cmu_us_slt_arctic_hts)\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string n = std::to_string(i);
        s << "(set! u (utt.synth (Utterance Text " << quoted(lines[i]) << ")))\n"
          << "(utt.save.wave u " << quoted((dir / ("speech" + n + ".wav")).string()) << " 'riff)\n"
          << "(set! fd (fopen " << quoted((dir / ("words" + n + ".txt")).string()) << " \"w\"))\n"
          << "(mapcar (lambda (w) (format fd \"%f %f\\n\" (item.feat w \"word_start\") (item.feat w \"word_end\")))"
             " (utt.relation.items u 'Word))\n"
          << "(fclose fd)\n";
    }
    return s.str();
}

std::vector<float> readFloats(const fs::path& raw) {
    std::ifstream f(raw, std::ios::binary);
    std::vector<float> out;
    float v;
    while (f.read(reinterpret_cast<char*>(&v), sizeof v)) out.push_back(v);
    return out;
}

}  // namespace

std::vector<SpokenLine> speakLines(const std::vector<const Entry*>& lines) {
    std::vector<SpokenLine> out(lines.size());
    auto failAll = [&](const std::string& why) {
        for (auto& l : out) l.error = why;
        return out;
    };
    if (lines.empty()) return out;
    WorkDir dir;
    if (dir.path.empty()) return failAll("no folder for the voices' files");
    const fs::path script = dir.path / "lines.scm", log = dir.path / "log.txt";
    {
        std::vector<std::string> words;
        for (const Entry* e : lines) words.push_back(voiceWords(*e));
        std::ofstream f(script);
        f << festivalScript(words, dir.path);
        if (!f) return failAll("cannot write " + script.string());
    }
    std::string why;
    if (!run({"festival", "--batch", script.string()}, log, &why)) return failAll(why);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string n = std::to_string(i);
        const fs::path wav = dir.path / ("speech" + n + ".wav"), shaped = dir.path / ("shaped" + n + ".f32");
        if (!fs::exists(wav)) {
            out[i].error = "Festival spoke nothing for \"" + voiceWords(*lines[i]) + "\"";
            continue;
        }
        std::vector<SpokenWord> spoken;
        std::ifstream f(dir.path / ("words" + n + ".txt"));
        for (SpokenWord w; f >> w.start >> w.end;) spoken.push_back(w);
        // Float output: sox adds no dither noise, so the bytes stay the same from run to run.
        std::vector<std::string> sox = {"sox", "-D", wav.string(), "-t", "raw", "-e", "floating-point", "-b", "32",
                                        "-c", "1", "-r", std::to_string(kVoiceRate), shaped.string()};
        for (const auto& arg : tuneEffects(toneOf(*lines[i]), spoken)) sox.push_back(arg);
        if (!run(sox, log, &out[i].error)) continue;
        out[i].rate = kVoiceRate;
        out[i].pcm = levelLine(trimSilence(readFloats(shaped), kVoiceRate), kVoiceRate);
        if (!out[i].pcm.empty()) out[i].pcm = padToCut(std::move(out[i].pcm), *lines[i], kVoiceRate);
        if (out[i].pcm.empty()) out[i].error = "no speech for \"" + voiceWords(*lines[i]) + "\"";
    }
    return out;
}

bool writeVoices(const std::vector<const Entry*>& lines, const std::string& outDir,
                 const std::function<void(const Entry&, const std::string&)>& failed) {
    const std::vector<SpokenLine> spoken = speakLines(lines);
    bool ok = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string err = spoken[i].error;
        if (err.empty()) {
            const std::string mp3 = encodeMp3(spoken[i].pcm, spoken[i].rate);
            if (mp3.empty()) err = "MP3 encoding failed";
            else writeFileAtomic(outDir, lines[i]->name, mp3, &err);
        }
        if (!err.empty()) {
            ok = false;
            if (failed) failed(*lines[i], err);
        }
    }
    return ok;
}

bool writeVoice(const Entry& e, const std::string& outDir, std::string* err) {
    if (e.name.empty()) return fail(err, "voice without a name");
    std::string why;
    if (writeVoices({&e}, outDir, [&](const Entry&, const std::string& w) { why = w; })) return true;
    return fail(err, e.name + ": " + why);
}

}  // namespace assetgen
