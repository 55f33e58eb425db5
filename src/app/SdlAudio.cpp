/*
 * Plays the engine's sounds from one list of voices that two sides share. The engine side changes
 * it: Started adds voices, Stopped and Sync drop them, and Follow copies a source's gains and
 * pitch into its voice. SDL's callback mixes from those copies and the clips' samples alone, moves
 * the voices on and drops finished ones. Open has to succeed first, since clips are converted to
 * the rate in spec_.
 */
#include "app/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

namespace app {

namespace {
constexpr int kSampleRateHz = 44100;
constexpr int kChannels = 2;
constexpr Uint16 kBufferFrames = 1024;
constexpr size_t kVoicesReserved = 64;

// The lower bound is above zero, so a pitch of zero or less still moves a voice forward: it
// reaches its end and never indexes before its start.
constexpr float kMinPitch = 0.05f;
constexpr float kMaxPitch = 4.0f;

float Loudness(const rt::AudioSource& s) { return s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f); }

// Converts interleaved samples of any SDL format to interleaved float stereo at `rate`.
bool Convert(SDL_AudioFormat format, int channels, int fromRate, const Uint8* data, size_t bytes, int rate,
             std::vector<float>& out) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format, Uint8(channels), fromRate, AUDIO_F32SYS, kChannels, rate) < 0) return false;
    // SDL converts in place, so the buffer needs room for the largest stage: 16-bit mono to float
    // stereo turns 2 bytes into 8.
    std::vector<Uint8> buffer(bytes * size_t(cvt.len_mult));
    std::copy(data, data + bytes, buffer.begin());
    cvt.buf = buffer.data();
    cvt.len = int(bytes);
    if (SDL_ConvertAudio(&cvt) != 0) return false;
    const float* f = reinterpret_cast<const float*>(buffer.data());
    // len_cvt is the length really produced, which can be less than the buffer: 4096 bytes are
    // 1024 floats, or 512 stereo frames.
    out.assign(f, f + size_t(cvt.len_cvt) / sizeof(float));
    return true;
}

// Locks the device for the scope, so the callback sees the voices whole.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID d) : d_(d) {
        // With no device this does nothing, so no SDL pointer is called before LoadSdl has set it.
        if (d_) SDL_LockAudioDevice(d_);
    }
    ~DeviceLock() {
        if (d_) SDL_UnlockAudioDevice(d_);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID d_;
};
}  // namespace

SdlAudio::SdlAudio(rt::Engine& engine) : engine_(engine) { voices_.reserve(kVoicesReserved); }

SdlAudio::~SdlAudio() {
    // The engine lets go of this sink first, then the device closes, which ends the callbacks
    // before the voices and clips they read are destroyed.
    if (auto* audio = engine_.Get<rt::Audio>(); audio && audio->sink() == this) audio->SetSink(nullptr);
    if (!sdlLoaded_) return;
    if (device_) SDL_CloseAudioDevice(device_);
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Open() {
    if (std::string why; !LoadSdl(why)) {
        engine_.log().Warning("no sound: " + why);
        return false;
    }
    // From here on the destructor may call SDL, even when a later step of Open fails.
    sdlLoaded_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine_.log().Warning(std::string("no sound: ") + SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRateHz;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = kBufferFrames;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    // The last 0 allows no change of format: SDL converts for the hardware itself, so Mix can
    // count on float stereo at the rate asked for.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, 0);
    if (!device_) {
        engine_.log().Warning(std::string("no sound device: ") + SDL_GetError());
        return false;
    }
    if (auto* audio = engine_.Get<rt::Audio>()) {
        audio->SetSink(this);
        // The first screen's music started with its scene, before there was a device.
        for (const rt::AudioSource* s : audio->sources()) {
            if (!s->isPlaying() || !s->isActiveAndEnabled()) continue;
            Started(*s, s->clip, false);
            for (auto& v : voices_) {
                if (v.source != s || v.oneShot) continue;
                const size_t wholeFrames = v.clip->samples.size() / kChannels;
                double frames = double(wholeFrames);
                double at = s->playhead() * double(spec_.freq);
                // At 44100 Hz a playhead of 2.5 s is frame 110250; in a looping clip of 44100
                // frames that wraps to 22050. The divisor is not zero, as Started adds no voice
                // for an empty clip.
                v.position = v.loop ? std::fmod(at, frames) : at;
            }
        }
        // A clip that does not loop and would have ended before the device opened is not heard at
        // all.
        std::erase_if(voices_, [](const Voice& v) {
            const size_t frames = v.clip->samples.size() / kChannels;
            return v.position >= double(frames);
        });
    }
    // SDL opens a device paused, so the callback first runs here, after the positions above were
    // set without the lock.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool SdlAudio::Decode(const std::string& name, std::vector<float>& out) const {
    std::string base = engine_.config().contentDir + "/sounds/" + name;
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    int frames = stb_vorbis_decode_filename((base + ".ogg").c_str(), &channels, &rate, &pcm);
    if (frames > 0 && pcm) {
        // The decoder counts frames per channel, hence the factor of channels. A failed conversion
        // ends here; the .wav is tried only when the .ogg gives no frames.
        bool ok = Convert(AUDIO_S16SYS, channels, rate, reinterpret_cast<const Uint8*>(pcm),
                          size_t(frames) * size_t(channels) * sizeof(short), spec_.freq, out);
        std::free(pcm);
        return ok;
    }
    std::free(pcm);
    SDL_AudioSpec wav{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV((base + ".wav").c_str(), &wav, &data, &length)) return false;
    bool ok = Convert(wav.format, wav.channels, wav.freq, data, length, spec_.freq, out);
    SDL_FreeWAV(data);
    return ok;
}

const SdlAudio::Clip* SdlAudio::Load(const std::string& name) {
    auto it = clips_.find(name);
    // A missing clip is found here too, as a null entry, so it is read and warned about only once.
    if (it != clips_.end()) return it->second.get();
    // Voices keep raw pointers to clips; held by unique_ptr, a clip stays at its address when the
    // map grows.
    std::unique_ptr<Clip> clip = std::make_unique<Clip>();
    if (!rt::IsSafeFileName(name) || !Decode(name, clip->samples)) clip.reset();
    if (clip) {
        // 88200 samples are 44100 stereo frames, one second at 44100 Hz.
        double seconds = double(clip->samples.size()) / kChannels / double(spec_.freq);
        if (auto* audio = engine_.Get<rt::Audio>()) audio->SetClipLength(name, seconds);
    } else {
        engine_.log().Warning("missing sound \"" + name + "\": played silent");
    }
    return clips_.emplace(name, std::move(clip)).first->second.get();
}

void SdlAudio::Started(const rt::AudioSource& s, const std::string& clipName, bool oneShot) {
    // Loaded before the lock is taken, since reading and decoding a file under it would hold up
    // the callback.
    const Clip* clip = Load(clipName);
    DeviceLock lock(device_);
    // A source plays one clip at a time; its one-shots play over it.
    if (!oneShot) std::erase_if(voices_, [&](const Voice& v) { return v.source == &s && !v.oneShot; });
    // The source's former clip has already been dropped, so a missing new one leaves it silent
    // rather than playing the old one on.
    if (!clip || clip->samples.empty()) return;
    // One-shots never loop, or they would have no end.
    Voice v{&s, clip, 0, 0, 0, 1, s.loop && !oneShot, oneShot};
    Follow(v);
    voices_.push_back(v);
}

// A voice takes its source's loudness, place and pitch.
void SdlAudio::Follow(Voice& v) const {
    const rt::AudioSource& s = *v.source;
    float gain = Loudness(s) * (s.spatial ? s.distanceGain() : 1.0f);
    // The middle plays both sides at full gain; towards one side the other fades out along a
    // quarter sine (capped at full), so a source passing by moves smoothly across.
    float angle = (std::clamp(s.spatial ? s.pan() : 0.0f, -1.0f, 1.0f) + 1) * 0.25f * 3.14159265f;
    // The factor is the square root of 2, which brings the middle to 1. Pan 0.5 gives an angle of
    // 1.178: left is 0.54 of the gain, and right would be 1.31 but is capped at 1.
    v.left = gain * std::cos(angle) * 1.41421356f;
    v.right = gain * std::sin(angle) * 1.41421356f;
    v.left = std::min(v.left, gain);
    v.right = std::min(v.right, gain);
    v.rate = std::clamp(s.pitch, kMinPitch, kMaxPitch);
}

// The seconds are a place in the clip, not time elapsed: at pitch 2 they advance twice as fast as
// the clock.
SdlAudio::Heard SdlAudio::HeardOf(const rt::AudioSource& s) const {
    DeviceLock lock(device_);
    for (const auto& v : voices_)
        if (v.source == &s && !v.oneShot) return {true, v.position / double(spec_.freq), v.left, v.right, v.rate};
    return {};
}

void SdlAudio::Stopped(const rt::AudioSource& s) {
    DeviceLock lock(device_);
    std::erase_if(voices_, [&](const Voice& v) { return v.source == &s && !v.oneShot; });
}

void SdlAudio::Volume(const rt::AudioSource& s, float volume) {
    DeviceLock lock(device_);
    for (auto& v : voices_)
        if (v.source == &s) Follow(v);
}

void SdlAudio::Sync() {
    auto* audio = engine_.Get<rt::Audio>();
    if (!device_ || !audio) return;
    const auto& sources = audio->sources();
    DeviceLock lock(device_);
    std::erase_if(voices_, [&](Voice& v) {
        // The pointer is looked up among the living sources before anything reads through it,
        // because a removed source may already be destroyed.
        auto it = std::find(sources.begin(), sources.end(), v.source);
        if (it == sources.end()) return true;  // the source is gone
        if (!v.oneShot && !v.source->isPlaying()) return true;
        Follow(v);
        // Lets a loop setting changed during play take effect.
        v.loop = !v.oneShot && v.source->loop;
        return false;
    });
}

void SdlAudio::Callback(void* self, Uint8* stream, int bytes) {
    // SDL holds the device's lock around its callback, so Mix takes none. 1024 stereo frames
    // arrive as 8192 bytes, or 2048 floats.
    static_cast<SdlAudio*>(self)->Mix(reinterpret_cast<float*>(stream), size_t(bytes) / sizeof(float));
}

void SdlAudio::Mix(float* out, size_t samples) {
    // SDL does not clear the buffer, and the voices are added onto it.
    std::fill(out, out + samples, 0.0f);
    size_t outFrames = samples / kChannels;
    for (auto& v : voices_) {
        const std::vector<float>& in = v.clip->samples;
        const size_t frames = in.size() / kChannels;
        const double end = double(frames);
        for (size_t i = 0; i < outFrames && v.position < end; ++i) {
            // Linear between the two frames around the play position; a loop wraps to its start.
            size_t a = size_t(v.position);
            // The last frame has no next one: without a loop it is blended with itself, which
            // keeps the read inside the clip.
            size_t b = a + 1 < frames ? a + 1 : (v.loop ? 0 : a);
            // Position 10.25 gives a = 10, b = 11 and t = 0.25, a quarter of the way between them.
            float t = float(v.position - double(a));
            out[i * 2 + 0] += (in[a * 2 + 0] + (in[b * 2 + 0] - in[a * 2 + 0]) * t) * v.left;
            out[i * 2 + 1] += (in[a * 2 + 1] + (in[b * 2 + 1] - in[a * 2 + 1]) * t) * v.right;
            v.position += double(v.rate);
            // The remainder keeps the fraction, and holds even when one step passes a very short
            // clip more than once: 6.5 in a clip of 3 frames becomes 0.5.
            if (v.position >= end && v.loop) v.position = std::fmod(v.position, end);
        }
    }
    std::erase_if(voices_, [](const Voice& v) {
        const size_t frames = v.clip->samples.size() / kChannels;
        return v.position >= double(frames);
    });
    // Voices add up past full scale, as 0.8 and 0.7 make 1.5, so the sum is cut to the range of
    // float samples.
    for (size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace app
