// The SDL2_mixer sound device: every voice is a mixer channel playing a decoded chunk.
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Debug.h"

namespace engine {

namespace {

class MixerDevice final : public AudioDevice {
public:
    explicit MixerDevice(int channels) : owned_(size_t(channels), false) {
        Mix_AllocateChannels(channels);
    }
    ~MixerDevice() override {
        Mix_HaltChannel(-1);
        for (auto& [clip, entry] : chunks_)
            Mix_FreeChunk(entry.chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string name() const override { return "mixer"; }

    int Start(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) override {
        Mix_Chunk* chunk = ChunkFor(clip);
        if (!chunk) return -1;
        int channel = FreeChannel();
        if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
            Debug::LogError("Cannot play audio clip '" + clip->name + "': " + Mix_GetError());
            return -1;
        }
        Mix_Volume(channel, ToMixer(volume));
        owned_[size_t(channel)] = true;
        return channel;
    }

    void Stop(int channel) override {
        if (!Owns(channel)) return;
        Mix_HaltChannel(channel);
        owned_[size_t(channel)] = false;
    }

    void SetPaused(int channel, bool paused) override {
        if (!Owns(channel)) return;
        if (paused)
            Mix_Pause(channel);
        else
            Mix_Resume(channel);
    }

    void SetVolume(int channel, float volume) override {
        if (Owns(channel)) Mix_Volume(channel, ToMixer(volume));
    }

    bool IsSounding(int channel) const override {
        return Owns(channel) && Mix_Playing(channel) && !Mix_Paused(channel);
    }

    int SoundingCount() const override {
        int n = 0;
        for (size_t c = 0; c < owned_.size(); ++c)
            n += IsSounding(int(c)) ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        std::weak_ptr<AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
    };

    static int ToMixer(float v) { return int(SDL_clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

    bool Owns(int channel) const {
        return channel >= 0 && size_t(channel) < owned_.size() && owned_[size_t(channel)];
    }

    // A channel that no live voice owns. The engine times voices itself, so a channel that
    // the mixer finished early still belongs to its voice until the engine ends it.
    int FreeChannel() {
        for (size_t c = 0; c < owned_.size(); ++c) {
            if (!owned_[c]) {
                Mix_HaltChannel(int(c));
                return int(c);
            }
        }
        size_t grown = std::max<size_t>(16, owned_.size() * 2);
        Mix_AllocateChannels(int(grown));
        size_t first = owned_.size();
        owned_.resize(grown, false);
        return int(first);
    }

    Mix_Chunk* ChunkFor(const std::shared_ptr<AudioClip>& clip) {
        // Decoded chunks live as long as their clip; a freed clip's address may come back
        // for a new clip, so an entry counts only while its weak pointer is alive.
        for (auto it = chunks_.begin(); it != chunks_.end();) {
            if (it->second.clip.expired()) {
                Mix_FreeChunk(it->second.chunk);
                it = chunks_.erase(it);
            } else {
                ++it;
            }
        }
        auto found = chunks_.find(clip.get());
        if (found != chunks_.end()) return found->second.chunk;
        const auto& bytes = clip->bytes();
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) {
            Debug::LogError("Cannot decode audio clip '" + clip->name + "': " + Mix_GetError());
            return nullptr;
        }
        chunks_[clip.get()] = {clip, chunk};
        return chunk;
    }

    std::vector<bool> owned_; // channels that belong to a live voice
    std::map<const AudioClip*, Entry> chunks_;
};

} // namespace

std::unique_ptr<AudioDevice> OpenMixerDevice(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(48000, AUDIO_S16SYS, 2, 1024) != 0) {
        if (error) *error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<MixerDevice>(16);
}

} // namespace engine
