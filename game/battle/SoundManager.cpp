/*
 * Plays short sounds through a fixed set of reusable audio sources. Awake claims the single
 * instance, builds the sources and loads the clips into groups; from then on the static
 * PlayRandomSound finds the group, draws a clip, picks a source and sets it up. The static handle
 * and flags are shared by all copies, so only the copy that holds the instance may change or clear
 * them.
 */
#include "game/battle/SoundManager.hpp"

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/render/Camera.hpp"
#include "game/battle/Game.hpp"

ENGINE_REGISTER(SoundManager);
ENGINE_STATIC_RESET("game.SoundManager", [] { SoundManager::ResetForTests(); });

engine::Handle<SoundManager> SoundManager::instance;
bool SoundManager::hasLoaded = false;
bool SoundManager::hasInit = false;

void SoundManager::Reflect(engine::Reflector<SoundManager>& r) {
    r.field("UIMixerGroup", &SoundManager::UIMixerGroup);
    r.field("defaultMixerGroup", &SoundManager::defaultMixerGroup);
    r.field("duck1MixerGroup", &SoundManager::duck1MixerGroup);
    r.field("duck2MixerGroup", &SoundManager::duck2MixerGroup);
    r.field("duck3MixerGroup", &SoundManager::duck3MixerGroup);
}

void SoundManager::Init() {}

void SoundManager::Awake() {
    // A later copy leaves before it touches the flags or builds sources, so the first player goes
    // on undisturbed.
    if (instance && instance.Get() != this) {
        engine::Object::Destroy(gameObject());
        return;
    }
    hasInit = true;
    instance = this;

    audioSources.clear();
    audioSources.reserve(NUM_AUDIO_SOURCES);
    for (int i = 0; i < NUM_AUDIO_SOURCES; ++i) {
        engine::GameObject* child = engine::GameObject::Create("AudioSource");
        child->transform()->SetParent(transform(), false);
        auto* source = child->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->dopplerLevel = 0.0f;
        audioSources.emplace_back(source);
    }
    engine::Object::DontDestroyOnLoad(gameObject());
    // Comes last because it sets hasLoaded, which lets PlayRandomSound through; the sources must
    // exist by then.
    LoadSounds();
}

void SoundManager::OnDestroy() {
    // A duplicate being destroyed also arrives here and must not silence the player that remains.
    if (instance.Get() == this) {
        instance.Reset();
        hasLoaded = false;
        hasInit = false;
    }
}

void SoundManager::LoadSounds() {
    sounds.clear();
    for (auto& clip : engine::Resources::LoadAll<engine::AudioClip>(SOUNDS_FOLDER))
        sounds[GroupKey(clip->name())].push_back(clip);
    hasLoaded = true;
}

std::string SoundManager::GroupKey(std::string_view clipName) {
    // Cuts at the last underscore only: "Sword_Hit_2" falls in group "Sword_Hit", but a clip named
    // "Sword_Hit" falls in group "Sword".
    const auto cut = clipName.rfind('_');
    return std::string(cut == std::string_view::npos ? clipName : clipName.substr(0, cut));
}

std::string SoundManager::GetMixerGroup(MIXER_GROUP mixerGroup) const {
    switch (mixerGroup) {
        case MIXER_GROUP::UI:
            return UIMixerGroup;
        case MIXER_GROUP::DEFAULT:
            return defaultMixerGroup;
        case MIXER_GROUP::DUCK1:
            return duck1MixerGroup;
        case MIXER_GROUP::DUCK2:
            return duck2MixerGroup;
        case MIXER_GROUP::DUCK3:
            return duck3MixerGroup;
    }
    return {};
}

void SoundManager::PlayRandomSound(const std::string& sound, engine::Vector3 position, float volumeModifier,
                                   bool onlyIfOnScreen, int priority, MIXER_GROUP mixerGroup) {
    SoundManager* player = instance.Get();
    if (!hasLoaded || !player) return;
    auto group = player->sounds.find(sound);
    if (group == player->sounds.end() || group->second.empty()) return;

    // Fetched even without the screen test, since its z is used below. With no camera, an
    // onlyIfOnScreen sound is dropped and any other plays at z 0.
    engine::Camera* camera = engine::Camera::main();
    if (onlyIfOnScreen) {
        if (!camera) return;
        const float cameraX = camera->transform()->position().x;
        const float halfWidth = Game::ScreenWidth() / 2.0f;
        if (position.x < cameraX - halfWidth || position.x > cameraX + halfWidth) return;
    }

    const auto& clips = group->second;
    const auto& clip =
        clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];

    // Idle sources go first, so nothing is cut off while one is free.
    engine::AudioSource* chosen = nullptr;
    for (auto& handle : player->audioSources)
        if (engine::AudioSource* source = handle.Get(); source && !source->isPlaying()) {
            chosen = source;
            break;
        }
    // A larger number means less important. The first source in list order above the request is
    // taken, not the least important one: with 128, 200 and 255 playing, a request at 128 takes
    // the 200. Equal priority is never interrupted.
    if (!chosen)
        for (auto& handle : player->audioSources)
            if (engine::AudioSource* source = handle.Get(); source && source->priority > priority) {
                chosen = source;
                break;
            }
    if (!chosen) return;

    // On the camera's own depth, the distance to the camera comes from x and y alone.
    const float z = camera ? camera->transform()->position().z : 0.0f;
    chosen->transform()->SetPosition({position.x, position.y, z});
    // Sources are reused and keep the last sound's settings, so each of these is written again
    // before Play.
    chosen->outputAudioMixerGroup = player->GetMixerGroup(mixerGroup);
    chosen->priority = priority;
    chosen->volume = volumeModifier;
    chosen->clip = clip;
    chosen->Play();
}

void SoundManager::ResetForTests() {
    instance.Reset();
    hasLoaded = false;
    hasInit = false;
}
