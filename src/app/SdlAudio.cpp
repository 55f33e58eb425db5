#include "app/SdlAudio.h"

#include <algorithm>

namespace app {

namespace {
constexpr int kSampleRateHz = 44100;
constexpr int kChannels = 2;
constexpr Uint16 kBufferFrames = 1024;
constexpr size_t kVoicesReserved = 64;

float Loudness(const rt::AudioSource& s) { return s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f); }

// Locks the device for the scope, so the callback sees the voices whole.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID d) : d_(d) { if (d_) SDL_LockAudioDevice(d_); }
    ~DeviceLock() { if (d_) SDL_UnlockAudioDevice(d_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID d_;
};
}  // namespace

SdlAudio::SdlAudio(rt::Engine& engine) : engine_(engine) { voices_.reserve(kVoicesReserved); }

SdlAudio::~SdlAudio() {
    if (auto* audio = engine_.Get<rt::Audio>(); audio && audio->sink() == this) audio->SetSink(nullptr);
    if (device_) SDL_CloseAudioDevice(device_);
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Open() {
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
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, 0);
    if (!device_) {
        engine_.log().Warning(std::string("no sound device: ") + SDL_GetError());
        return false;
    }
    if (auto* audio = engine_.Get<rt::Audio>()) audio->SetSink(this);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

const SdlAudio::Clip* SdlAudio::Load(const std::string& name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second.get();
    std::unique_ptr<Clip> clip;
    SDL_AudioSpec wav{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    std::string path = engine_.config().contentDir + "/sounds/" + name + ".wav";
    if (rt::IsSafeFileName(name) && SDL_LoadWAV(path.c_str(), &wav, &data, &length)) {
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, kChannels, spec_.freq) >= 0) {
            std::vector<Uint8> buffer(size_t(length) * size_t(cvt.len_mult));
            std::copy(data, data + length, buffer.begin());
            cvt.buf = buffer.data();
            cvt.len = int(length);
            if (SDL_ConvertAudio(&cvt) == 0) {
                clip = std::make_unique<Clip>();
                const float* f = reinterpret_cast<const float*>(buffer.data());
                clip->samples.assign(f, f + size_t(cvt.len_cvt) / sizeof(float));
            }
        }
        SDL_FreeWAV(data);
    }
    if (clip) {
        double seconds = double(clip->samples.size()) / kChannels / double(spec_.freq);
        if (auto* audio = engine_.Get<rt::Audio>()) audio->SetClipLength(name, seconds);
    } else {
        engine_.log().Warning("missing sound \"" + name + "\": played silent");
    }
    return clips_.emplace(name, std::move(clip)).first->second.get();
}

void SdlAudio::Started(const rt::AudioSource& s, const std::string& clipName, bool oneShot) {
    const Clip* clip = Load(clipName);
    DeviceLock lock(device_);
    // A source plays one clip at a time; its one-shots play over it.
    if (!oneShot) std::erase_if(voices_, [&](const Voice& v) { return v.source == &s && !v.oneShot; });
    if (clip && !clip->samples.empty()) voices_.push_back({&s, clip, 0, Loudness(s), s.loop && !oneShot, oneShot});
}

void SdlAudio::Stopped(const rt::AudioSource& s) {
    DeviceLock lock(device_);
    std::erase_if(voices_, [&](const Voice& v) { return v.source == &s && !v.oneShot; });
}

void SdlAudio::Volume(const rt::AudioSource& s, float volume) {
    DeviceLock lock(device_);
    for (auto& v : voices_)
        if (v.source == &s) v.volume = s.mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void SdlAudio::Sync() {
    auto* audio = engine_.Get<rt::Audio>();
    if (!device_ || !audio) return;
    const auto& sources = audio->sources();
    DeviceLock lock(device_);
    std::erase_if(voices_, [&](Voice& v) {
        auto it = std::find(sources.begin(), sources.end(), v.source);
        if (it == sources.end()) return true;  // the source is gone
        if (!v.oneShot && !v.source->isPlaying()) return true;
        v.volume = Loudness(*v.source);
        v.loop = !v.oneShot && v.source->loop;
        return false;
    });
}

void SdlAudio::Callback(void* self, Uint8* stream, int bytes) {
    static_cast<SdlAudio*>(self)->Mix(reinterpret_cast<float*>(stream), size_t(bytes) / sizeof(float));
}

void SdlAudio::Mix(float* out, size_t samples) {
    std::fill(out, out + samples, 0.0f);
    for (auto& v : voices_) {
        const std::vector<float>& in = v.clip->samples;
        for (size_t i = 0; i < samples && v.position < in.size(); ++i) {
            out[i] += in[v.position++] * v.volume;
            if (v.position >= in.size() && v.loop) v.position = 0;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return v.position >= v.clip->samples.size(); });
    for (size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace app
