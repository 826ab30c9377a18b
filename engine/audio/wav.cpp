/*
 * Turns the bytes of a WAV file into one mono float track and converts such a track between sample
 * rates. ReadWav checks the file's size, loads it whole and hands the bytes to ParseWav, which
 * walks the chunks once, keeps the format fields in locals and decodes at the first data chunk
 * through Decode, U16 and U32. Failures come back as false plus a sentence in `error`. Resample
 * stands apart and works on finished samples.
 */
#include "engine/audio/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace engine {
namespace {

// Built byte by byte, lowest first, so neither the alignment of `p` nor the host's byte order
// matters: 44 AC 00 00 (hex) gives 44100. The casts come before the shifts because a top byte of
// 0x80 or more would not fit a signed int.
std::uint32_t U32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

// One sample of `bits` at `p`, as -1..1.
float Decode(const unsigned char* p, int bits, bool isFloat) {
    if (isFloat) {
        float f = 0;
        std::memcpy(&f, p, 4);
        // NaN and infinity become silence; the finite test is needed because clamp lets NaN
        // through.
        return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    }
    switch (bits) {
        case 8:
            // 8-bit samples are unsigned with silence at 128: 0 gives -1, 255 about 0.992.
            return (float(p[0]) - 128.0f) / 128.0f;
        case 16:
            return float(std::int16_t(U16(p))) / 32768.0f;
        case 24: {
            // Three bytes, not four: the last sample ends the chunk.
            const std::uint32_t u =
                std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24;
            // With the three bytes at the top, the sample's sign bit lands on bit 31, so the cast
            // extends the sign: 00 00 80 (hex) becomes -1.
            const auto v = static_cast<std::int32_t>(u);
            return float(v) / 2147483648.0f;
        }
        default:
            return float(std::int32_t(U32(p))) / 2147483648.0f;
    }
}

}  // namespace

bool ParseWav(const unsigned char* data, std::size_t size, const std::string& file, WavSound& out,
              std::string& error, const WavLimits& limits) {
    auto fail = [&](const std::string& why) {
        error = "cannot read WAV file '" + file + "': " + why;
        return false;
    };
    // The size test comes first, so the compares stay within the buffer.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail("not a RIFF WAVE file");
    std::size_t at = 12;
    bool haveFormat = false;
    std::uint16_t format = 0, channels = 0, bits = 0, block = 0;
    std::uint32_t rate = 0;
    // `at` never exceeds `size` here, so the unsigned subtraction cannot wrap.
    while (size - at >= 8) {
        const std::string_view id(reinterpret_cast<const char*>(data + at), 4);
        const std::size_t chunk = U32(data + at + 4);
        at += 8;
        // Compared with what is left, not as `at + chunk`, which could overflow where size_t has
        // 32 bits.
        if (chunk > size - at)
            return fail("its '" + std::string(id) + "' chunk claims " + std::to_string(chunk) +
                        " bytes, and " + std::to_string(size - at) + " are left");
        const unsigned char* body = data + at;
        if (id == "fmt ") {
            if (chunk < 16) return fail("its format chunk is too short");
            format = U16(body);
            channels = U16(body + 2);
            rate = U32(body + 4);
            block = U16(body + 12);
            bits = U16(body + 14);
            if (format == kExtensible) {
                if (chunk < 40) return fail("its extended format chunk is too short");
                format = U16(body + 24);  // the sub-format's first two bytes
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return fail("its samples come before their format");
            if (format != kPcm && format != kFloat)
                return fail("its samples are coded (format " + std::to_string(format) +
                            "), not PCM or float");
            if ((format == kPcm && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
                (format == kFloat && bits != 32))
                return fail(std::to_string(bits) + "-bit samples are not played");
            if (channels < 1 || channels > limits.maxChannels)
                return fail(std::to_string(channels) + " channels (1 to " +
                            std::to_string(limits.maxChannels) + " are played)");
            if (rate < std::uint32_t(limits.minRate) || rate > std::uint32_t(limits.maxRate))
                return fail("a rate of " + std::to_string(rate) + " Hz (" +
                            std::to_string(limits.minRate) + " to " +
                            std::to_string(limits.maxRate) + " are played)");
            // Not zero after the checks above, so it can divide below; 16-bit stereo gives 4.
            const std::size_t frameBytes = std::size_t(bits / 8) * channels;
            if (block != frameBytes)
                return fail("its frames are " + std::to_string(block) + " bytes, not " +
                            std::to_string(frameBytes));
            // Rounds down, dropping a partial last frame: 10 bytes of 4-byte frames make 2.
            const std::size_t frames = chunk / frameBytes;
            if (double(frames) / rate > limits.maxSeconds)
                return fail("it lasts " + std::to_string(std::lround(double(frames) / rate)) +
                            " s, longer than " + std::to_string(std::lround(limits.maxSeconds)) +
                            " s");
            // `out` is first touched here, past every check, so a failed parse leaves it as it
            // was.
            out.rate = int(rate);
            out.samples.assign(frames, 0.0f);
            for (std::size_t f = 0; f < frames; ++f) {
                float sum = 0;
                for (std::size_t c = 0; c < channels; ++c)
                    sum += Decode(body + f * frameBytes + c * (bits / 8), bits, format == kFloat);
                // The mean, not the sum, keeps the mix within -1..1: 1.0 and 0.5 give 0.75.
                out.samples[f] = sum / float(channels);
            }
            return true;
        }
        at += chunk + (chunk & 1);  // chunks are padded to even sizes
        // An odd last chunk without its pad byte puts `at` one past `size`; looping again would
        // wrap `size - at`.
        if (at > size) break;
    }
    return fail(haveFormat ? "it has no samples" : "it has no format chunk");
}

bool ReadWav(const std::string& file, WavSound& out, std::string& error, const WavLimits& limits) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "cannot read WAV file '" + file + "': there is no such file";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // Tested before the buffer below is sized from it.
    if (ec || size > limits.fileBytes) {
        error = "cannot read WAV file '" + file + "': it is larger than " +
                std::to_string(limits.fileBytes) + " bytes";
        return false;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::ifstream in(file, std::ios::binary);
    // An empty file skips the read and is turned down by ParseWav's header check.
    if (!in || (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()),
                                     static_cast<std::streamsize>(size)))) {
        error = "cannot read WAV file '" + file + "'";
        return false;
    }
    return ParseWav(bytes.data(), bytes.size(), file, out, error, limits);
}

std::vector<float> Resample(const std::vector<float>& samples, int fromRate, int toRate) {
    if (fromRate <= 0 || toRate <= 0 || samples.empty()) return {};
    if (fromRate == toRate) return samples;
    // Source samples per output sample: 22050 to 44100 gives 0.5, so 3 samples become 6.
    const double step = double(fromRate) / toRate;
    const auto count = static_cast<std::size_t>(double(samples.size()) / step);
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Computed from `i` each time, so rounding errors do not add up.
        const double t = double(i) * step;
        const auto k = static_cast<std::size_t>(t);
        const float u = static_cast<float>(t - double(k));
        const float a = samples[std::min(k, samples.size() - 1)];
        // Past the end the last sample is held: with 3 samples and a step of 0.5, i = 5 gives t =
        // 2.5, and both neighbours are sample 2.
        const float b = samples[std::min(k + 1, samples.size() - 1)];
        out[i] = a + (b - a) * u;
    }
    return out;
}

}  // namespace engine
