#pragma once
// WAV files read by the game itself: RIFF chunks walked with every size checked against what is
// left of the file, PCM (8, 16, 24, 32 bits) or 32-bit float, any number of channels mixed
// down to one. A clip is read once, when its asset loads, so headless runs and `validate` see
// the same file the window plays; what a file may claim is bounded (WavLimits) before any
// memory is taken for it.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

struct WavLimits {
    std::size_t fileBytes = std::size_t{64} << 20;
    int minRate = 1000;  // Hz
    int maxRate = 192000;
    int maxChannels = 8;
    double maxSeconds = 600.0;
};

struct WavSound {
    int rate = 0;                // samples a second
    std::vector<float> samples;  // mono, -1..1
    double length() const { return rate > 0 ? double(samples.size()) / rate : 0.0; }
};

// Reads `file` into `out`. False, with `error` naming the file and saying what is wrong, when
// it cannot be read, is not a WAV file of a kind we play, or passes a limit.
bool ReadWav(const std::string& file, WavSound& out, std::string& error,
             const WavLimits& limits = {});
// The same from bytes in memory; `file` only names them in `error`.
bool ParseWav(const unsigned char* data, std::size_t size, const std::string& file, WavSound& out,
              std::string& error, const WavLimits& limits = {});

// `samples` at `fromRate` as samples at `toRate`, blending neighbours.
std::vector<float> Resample(const std::vector<float>& samples, int fromRate, int toRate);

}  // namespace engine
