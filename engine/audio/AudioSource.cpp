/*
 * Translates calls on the component into requests to the shared voices, which do the playing. The
 * source keeps no playback state beyond the id of its main sound and a start time for the next
 * Play; one-shots are reached only through their owner. An id whose sound has ended or lost its
 * voice no longer counts as alive, so it may be kept and queried without harm. While no
 * AudioVoices exists, playing does nothing and the queries fall back to local values.
 */
#include "engine/audio/AudioSource.hpp"

#include <cmath>

#include "engine/audio/internal/AudioVoices.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"

namespace engine {

ENGINE_REGISTER(AudioSource);

void AudioSource::Reflect(Reflector<AudioSource>& r) {
    r.field("clip", &AudioSource::clip);
    r.field("volume", &AudioSource::volume);
    r.field("pitch", &AudioSource::pitch);
    r.field("priority", &AudioSource::priority);
    r.field("loop", &AudioSource::loop);
    r.field("mute", &AudioSource::mute);
    r.field("playOnAwake", &AudioSource::playOnAwake);
    r.field("spatialBlend", &AudioSource::spatialBlend);
    r.field("dopplerLevel", &AudioSource::dopplerLevel);
    r.field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup);
    r.method("Play", &AudioSource::Play);
    r.method("Pause", &AudioSource::Pause);
    r.method("UnPause", &AudioSource::UnPause);
    r.method("Stop", &AudioSource::Stop);
}

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() {
    // Normally OnDisable has stopped everything already; a source removed on its own may not
    // have had one.
    if (auto* voices = detail::AudioVoices::Current()) voices->StopAll(this);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on '" + name() + "': can't play a disabled audio source");
        return;
    }
    auto* voices = detail::AudioVoices::Current();
    if (!voices) return;
    if (!clip) {
        // The flag limits this warning to one per source, however often Play is called.
        if (!warnedNoClip) Log::Warning("AudioSource on '" + name() + "': there is no clip to play");
        warnedNoClip = true;
        return;
    }
    // Ends only the previous main sound, so one-shots go on. Doing it before Start frees a voice
    // that the new sound can take without stealing.
    voices->Stop(mainVoice);
    detail::PlayRequest request;
    request.source = this;
    request.clip = clip;
    request.priority = priority;
    request.loop = loop;
    request.startTime = startTime;
    // A start time serves one Play; the next one begins at 0 unless SetTime is called again.
    startTime = 0.0f;
    // Start returns 0 when the sound got no voice, and isPlaying is then false.
    mainVoice = voices->Start(request);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale) {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on '" + name() + "': can't play a disabled audio source");
        return;
    }
    auto* voices = detail::AudioVoices::Current();
    if (!voices) return;
    if (!oneShotClip) {
        Log::Warning("AudioSource on '" + name() + "': PlayOneShot was given no clip");
        return;
    }
    detail::PlayRequest request;
    request.source = this;
    request.clip = oneShotClip;
    request.oneShot = true;
    request.volumeScale = volumeScale;
    request.priority = priority;
    // The id is dropped on purpose: time and isPlaying describe the main clip only.
    voices->Start(request);
}

void AudioSource::Pause() {
    if (auto* voices = detail::AudioVoices::Current()) voices->SetSourcePaused(this, true);
}

void AudioSource::UnPause() {
    if (auto* voices = detail::AudioVoices::Current()) voices->SetSourcePaused(this, false);
}

void AudioSource::Stop() {
    if (auto* voices = detail::AudioVoices::Current()) voices->StopAll(this);
    mainVoice = 0;
    startTime = 0.0f;
}

// IsPaused covers the source's own pause, not the listener's, so a global pause leaves this true.
bool AudioSource::isPlaying() const {
    auto* voices = detail::AudioVoices::Current();
    return voices && voices->IsAlive(mainVoice) && !voices->IsPaused(mainVoice);
}

float AudioSource::time() const {
    auto* voices = detail::AudioVoices::Current();
    if (voices && voices->IsAlive(mainVoice)) return voices->TimeOf(mainVoice);
    return startTime;
}

// With a 3 s clip, 5 becomes 3, and -1 or NaN becomes 0.
void AudioSource::SetTime(float seconds) {
    float t = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    if (clip) t = std::min(t, clip->length());
    auto* voices = detail::AudioVoices::Current();
    if (voices && voices->IsAlive(mainVoice))
        voices->Seek(mainVoice, t);
    else
        startTime = t;
}

// The source's volume is capped at 1 but a group may amplify, so the result can exceed 1. Example:
// volume 0.5 in a group at -20 dB gives 0.05. The negated test treats NaN as silent.
float AudioSource::effectiveVolume() const {
    if (mute || !(volume > 0.0f)) return 0.0f;
    float v = std::min(volume, 1.0f);
    if (auto* voices = detail::AudioVoices::Current()) v *= voices->GroupVolume(outputAudioMixerGroup, *this);
    return v;
}

void AudioSource::PlayClipAtPoint(const std::shared_ptr<AudioClip>& oneShotClip, Vector3 position,
                                  float volume) {
    auto* voices = detail::AudioVoices::Current();
    if (!voices) return;
    if (!oneShotClip) {
        Log::Warning("AudioSource.PlayClipAtPoint was given no clip");
        return;
    }
    GameObject* go = GameObject::Create("One shot audio");
    go->transform()->SetPosition(position);
    auto* source = go->AddComponent<AudioSource>();
    // The fields are set before Play because it copies the clip and priority into the request and
    // the volume is read as the channel starts.
    source->clip = oneShotClip;
    source->volume = volume;
    source->spatialBlend = 1.0f;
    source->Play();
    // Registered even if Play got no voice; the next voice update then finds no sound for the
    // source and destroys the object.
    voices->AddTemporary(source);
}

}  // namespace engine
