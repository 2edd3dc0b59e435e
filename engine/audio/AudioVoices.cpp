/*
 * Plays sounds on a fixed pool of voices, one for each SDL_mixer channel; a voice's index in the
 * vector is its channel number. Each voice keeps its own clock, and that clock, not the channel,
 * decides where a sound is and when it ends, so timing also works without an output device. Start
 * finds or steals a voice and starts its channel. Once a frame Update frees finished voices,
 * follows loop changes, restarts loops that the channel cannot repeat itself and destroys
 * temporary objects; SyncChannels then passes volume and pause on to the channels.
 */
#include "engine/audio/internal/AudioVoices.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Time.hpp"

namespace engine::detail {
namespace {

constinit AudioVoices* current = nullptr;

// A function-local static is built on first use, so the override can be set at any point of
// start-up.
std::string& DriverOverride() {
    static std::string name;
    return name;
}

constexpr int OUTPUT_FREQUENCY = 44100;
constexpr int OUTPUT_CHANNELS = 2;
// 1024 frames at 44100 Hz are about 23 ms of sound per buffer.
constexpr int OUTPUT_BUFFER_FRAMES = 1024;
constexpr const char* MIXER_PATH = "Audio/Mixer";

double Now() { return Time::unscaledTimeAsDouble(); }

int ClampPriority(int p) { return std::clamp(p, 0, 256); }

std::string SourceName(const AudioSource* s) {
    return s && s->gameObject() ? s->gameObject()->name() : std::string();
}

// Runs the voices as an engine system: AnimationUpdate comes after the routines, so a sound
// that ends this frame frees its voice (and its one-shot object) before the frame's destroys.
class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(const EngineOptions& options) : voices(options.headless) {}
    void AnimationUpdate() override { voices.Update(); }
    void EndOfFrame() override { voices.SyncChannels(); }

private:
    // Held by value, so the device opens and closes with the system.
    AudioVoices voices;
};

ENGINE_REGISTER_SYSTEM(AudioSystem, AUDIO);
ENGINE_STATIC_RESET("engine.audio", &AudioListenerAccess::Reset);

}  // namespace

struct AudioVoices::Voice {
    std::uint64_t id = 0;  // 0: free
    // Only compared, never dereferenced; code that needs the object itself goes through the handle
    // below.
    const AudioSource* owner = nullptr;
    Handle<AudioSource> source;
    // Shared ownership keeps the clip alive while a channel reads its samples.
    std::shared_ptr<AudioClip> clip;
    bool oneShot = false;
    float volumeScale = 1.0f;
    int priority = 128;
    bool loop = false;
    // The timeline: `played` clip seconds up to `since` (unscaled), then the clock runs on
    // while the voice is neither paused by its source nor by the listener. When looping,
    // `played` goes past the length; the position is taken modulo the length.
    double played = 0.0;
    double since = 0.0;
    bool sourcePaused = false;
    // The channel.
    Mix_Chunk* partial = nullptr;  // the clip from a seek offset, played once
    bool channelLoops = false;     // the channel loops the whole clip by itself
    std::int64_t channelPass = 0;  // the pass of a loop the channel was last started for
    // -1 equals no real level, so the next SyncVolume is sure to set the channel.
    int appliedVolume = -1;
    bool channelPaused = false;
};

AudioVoices* AudioVoices::Current() { return current; }

void AudioVoices::SetDriverOverride(std::string driver) { DriverOverride() = std::move(driver); }

AudioVoices::AudioVoices(bool headless) : voices(AudioDevice::VOICE_COUNT) {
    AudioListenerAccess::Reset();
    OpenDevice(headless);
    // Set last, so Current() gives out the object only after the attempt to open the device.
    current = this;
}

AudioVoices::~AudioVoices() {
    // Voices go first, while the device is still open: halting the channels ends all reading of
    // the samples, which are released below before the device closes.
    for (Voice& v : voices)
        if (v.id) Release(v);
    temporaries.clear();
    activeMixer.reset();
    AudioClipAccess::ReleaseAllSamples();
    CloseDevice();
    AudioListenerAccess::Reset();
    current = nullptr;
}

// ---------------------------------------------------------------- device

void AudioVoices::OpenDevice(bool headless) {
    const std::string& forced = DriverOverride();
    // A driver override wins over headless mode, which uses SDL's "dummy" driver: it discards the
    // output but lets the channels run. Null leaves the choice to SDL.
    const char* wanted = !forced.empty() ? forced.c_str() : (headless ? "dummy" : nullptr);
    if (wanted) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, wanted, SDL_HINT_OVERRIDE);
    const int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
    // The hint is needed only during the init call above; resetting it keeps it from affecting a
    // later one.
    if (wanted) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (rc != 0) {
        Log::Warning(std::string("Audio: no output device (") + SDL_GetError() + "); sounds are silent");
        return;
    }
    sdlAudioStarted = true;
    // OGG support is optional: without it only Ogg clips fail, and they say so.
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudioDevice(OUTPUT_FREQUENCY, AUDIO_S16SYS, OUTPUT_CHANNELS, OUTPUT_BUFFER_FRAMES, nullptr,
                            0) != 0) {
        Log::Warning(std::string("Audio: no output device (") + Mix_GetError() + "); sounds are silent");
        // Undoes the steps that succeeded, and the cleared flag makes a later CloseDevice do
        // nothing.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioStarted = false;
        return;
    }
    Mix_AllocateChannels(AudioDevice::VOICE_COUNT);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    deviceFrequency = frequency;
    // For 16-bit stereo this is 2 * 2 = 4 bytes. StartChannel uses it to turn a time into a byte
    // offset.
    bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    const char* name = SDL_GetCurrentAudioDriver();
    driverName = name ? name : "";
    open = deviceFrequency > 0 && bytesPerFrame > 0;
    if (!open) {
        Log::Warning("Audio: the output device reports no usable format; sounds are silent");
        CloseDevice();
        return;
    }
    Log::Info("Audio: output on '" + driverName + "' at " + std::to_string(deviceFrequency) + " Hz, " +
              std::to_string(AudioDevice::VOICE_COUNT) + " voices");
}

void AudioVoices::CloseDevice() {
    // The flag makes a second call harmless.
    if (!sdlAudioStarted) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioStarted = false;
    open = false;
    driverName.clear();
}

// ---------------------------------------------------------------- timeline

double AudioVoices::Elapsed(const Voice& v, double now) const {
    // Example: played 2.0, since 10.0 and now 13.5 give 5.5 while running and 2.0 while paused.
    // The max keeps a clock that reads earlier than `since` from moving the sound backwards.
    const bool running = !v.sourcePaused && !AudioListener::pause();
    return v.played + (running ? std::max(0.0, now - v.since) : 0.0);
}

// A free voice counts as finished and a looping one never does. The small tolerance absorbs
// rounding in the clock sums, which could otherwise keep a sound for another frame.
bool AudioVoices::Finished(const Voice& v, double now) const {
    if (!v.id) return true;
    if (v.loop) return false;
    return Elapsed(v, now) + 1e-9 >= static_cast<double>(v.clip->length());
}

// Banks the time run so far. It has to be called while the voice still counts as running: once a
// pause flag is set, Elapsed leaves out the stretch since `since` and that time would be lost.
void AudioVoices::Freeze(Voice& v, double now) {
    v.played = Elapsed(v, now);
    v.since = now;
}

// Moving `since` to now leaves the time spent paused out of the position.
void AudioVoices::Thaw(Voice& v, double now) { v.since = now; }

AudioVoices::Voice* AudioVoices::Find(std::uint64_t id) {
    // Free voices carry id 0, so without this check a lookup of 0 would return one of them.
    if (!id) return nullptr;
    for (Voice& v : voices)
        if (v.id == id) return &v;
    return nullptr;
}

const AudioVoices::Voice* AudioVoices::Find(std::uint64_t id) const {
    return const_cast<AudioVoices*>(this)->Find(id);
}

// A sound that has run out is no longer alive even if Reap has not freed its voice yet.
bool AudioVoices::IsAlive(std::uint64_t id) const {
    const Voice* v = Find(id);
    return v && !Finished(*v, Now());
}

bool AudioVoices::IsPaused(std::uint64_t id) const {
    const Voice* v = Find(id);
    return v && v->sourcePaused;
}

float AudioVoices::TimeOf(std::uint64_t id) const {
    const Voice* v = Find(id);
    if (!v) return 0.0f;
    const double length = v->clip->length();
    const double t = Elapsed(*v, Now());
    // A loop's clock runs past the length: 7.5 s into a 3 s clip is position 1.5. Start refuses
    // clips without a positive length, so the divisor is not zero.
    if (v->loop) return static_cast<float>(std::fmod(t, length));
    return static_cast<float>(std::min(t, length));
}

// ---------------------------------------------------------------- starting and stopping

std::uint64_t AudioVoices::Start(const PlayRequest& request) {
    AudioClip& clip = *request.clip;
    const std::string who = SourceName(request.source);
    // Decode before taking a voice, so that a clip that cannot be decoded takes none.
    if (open) AudioClipAccess::Chunk(clip);
    if (clip.loadState() == AudioDataLoadState::FAILED) {
        Log::ErrorOnce("Audio: clip " + clip.path() + " failed to load; it is not played");
        return 0;
    }
    if (!(clip.length() > 0.0f)) {
        Log::ErrorOnce("Audio: clip " + clip.path() + " has no sound in it; it is not played");
        return 0;
    }
    const double now = Now();
    // Frees voices that have run out since the last update, so that no live sound is stolen from
    // while a finished one holds a voice.
    Reap(now);

    const int priority = ClampPriority(request.priority);
    Voice* slot = nullptr;
    for (Voice& v : voices)
        if (!v.id) {
            slot = &v;
            break;
        }
    if (!slot) {
        // The lowest priority is the largest number; among equals the oldest goes first.
        Voice* victim = nullptr;
        // Ids grow with each start, so the smaller id is the older sound. Among priority 128, 200
        // with id 5 and 200 with id 3, the victim is id 3.
        for (Voice& v : voices)
            if (!victim || v.priority > victim->priority ||
                (v.priority == victim->priority && v.id < victim->id))
                victim = &v;
        // With a victim at 200, a new sound at 200 is refused and one at 199 takes the voice.
        if (priority >= victim->priority) {
            Log::Info("Audio: no voice for " + clip.name() + " (priority " + std::to_string(priority) +
                      ") on '" + who + "': all " + std::to_string(AudioDevice::VOICE_COUNT) +
                      " are busy with sounds of the same or a higher priority");
            return 0;
        }
        Log::Info("Audio: " + clip.name() + " (priority " + std::to_string(priority) + ") on '" + who +
                  "' took the voice of " + victim->clip->name() + " (priority " +
                  std::to_string(victim->priority) + ") on '" + SourceName(victim->source.Get()) + "'");
        // Comes after the log line, which still needs the victim's clip and source. It also resets
        // every field, so nothing of the old sound leaks into the new one.
        Release(*victim);
        slot = victim;
    }

    Voice& v = *slot;
    // Ids are not tied to the slot: a source that still holds the id of a stolen voice finds
    // nothing, rather than the sound now playing there.
    v.id = nextId++;
    v.owner = request.source;
    v.source = request.source;
    v.clip = request.clip;
    v.oneShot = request.oneShot;
    v.volumeScale = std::isfinite(request.volumeScale) ? std::max(0.0f, request.volumeScale) : 0.0f;
    v.priority = priority;
    v.loop = request.loop;
    double offset = std::isfinite(request.startTime) ? std::max(0.0f, request.startTime) : 0.0;
    offset = std::min(offset, static_cast<double>(clip.length()));
    v.played = offset;
    v.since = now;
    v.sourcePaused = false;
    v.channelPass = 0;
    // Called once the fields are filled in, because it reads the clip, loop flag, source and
    // volume scale from the voice.
    StartChannel(v, offset);
    // The id is valid even if no channel started; the voice then runs on its clock alone.
    return v.id;
}

void AudioVoices::StartChannel(Voice& v, double offsetSeconds) {
    if (!open) return;
    const int channel = static_cast<int>(&v - voices.data());
    // Halted before the partial chunk is freed, since the mixing thread may still be reading it.
    Mix_HaltChannel(channel);
    if (v.partial) {
        Mix_FreeChunk(v.partial);
        v.partial = nullptr;
    }
    Mix_Chunk* whole = AudioClipAccess::Chunk(*v.clip);
    if (!whole) return;
    Mix_Chunk* chunk = whole;
    int loops = v.loop ? -1 : 0;
    v.channelLoops = v.loop;
    // Whole frames keep the offset from landing inside a sample or between left and right. At
    // 44100 Hz and 4 bytes per frame, 1.5 s is 66150 frames or 264600 bytes.
    const double frames = std::floor(offsetSeconds * deviceFrequency);
    const double totalFrames = static_cast<double>(whole->alen / static_cast<Uint32>(bytesPerFrame));
    if (frames > 0.0) {
        // SDL_mixer has no seek for chunks: play a view of the samples from the offset once,
        // and let the frame loop restart the whole clip when a looping voice wraps.
        if (frames >= totalFrames) return;
        const Uint32 skip = static_cast<Uint32>(frames) * static_cast<Uint32>(bytesPerFrame);
        // This chunk points into the clip's buffer without copying it, so the clip must outlive
        // it; freeing it later releases only the small header.
        v.partial = Mix_QuickLoad_RAW(whole->abuf + skip, whole->alen - skip);
        if (!v.partial) return;
        chunk = v.partial;
        // Repeating the partial chunk would return to the offset instead of the start of the clip,
        // so Update restarts the whole clip at the wrap.
        loops = 0;
        v.channelLoops = false;
    }
    // A channel keeps its volume from one sound to the next, so the level is forced through before
    // playing starts; otherwise the first samples could sound at the previous level.
    v.appliedVolume = -1;
    SyncVolume(v);
    if (Mix_PlayChannel(channel, chunk, loops) < 0) {
        if (!warnedChannelError) {
            Log::Warning(std::string("Audio: a channel could not start (") + Mix_GetError() +
                         "); the sound goes on silently");
            warnedChannelError = true;
        }
        return;
    }
    // Playing a channel leaves it unpaused. SyncPause then pauses it again if the source or
    // listener is paused, as after a seek during a pause.
    v.channelPaused = false;
    SyncPause(v);
}

void AudioVoices::Release(Voice& v) {
    if (!v.id) return;
    if (open) {
        const int channel = static_cast<int>(&v - voices.data());
        Mix_HaltChannel(channel);
        if (v.partial) Mix_FreeChunk(v.partial);
    }
    // Clears the id and drops the clip reference, which is why the channel is halted first.
    v = Voice{};
}

// An id of 0 or of a sound already gone is ignored, so callers need not check it.
void AudioVoices::Stop(std::uint64_t id) {
    if (Voice* v = Find(id)) Release(*v);
}

void AudioVoices::StopAll(const AudioSource* source) {
    for (Voice& v : voices)
        if (v.id && v.owner == source) Release(v);
}

void AudioVoices::StopClip(const AudioClip* clip) {
    for (Voice& v : voices)
        if (v.id && v.clip.get() == clip) Release(v);
}

void AudioVoices::SetSourcePaused(const AudioSource* source, bool paused) {
    const double now = Now();
    for (Voice& v : voices) {
        if (!v.id || v.owner != source || v.sourcePaused == paused || Finished(v, now)) continue;
        if (paused) {
            // Freeze before the flag is set, for the reason given at Freeze.
            Freeze(v, now);
            v.sourcePaused = true;
        } else {
            v.sourcePaused = false;
            Thaw(v, now);
        }
        SyncPause(v);
    }
}

void AudioVoices::SetListenerPaused(bool paused) {
    // Called around the flag's change: with `paused` the clocks stop before it flips, and
    // they restart after it flips back.
    const double now = Now();
    for (Voice& v : voices) {
        // Voices paused by their source are frozen already and stay so; UnPause restarts their
        // clocks.
        if (!v.id || v.sourcePaused) continue;
        if (paused)
            Freeze(v, now);
        else
            Thaw(v, now);
    }
}

void AudioVoices::Seek(std::uint64_t id, float seconds) {
    Voice* v = Find(id);
    if (!v) return;
    const double length = v->clip->length();
    double t = std::isfinite(seconds) ? std::clamp(static_cast<double>(seconds), 0.0, length) : 0.0;
    // The end of a loop is the same point as its start, so playback resumes from 0.
    if (v->loop && t >= length) t = 0.0;
    v->played = t;
    v->since = Now();
    // The clock is back within the first pass. Keeping an old count such as 5 would hold off
    // restarts until the sixth wrap.
    v->channelPass = 0;
    StartChannel(*v, t);
}

void AudioVoices::SetLoop(Voice& v, bool loop, double now) {
    const double length = v.clip->length();
    if (!loop) {
        // Finish the pass under way rather than cut the sound or replay it.
        const double t = std::fmod(Elapsed(v, now), length);
        // Folds the clock into the current pass: at 7.5 s of a 3 s clip it becomes 1.5, so the
        // voice finishes 1.5 s later.
        v.played = t;
        v.since = now;
        v.loop = false;
        if (open && v.channelLoops) {
            const int channel = static_cast<int>(&v - voices.data());
            // The channel repeats endlessly by itself, so it gets a timer for the rest of the
            // pass, 1500 ms in that example. The minimum of 1 matters because 0 would remove the
            // timer instead of setting it.
            Mix_ExpireChannel(channel,
                              std::max(1, Mathf::CeilToInt(static_cast<float>((length - t) * 1000.0))));
            v.channelLoops = false;
        }
    } else {
        v.loop = true;
        // Records the pass under way, so that Update restarts the channel at the next wrap and not
        // in the middle of this one.
        v.channelPass = static_cast<std::int64_t>(std::floor(Elapsed(v, now) / length));
        // 0 cancels a timer left from turning looping off earlier, which would cut the sound.
        if (open) Mix_ExpireChannel(static_cast<int>(&v - voices.data()), 0);
    }
}

// ---------------------------------------------------------------- per frame

void AudioVoices::Reap(double now) {
    for (Voice& v : voices) {
        if (!v.id) continue;
        if (!v.source || Finished(v, now)) Release(v);
    }
}

void AudioVoices::Update() {
    const double now = Now();
    Reap(now);
    for (Voice& v : voices) {
        if (!v.id) continue;
        // Not null here: Reap has just released the voices whose source is gone.
        AudioSource* s = v.source.Get();
        if (!v.oneShot && s->loop != v.loop) {
            SetLoop(v, s->loop, now);
            if (Finished(v, now)) {
                Release(v);
                continue;
            }
        }
        // Covers loops started from an offset and loops turned on while playing. With a 3 s clip
        // at 7.5 s the pass is 2; if the channel was last started for pass 1, it starts again from
        // 0.
        if (v.loop && !v.channelLoops && open) {
            const auto pass = static_cast<std::int64_t>(std::floor(Elapsed(v, now) / v.clip->length()));
            if (pass > v.channelPass) {
                v.channelPass = pass;
                StartChannel(v, 0.0);
            }
        }
    }
    auto& temps = temporaries;
    for (auto it = temps.begin(); it != temps.end();) {
        AudioSource* s = it->Get();
        if (!s) {
            it = temps.erase(it);
            continue;
        }
        // Looks at voices after Reap, so a sound that ended this frame no longer keeps its object.
        // One that never got a voice is destroyed here as well.
        const bool busy =
            std::any_of(voices.begin(), voices.end(), [&](const Voice& v) { return v.id && v.owner == s; });
        if (busy) {
            ++it;
            continue;
        }
        Object::Destroy(s->gameObject());
        it = temps.erase(it);
    }
}

void AudioVoices::SyncVolume(Voice& v) {
    if (!open) return;
    const AudioSource* s = v.source.Get();
    // The source's volume is read afresh on each sync, which is how mute, group and fade changes
    // reach a sound already playing.
    float linear = s ? s->effectiveVolume() * v.volumeScale * Mathf::Clamp01(AudioListener::volume()) : 0.0f;
    if (!(linear >= 0.0f)) linear = 0.0f;
    // A linear 0.25 becomes level 32 of 128. The cap is needed because groups above 0 dB can push
    // the product past 1.
    const int level =
        std::min(MIX_MAX_VOLUME, Mathf::RoundToInt(linear * static_cast<float>(MIX_MAX_VOLUME)));
    if (level == v.appliedVolume) return;
    Mix_Volume(static_cast<int>(&v - voices.data()), level);
    v.appliedVolume = level;
}

void AudioVoices::SyncPause(Voice& v) {
    if (!open) return;
    // Two separate pauses share one channel state, so lifting one leaves the channel paused while
    // the other holds.
    const bool wanted = v.sourcePaused || AudioListener::pause();
    if (wanted == v.channelPaused) return;
    const int channel = static_cast<int>(&v - voices.data());
    if (wanted)
        Mix_Pause(channel);
    else
        Mix_Resume(channel);
    v.channelPaused = wanted;
}

void AudioVoices::SyncChannels() {
    for (Voice& v : voices) {
        if (!v.id) continue;
        SyncVolume(v);
        SyncPause(v);
    }
}

void AudioVoices::AddTemporary(AudioSource* source) { temporaries.emplace_back(source); }

// ---------------------------------------------------------------- mixer

std::shared_ptr<AudioMixer> AudioVoices::mixer() {
    if (!activeMixer && !mixerLookedUp) {
        // Set before the lookup, so a missing or broken mixer is tried once and not again for each
        // volume query.
        mixerLookedUp = true;
        if (Resources::Exists(typeid(AudioMixer), MIXER_PATH))
            activeMixer = Resources::Load<AudioMixer>(MIXER_PATH);
        else
            Log::Warning(std::string("Audio: no mixer at ") + MIXER_PATH + "; mixer groups have no effect");
    }
    return activeMixer;
}

void AudioVoices::SetMixer(std::shared_ptr<AudioMixer> m) {
    activeMixer = std::move(m);
    // Also stops the default from being loaded later, so setting null means running without a
    // mixer.
    mixerLookedUp = true;
}

float AudioVoices::GroupVolume(std::string_view groupName, const AudioSource& source) {
    if (groupName.empty()) return 1.0f;
    auto m = mixer();
    if (!m) return 1.0f;
    if (const AudioMixerGroup* g = m->FindGroup(groupName)) return g->effectiveVolume();
    // Reported once, because this runs for each playing voice in every sync. The sound is then
    // heard as if it had no group.
    Log::ErrorOnce("AudioSource on '" + SourceName(&source) + "': the mixer " + m->path() +
                   " has no group '" + std::string(groupName) + "'");
    return 1.0f;
}

// ---------------------------------------------------------------- inspection

int AudioVoices::busyCount() const {
    const double now = Now();
    return static_cast<int>(
        std::count_if(voices.begin(), voices.end(), [&](const Voice& v) { return !Finished(v, now); }));
}

std::vector<AudioVoiceInfo> AudioVoices::Describe() const {
    std::vector<AudioVoiceInfo> out;
    const double now = Now();
    for (const Voice& v : voices) {
        if (Finished(v, now)) continue;
        AudioVoiceInfo info;
        info.channel = static_cast<int>(&v - voices.data());
        info.clip = v.clip->name();
        info.source = SourceName(v.source.Get());
        info.priority = v.priority;
        info.oneShot = v.oneShot;
        info.loop = v.loop;
        info.paused = v.sourcePaused || AudioListener::pause();
        info.time = TimeOf(v.id);
        const AudioSource* s = v.source.Get();
        // The level asked for, without the device's cap; `deviceVolume` below is what the channel
        // was last given and can lag until the next sync.
        info.volume =
            s ? s->effectiveVolume() * v.volumeScale * Mathf::Clamp01(AudioListener::volume()) : 0.0f;
        if (open) {
            // A volume of -1 only queries the channel and changes nothing.
            info.deviceVolume = Mix_Volume(info.channel, -1);
            info.devicePlaying = Mix_Playing(info.channel) != 0;
        }
        out.push_back(std::move(info));
    }
    return out;
}

}  // namespace engine::detail
