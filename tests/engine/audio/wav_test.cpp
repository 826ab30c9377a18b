/*
 * Checks the WAV reader with files built in memory, so no sample files are needed. A WavSpec
 * describes one file, Build turns it into bytes, and Parse hands them to ParseWav under the name
 * a.wav, which the error checks then look for. The tests cover the kinds that are played, the
 * files that are refused with a reason, the size limit of ReadWav on a real file, and Resample.
 */
#include "engine/audio/wav.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using engine::ParseWav;
using engine::WavSound;

// A WAV file built field by field, so each case can break one of them.
struct WavSpec {
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    std::uint16_t block = 0;       // 0: channels x bits / 8
    std::uint32_t dataClaim = 0;   // 0: the bytes that follow
    std::size_t dataBytes = 1600;  // 0.1 s of 16-bit mono at 8 kHz
    // The default holds the six fields Build writes. A smaller value cuts the chunk short: 8 keeps
    // format, channels and rate but drops the frame size and bits.
    std::uint32_t fmtSize = 16;
    bool dataFirst = false;
    bool junkBefore = true;  // a chunk of odd size to be stepped over
};

// The helpers append to out only, so each chunk is composed there and copied to fmt or data before
// out is used for the next.
std::string Build(const WavSpec& s) {
    std::string out;
    // Numbers go in low byte first, as RIFF stores them.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char(v >> (8 * i) & 0xff);
    };
    auto u16 = [&](std::uint16_t v) {
        out += char(v & 0xff);
        out += char(v >> 8);
    };
    std::string fmt, data;
    {
        std::string keep;
        std::swap(out, keep);
        out += "fmt ";
        u32(s.fmtSize);
        u16(s.format);
        u16(s.channels);
        u32(s.rate);
        const std::uint16_t block =
            s.block ? s.block : static_cast<std::uint16_t>(s.channels * s.bits / 8);
        u32(s.rate * block);
        u16(block);
        u16(s.bits);
        // The 8 bytes are the chunk's name and size field. The cap of 80 keeps the file small even
        // if fmtSize claims far more.
        out.resize(8 + std::min<std::size_t>(s.fmtSize, 16 + 64), '\0');
        fmt = out;
        out = "data";
        // A claim changes just the size field; dataBytes still decides how many bytes follow.
        u32(s.dataClaim ? s.dataClaim : static_cast<std::uint32_t>(s.dataBytes));
        // As 32-bit floats these bytes are wild: the first four, 00 25 4a 6f, read as about 6e28.
        // The range check on samples therefore needs the reader to bound them.
        for (std::size_t i = 0; i < s.dataBytes; ++i) out += char(i * 37 & 0xff);
        data = out;
        out = keep;
    }
    std::string body = "WAVE";
    // Three bytes and one of padding, since RIFF chunks start at even offsets. The length of 12 is
    // given because the literal holds zero bytes.
    if (s.junkBefore) body += std::string("junk\x03\0\0\0abc\0", 12);
    body += s.dataFirst ? data + fmt : fmt + data;
    out = "RIFF";
    u32(static_cast<std::uint32_t>(body.size()));
    return out + body;
}

// From a buffer of exactly the file's size, so that a read one byte past its end is seen by
// AddressSanitizer (a string has its terminator there).
bool Parse(const std::string& bytes, WavSound& sound, std::string& error) {
    const std::vector<unsigned char> exact(bytes.begin(), bytes.end());
    return ParseWav(exact.data(), exact.size(), "a.wav", sound, error);
}

TEST(WavReader, PlainFilesOfEveryPlayedKindRead) {
    // The expected count is one sample per frame, whatever the channels: 600 bytes of 24-bit
    // stereo are 600 / (2 x 3) = 100.
    const struct {
        WavSpec spec;
        std::size_t samples;
    } cases[] = {
        {{}, 800},
        {{.channels = 2, .bits = 8, .dataBytes = 800}, 400},
        {{.channels = 2, .bits = 24, .dataBytes = 600}, 100},
        {{.format = 3, .bits = 32, .dataBytes = 400}, 100},
        {{.channels = 3, .bits = 32, .dataBytes = 120, .junkBefore = false}, 10},
    };
    for (const auto& c : cases) {
        WavSound sound;
        std::string error;
        ASSERT_TRUE(Parse(Build(c.spec), sound, error)) << error;
        EXPECT_EQ(sound.rate, 8000);
        EXPECT_EQ(sound.samples.size(), c.samples);
        for (float f : sound.samples) ASSERT_TRUE(f >= -1.0f && f <= 1.0f) << f;
    }
}

// A file that claims what it does not have, or more than a clip may be, is refused naming
// the file, before any memory is taken for the claim.
TEST(WavReader, BrokenAndAbsurdFilesAreRefused) {
    // Each reason must be the one reported even where two apply: 4096 bytes at 1 Hz would also
    // last 2048 s, yet the rate is named.
    const struct {
        const char* name;
        WavSpec spec;
        const char* why;
    } cases[] = {
        {"one hertz", {.rate = 1, .dataBytes = 4096}, "a rate of 1 Hz"},
        {"four gigabytes claimed", {.dataClaim = 0xFFFFFFF0u}, "'data' chunk claims 4294967280"},
        {"an hour", {.rate = 1000, .bits = 8, .dataBytes = 3600 * 1000}, "longer than 600 s"},
        {"no channels", {.channels = 0}, "0 channels"},
        {"twelve bits", {.bits = 12}, "12-bit samples"},
        {"coded", {.format = 2}, "coded (format 2)"},
        {"frame size", {.block = 3}, "frames are 3 bytes"},
        {"short format", {.fmtSize = 8}, "format chunk is too short"},
        {"samples first", {.dataFirst = true}, "samples come before their format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WavSound sound;
        std::string error;
        EXPECT_FALSE(Parse(Build(c.spec), sound, error));
        EXPECT_NE(error.find("WAV file 'a.wav'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_TRUE(sound.samples.empty());
    }
    // An empty file, a header with no chunks, a wrong first tag, and a file cut at byte 30, inside
    // the size field of its format chunk.
    for (const std::string& bytes :
         {std::string(), std::string("RIFF\0\0\0\0WAVE", 12), std::string("RIFX\0\0\0\0WAVE", 12),
          Build({}).substr(0, 30)}) {
        WavSound sound;
        std::string error;
        EXPECT_FALSE(Parse(bytes, sound, error)) << bytes.size();
        EXPECT_NE(error.find("a.wav"), std::string::npos);
    }
}

TEST(WavReader, FilesLargerThanTheLimitAreNotRead) {
    // The process id keeps test runs that share the directory from using one file.
    const auto file = std::filesystem::path(testing::TempDir()) /
                      ("triform_wav_" + std::to_string(static_cast<long>(getpid())) + ".wav");
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before
    // ReadWav opens the file.
    std::ofstream(file, std::ios::binary) << Build({});
    WavSound sound;
    std::string error;
    EXPECT_TRUE(engine::ReadWav(file.string(), sound, error)) << error;
    engine::WavLimits small;
    // The built file has 1656 bytes: 12 of header, 12 of junk, 24 of format and 1608 of data.
    small.fileBytes = 100;
    EXPECT_FALSE(engine::ReadWav(file.string(), sound, error, small));
    EXPECT_NE(error.find("larger than 100 bytes"), std::string::npos) << error;
    std::filesystem::remove(file);
    EXPECT_FALSE(engine::ReadWav(file.string(), sound, error));
    EXPECT_NE(error.find("no such file"), std::string::npos) << error;
}

TEST(WavReader, ResamplingKeepsTheLengthAndBlends) {
    const std::vector<float> ramp{0.0f, 1.0f, 0.0f, -1.0f};
    // At twice the rate, output i lies at input i / 2, so up[1] is halfway between 0 and 1, and
    // up[2] is input 1 itself.
    const std::vector<float> up = engine::Resample(ramp, 1000, 2000);
    ASSERT_EQ(up.size(), 8u);
    EXPECT_FLOAT_EQ(up[1], 0.5f);
    EXPECT_FLOAT_EQ(up[2], 1.0f);
    EXPECT_EQ(engine::Resample(ramp, 2000, 1000).size(), 2u);
    EXPECT_TRUE(engine::Resample(ramp, 0, 1000).empty());
}

}  // namespace
