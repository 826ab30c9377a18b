/*
 * Checks audio playback by stepping an engine frame by frame and asking a source whether it still
 * plays and how far it has got, so no test waits on real time. The fixture gives each of its tests
 * a fresh engine, log capture and object with one source, and the tests fill in the clip and flags
 * before calling Play. The tests of clips loaded from disk write their own WAV and JSON files to a
 * temporary folder, point the content paths at it, and reset the paths before deleting it.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio.h"
#include "engine/audio/wav.h"
#include "engine/core/engine.h"
#include "engine/scene/asset.h"
#include "engine/scene/content_paths.h"

using namespace engine;

namespace {

class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterAudioTypes();
        object = GameObject::Create("FX_AudioSource");
        source = object->AddComponent<AudioSource>();
    }
    // Frames until the source stops (60 frames a second), up to a limit.
    int FramesUntilSilent(int limit = 1000) {
        // The count includes the frame in which the source stops, so a clip that ends in the very
        // first step gives 1.
        for (int i = 1; i <= limit; ++i) {
            engine.Step();
            if (!source->isPlaying()) return i;
        }
        // No expected count is negative, so a source that never stops fails the comparison instead
        // of hanging the test.
        return -1;
    }

    // Declared before the engine, so it is built first and destroyed last, and the capture exists
    // for the engine's whole life.
    ScopedLogCapture logs;
    Engine engine;
    GameObject* object = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, AClipPlaysForItsLengthInGameTimeAtTheSourcesPitch) {
    struct Case {
        float length, pitch, timeScale;
        int frames;
    };
    // Frames are length / (pitch * timeScale) * 60: 0.5 s at half time scale lasts 1 s, or 60
    // frames. An empty clip still counts as playing after Play and stops in the first step.
    for (const Case& c : std::vector<Case>{{1.0f, 1.0f, 1.0f, 60},
                                           {1.0f, 2.0f, 1.0f, 30},
                                           {0.5f, 1.0f, 0.5f, 60},
                                           {0.0f, 1.0f, 1.0f, 1}}) {
        SCOPED_TRACE(testing::Message()
                     << c.length << " s at pitch " << c.pitch << ", scale " << c.timeScale);
        engine.SetTimeScale(c.timeScale);
        source->clip = AudioClip::Tone("Shot", c.length);
        source->pitch = c.pitch;
        source->Play();
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(FramesUntilSilent(), c.frames);
    }
}

TEST_F(AudioTest, LoopingGoesOnUntilStoppedAndPlayRestarts) {
    source->clip = AudioClip::Tone("Music", 0.5f);
    source->loop = true;
    source->Play();
    engine.StepFrames(100);
    EXPECT_TRUE(source->isPlaying());
    // 100 frames are about 1.667 s; three full rounds of the 0.5 s clip take 1.5 s, which leaves
    // about 0.167 s into the fourth.
    EXPECT_NEAR(source->time(), 100 / 60.0 - 1.5, 1e-3);
    source->Play();
    EXPECT_EQ(source->time(), 0.0f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, GlobalPauseAndTimeScaleZeroFreezePlayback) {
    source->clip = AudioClip::Tone("Win", 1.0f);
    source->Play();
    engine.StepFrames(30);
    AudioListener::SetPause(true);
    // 200 frames are over 3 s, far more than the 0.5 s left of the clip, so it would have ended if
    // the pause did not hold it.
    engine.StepFrames(200);
    EXPECT_TRUE(AudioListener::IsPaused());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5, 1e-4);
    // The pause is lifted before the scale goes to zero, so the second wait tests the time scale
    // alone.
    AudioListener::SetPause(false);
    engine.SetTimeScale(0);
    engine.StepFrames(200);
    EXPECT_NEAR(source->time(), 0.5, 1e-4);
    engine.SetTimeScale(1);
    EXPECT_EQ(FramesUntilSilent(), 30);
}

TEST(AudioPause, EveryRunStartsUnpaused) {
    {
        // The inner scope destroys the first engine with the pause still on; the second must not
        // inherit it.
        Engine first;
        AudioListener::SetPause(true);
    }
    Engine second;
    EXPECT_FALSE(AudioListener::IsPaused());
}

TEST_F(AudioTest, OneShotsOverlapLeaveTheClipAloneAndStopWithTheSource) {
    auto music = AudioClip::Tone("Music", 10.0f);
    source->clip = music;
    source->PlayOneShot(AudioClip::Tone("Hit", 0.5f));
    source->PlayOneShot(AudioClip::Tone("Hit2", 1.0f));
    EXPECT_EQ(source->clip, music);
    EXPECT_EQ(source->playingClips().size(), 2u);
    // 30 frames are 0.5 s: the first one-shot is over, the second is halfway.
    engine.StepFrames(30);
    ASSERT_EQ(source->playingClips().size(), 1u);
    EXPECT_EQ(source->playingClips()[0]->name, "Hit2");
    // Play adds the source's own clip beside the running one-shot instead of replacing it, hence
    // two again.
    source->Play();
    EXPECT_EQ(source->playingClips().size(), 2u);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());

    source->PlayOneShot(nullptr);
    EXPECT_TRUE(
        logs->Has(LogLevel::Warning, "AudioSource on FX_AudioSource: PlayOneShot without a clip"));
}

TEST_F(AudioTest, SwitchedOffSourcesDoNotPlayAndPlayOnAwakeStartsAgainWhenSwitchedOn) {
    source->clip = AudioClip::Tone("Music", 5.0f);
    source->playOnAwake = true;
    source->Play();
    object->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(logs->Has(LogLevel::Warning,
                          "AudioSource on FX_AudioSource is switched off and cannot play"));
    // Switching the object on is enough here because playOnAwake is set; no further Play call is
    // made.
    object->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTest, SourcesDestroyedWhilePlayingAreDropped) {
    source->clip = AudioClip::Tone("Music", 5.0f);
    source->Play();
    GameObject::Destroy(object);
    engine.StepFrames(2);
    // The system is asked, not the source, because the source's object has been destroyed.
    EXPECT_EQ(engine.System<AudioSystem>().playingCount(), 0u);
}

// A 16-bit mono PCM file of `samples` samples at 8000 Hz, with a chunk of odd size before "fmt ".
void WriteWav(const std::filesystem::path& file, std::uint32_t samples) {
    std::ofstream out(file, std::ios::binary);
    // WAV numbers are little-endian, so the low byte goes first: 8000 (0x1F40) is written as 40 1F
    // 00 00.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(char(v >> (8 * i) & 0xff));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(char(v & 0xff));
        out.put(char(v >> 8));
    };
    const std::uint32_t dataBytes = samples * 2;
    out.write("RIFF", 4);
    // The RIFF size covers all that follows it: "WAVE", the junk chunk with its pad byte, the
    // format chunk and the data chunk. For 4000 samples that is 4 + 12 + 24 + 8008 = 8048.
    u32(4 + (8 + 4) + (8 + 16) + (8 + dataBytes));
    out.write("WAVE", 4);
    out.write("junk", 4);
    // The size leaves out the pad byte, so a reader that skips only 3 bytes looks for the next
    // chunk one byte early.
    u32(3);
    out.write("abc\0", 4);  // odd size, one pad byte
    out.write("fmt ", 4);
    u32(16);
    u16(1);      // PCM
    u16(1);      // mono
    u32(8000);   // sample rate
    u32(16000);  // byte rate
    u16(2);      // block align
    u16(16);     // bits
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < dataBytes; ++i) out.put(0);
}

TEST_F(AudioTest, WavClipsTakeTheirLengthFromTheFile) {
    // The process id keeps test processes running at the same time out of each other's folders.
    const auto dir = std::filesystem::path(testing::TempDir()) /
                     ("triform_audio_assets-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // 4000 samples at 8000 Hz last 0.5 s, the length expected below.
    WriteWav(dir / "beep.wav", 4000);
    std::ofstream(dir / "beep.json") << R"({"kind": "audioclip", "path": "beep.wav"})";
    std::ofstream(dir / "gone.json") << R"({"kind": "audioclip", "path": "gone.wav"})";
    std::ofstream(dir / "short.json")
        << R"({"kind": "audioclip", "path": "beep.wav", "length": 0.2})";
    std::ofstream(dir / "not_wav.txt") << "hello, this is no RIFF file";
    ContentPaths::SetAssetsDirectory(dir.string());

    auto beep = AssetDatabase::Get().Load<AudioClip>("beep");
    ASSERT_TRUE(beep);
    EXPECT_EQ(beep->type, ClipKind::File);
    EXPECT_FLOAT_EQ(beep->length, 0.5f);
    ASSERT_TRUE(beep->sound);
    EXPECT_EQ(beep->sound->samples.size(), 4000u);
    EXPECT_FLOAT_EQ(AssetDatabase::Get().Load<AudioClip>("short")->length, 0.2f);
    // A missing WAV still yields a clip, with length zero and a single logged error.
    auto gone = AssetDatabase::Get().Load<AudioClip>("gone");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->length, 0.0f);
    EXPECT_EQ(logs->CountContaining(LogLevel::Error, "gone.wav"), 1);

    ContentPaths::Reset();
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A clip may only name a file inside the content folder (the one above the assets folder).
TEST_F(AudioTest, WavFilesOutsideTheContentFolderAreRefused) {
    const auto dir = std::filesystem::path(testing::TempDir()) /
                     ("triform_audio_outside-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "content" / "assets" / "sub");
    // A valid file that does exist, so the refusal below comes from its place and not from a
    // failed read.
    WriteWav(dir / "outside.wav", 800);
    WriteWav(dir / "content" / "inside.wav", 800);
    std::ofstream(dir / "content/assets/out.json")
        << R"({"kind": "audioclip", "path": "../../outside.wav"})";
    // Climbs out of "sub" and the assets folder but ends inside the content folder, so ".." in a
    // path is not by itself a reason to refuse it.
    std::ofstream(dir / "content/assets/in.json")
        << R"({"kind": "audioclip", "path": "sub/../../inside.wav"})";
    ContentPaths::SetAssetsDirectory((dir / "content" / "assets").string());
    auto out = AssetDatabase::Get().Load<AudioClip>("out");
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->sound);
    EXPECT_EQ(logs->CountContaining(
                  LogLevel::Error,
                  "out.json: the WAV file '../../outside.wav' is outside the content folder"),
              1);
    auto in = AssetDatabase::Get().Load<AudioClip>("in");
    ASSERT_TRUE(in && in->sound);
    EXPECT_FLOAT_EQ(in->length, 0.1f);
    ContentPaths::Reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
