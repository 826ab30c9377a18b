// A WAV clip as it may be found: any bytes. Reading it never crashes or takes memory beyond
// the limits; a sound it accepts is within them, and every sample is a number in -1..1.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/audio/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::WavLimits limits;
    limits.maxSeconds = 30;
    engine::WavSound sound;
    std::string error;
    if (!engine::ParseWav(data, size, "clip.wav", sound, error, limits)) {
        if (error.find("'clip.wav'") == std::string::npos) std::abort();
        return 0;
    }
    if (sound.rate < limits.minRate || sound.rate > limits.maxRate ||
        sound.length() > limits.maxSeconds || sound.samples.size() > size) {
        std::fprintf(stderr, "a sound past the limits: %d Hz, %zu samples\n", sound.rate,
                     sound.samples.size());
        std::abort();
    }
    for (float f : sound.samples)
        if (!(f >= -1.0f && f <= 1.0f)) std::abort();
    // The mixer's rate, as the window resamples every clip.
    const auto resampled = engine::Resample(sound.samples, sound.rate, 48000);
    if (resampled.size() > sound.samples.size() * 48 + 1) std::abort();
    return 0;
}
