#pragma once
// Audio as state: which source plays which clip, and for how long. Nothing is heard headless;
// a front end may mix what is playing. Playback runs on game time at the source's pitch (a clip
// at pitch 2 is done in half its length), advancing in each frame's input step: a clip of length
// L started in some frame is no longer playing from the first frame at least L later. While the
// time scale is 0 nothing advances, and AudioListener::SetPause(true) freezes every source
// where it is (sources still report that they play) until it is set back.
//
// A source plays only while enabled on an active object: switching it off stops it, switching
// it on again plays its clip afresh when playOnAwake is set.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/scene/asset.h"

namespace engine {

struct WavSound;

enum class ClipKind { Tone, Noise, File };

// A sound: generated (a tone or noise under an attack/release envelope) or a WAV file. The
// length is what timing depends on; for a file it is the file's own when the asset does not
// give one. A file is read (engine/audio/wav.h) when the asset loads.
class AudioClip : public Asset {
  public:
    TRIFORM_RECORD(AudioClip)
    static constexpr const char* kAssetKind = "AudioClip";
    ClipKind type = ClipKind::Tone;
    float length = 1.0f;       // seconds
    float frequency = 440.0f;  // tone, Hz
    float attack = 0.01f;      // envelope, seconds
    float release = 0.1f;
    std::string path;  // WAV, relative to the assets folder
    // What was read from the file (not a field); null when it could not be.
    std::shared_ptr<const WavSound> sound;

    // A generated clip (for code and tests).
    static std::shared_ptr<AudioClip> Tone(std::string name, float length, float frequency = 440);
};

class AudioSource : public Component {
    TRIFORM_COMPONENT(AudioSource)
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    int priority = 128;  // 0 most important .. 256 least
    bool loop = false;
    bool playOnAwake = false;

    // Plays `clip` from its start (again, if it was playing). Nothing without a clip.
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    // Plays a clip once on this source, over whatever it plays already; `clip` is untouched.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot);
    // True while the clip or any one-shot still plays.
    bool isPlaying() const;
    // Seconds into `clip` (0 when it does not play).
    float time() const { return mainPlaying_ ? static_cast<float>(mainTime_) : 0.0f; }
    // The clips still playing, the main clip first (the front end and snapshots read this).
    std::vector<std::shared_ptr<AudioClip>> playingClips() const;
    // The same with how far each has played, in seconds of the clip; what a mixer follows.
    struct PlayingVoice {
        std::shared_ptr<AudioClip> clip;
        double time = 0.0;
    };
    std::vector<PlayingVoice> playingVoices() const;

    void OnEnable() override;
    void OnDisable() override;

    // The audio system's step.
    void Advance(double seconds);

  private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double time = 0.0;
    };
    void Track();
    bool mainPlaying_ = false;
    double mainTime_ = 0.0;
    std::shared_ptr<AudioClip> mainClip_;  // what Play started, even if `clip` changes since
    std::vector<Voice> oneShots_;
    bool tracked_ = false;
    friend class AudioSystem;
};

// The ear of the scene; also the global pause of all audio.
class AudioListener : public Component {
    TRIFORM_COMPONENT(AudioListener)
    static void SetPause(bool paused);
    static bool IsPaused();
};

// Advances the sources that play.
class AudioSystem : public EngineSystem {
  public:
    SystemOrder Order() const override { return SystemOrder::Audio; }
    void PreUpdate() override;
    void Add(AudioSource& source);
    std::size_t playingCount() const { return playing_.size(); }

  private:
    std::vector<Ref<AudioSource>> playing_;
};

void RegisterAudioTypes();

}  // namespace engine
