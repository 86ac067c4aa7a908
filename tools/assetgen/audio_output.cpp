/*
 * Encodes float samples to MP3 bytes in memory and puts finished bytes on disk under their final
 * name. An empty string from the encoder means failure, so callers test for it before writing. The
 * bytes go to a temporary beside the target, which is closed and checked before the rename, so a
 * failed write leaves an existing target as it was. The atomic name counter is the only state
 * calls share.
 */
#include "tools/assetgen/audio_output.h"

#include <lame/lame.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace assetgen {

bool fail(std::string* err, const std::string& why) {
    if (err) *err = why;
    return false;
}

std::string encodeMp3(const std::vector<float>& samples, int sampleRate) {
    lame_global_flags* gf = lame_init();
    if (!gf) return {};
    lame_set_in_samplerate(gf, sampleRate);
    lame_set_out_samplerate(gf, sampleRate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, 64);
    lame_set_quality(gf, 7);
    // The stream goes to memory, so a Xing/Info frame could never be filled in.
    lame_set_bWriteVbrTag(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return {};
    }
    std::vector<float> pcm(samples.begin(), samples.end());
    for (float& s : pcm) s = std::clamp(s, -1.0f, 1.0f);
    const int n = static_cast<int>(pcm.size());
    // LAME's worst case is 1.25 bytes per sample plus 7200; the rest is headroom. For 22050
    // samples this gives 27562 + 7200 + 16384 = 51146 bytes.
    std::vector<unsigned char> buf(static_cast<size_t>(n) * 5 / 4 + 7200 + 16384);
    // The one mono channel is passed as both left and right. Empty input skips this call but still
    // gets flushed.
    int written = n > 0 ? lame_encode_buffer_ieee_float(gf, pcm.data(), pcm.data(), n, buf.data(),
                                                       static_cast<int>(buf.size()))
                        : 0;
    std::string out;
    if (written >= 0) {
        out.assign(reinterpret_cast<char*>(buf.data()), static_cast<size_t>(written));
        // The flush overwrites buf from its start, so the encoded bytes must already be copied to
        // out.
        int tail = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
        if (tail >= 0) out.append(reinterpret_cast<char*>(buf.data()), static_cast<size_t>(tail));
        else out.clear();
    }
    lame_close(gf);
    return out;
}

bool writeFileAtomic(const std::string& outDir, const std::string& name, const std::string& bytes,
                     std::string* err) {
    namespace fs = std::filesystem;
    static std::atomic<unsigned> counter{0};
    const fs::path final = fs::path(outDir) / name;
    std::error_code ec;
    if (final.has_parent_path()) fs::create_directories(final.parent_path(), ec);
    const fs::path tmp = final.string() + ".tmp" +
                         std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()) % 100000) +
                         "-" + std::to_string(counter++);
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return fail(err, "cannot create " + tmp.string() + ": " + std::strerror(errno));
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the stream's buffer, so a late error such as a full disk shows in the
        // check below.
        f.close();
        if (!f) {
            fs::remove(tmp, ec);
            return fail(err, "cannot write " + tmp.string());
        }
    }
    fs::rename(tmp, final, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return fail(err, "cannot rename into " + final.string());
    }
    return true;
}

}  // namespace assetgen
