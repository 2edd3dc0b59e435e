/*
 * Draws the campaign trail as dots between map points and puts the play flag at the level to play.
 * Start builds the stretches with their dots hidden; Update then calls DrawStep at the pace of
 * rate to reveal them, and UpdateFlag raises the flag once levelDisplayedTo has caught up with the
 * level. levelDisplayedTo is static, so a stretch already seen does not march again on a later
 * visit unless it is reset. With the campaign finished, MoveFinishedCampaignFlag slides the flag
 * to the selected level instead.
 */
#include "game/frontend/MapTrail.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/content/Template.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Random.hpp"
#include "engine/input/Input.hpp"
#include "game/battle/Game.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/progression/CampaignData.hpp"

ENGINE_REGISTER(MapTrail);

// Index of the last stretch fully shown, stretch i running from point i to point i + 1; -1 means
// none. The flag may stand at level n when this is n - 1.
int MapTrail::levelDisplayedTo = -1;
engine::Handle<MapTrail> MapTrail::instance;

ENGINE_STATIC_RESET("game.MapTrail", [] { MapTrail::ResetForTests(); });

void MapTrail::ResetForTests() {
    levelDisplayedTo = -1;
    instance = nullptr;
}

void MapTrail::Reflect(engine::Reflector<MapTrail>& r) {
    r.field("mapPoints", &MapTrail::mapPoints);
    r.field("firstDot", &MapTrail::firstDot);
    r.field("playButton", &MapTrail::playButton);
    r.field("marchingSound", &MapTrail::marchingSound);
    r.field("rate", &MapTrail::rate);
    r.method("PlayButton", &MapTrail::PlayButton);
}

void MapTrail::Reset() { levelDisplayedTo = -1; }

int MapTrail::DotCount(float length) {
    // Written as a negation so that NaN is rejected too.
    if (!(length > SHORTEST_STRETCH) || !std::isfinite(length)) return 0;
    // Whole dots only, with the step adjusted to fit: 3.4 spacings give 3 dots about 1.13 spacings
    // apart, 0.4 give none.
    const int n = engine::Mathf::RoundToInt(length / SPACING);
    if (n <= 0) return 0;
    const float step = length / static_cast<float>(n);
    return engine::Mathf::RoundToInt(length / step);
}

int MapTrail::LevelToPlay() {
    // A selection outside 1 to LAST_LEVEL is pulled in, so 0 plays level 1.
    if (CampaignData::isCampaignFinished)
        return std::clamp(CampaignData::finishedCampaignLevelSelected, 1, LAST_LEVEL);
    return CampaignData::level;
}

void MapTrail::Start() {
    engine::Time::SetTimeScale(1.0f);
    CampaignData::Load();
    instance = this;
    BuildTrail();
    if (engine::GameObject* dot = firstDot.Get()) dot->SetActive(false);
    if (engine::GameObject* flag = playButton.Get()) flag->SetActive(false);
    if (CampaignData::isCampaignFinished) {
        if (engine::AudioSource* sound = marchingSound.Get()) sound->Stop();
        isPlayButtonMovingInCampaignFinishedMode = true;
    } else if (CampaignData::level != levelDisplayedTo + 1) {
        if (engine::AudioSource* sound = marchingSound.Get()) sound->Play();
    }
    // A factor of 1 covers the whole way at once, so in a finished campaign the flag starts in its
    // place and arrives there. Otherwise the call does nothing.
    MoveFinishedCampaignFlag(1.0f);
}

void MapTrail::BuildTrail() {
    campaignPoints.clear();
    trail.clear();
    engine::GameObject* points = mapPoints.Get();
    if (!points) {
        engine::Log::Error("MapTrail has no mapPoints");
        return;
    }
    // The order of the children is the order of the levels: child n, counted from 0, is the place
    // of level n.
    for (engine::Transform* child : points->transform()->Children())
        campaignPoints.push_back(child->position());
    engine::GameObject* dot = firstDot.Get();
    engine::Transform* parent = dot ? dot->transform()->parent() : nullptr;
    for (std::size_t i = 0; i + 1 < campaignPoints.size(); ++i) {
        const engine::Vector3 a = campaignPoints[i];
        const engine::Vector3 b = campaignPoints[i + 1];
        const engine::Vector3 delta = b - a;
        const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
        // Added even when no dots follow, so that trail[i] stays the stretch after point i;
        // DrawStep takes an empty stretch as shown.
        std::vector<engine::Handle<engine::GameObject>>& stretch = trail.emplace_back();
        const int count = DotCount(length);
        if (count == 0 || !dot) continue;
        const engine::Vector3 direction = delta * (1.0f / length);
        const float step = length / static_cast<float>(count);
        for (int k = 0; k < count; ++k) {
            engine::GameObject* copy = engine::Instantiate(dot, parent);
            copy->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
            const engine::Vector2 jitter = engine::Random::insideUnitCircle() * RANDOMNESS;
            // Half a step in from each end: with a length of 3 and 3 dots they stand at 0.5, 1.5
            // and 2.5, before the jitter in x and y.
            copy->transform()->SetPosition(a + direction * (step / 2.0f + step * static_cast<float>(k)) +
                                           engine::Vector3{jitter.x, jitter.y, 0.0f});
            copy->SetActive(false);
            stretch.emplace_back(copy);
        }
    }
}

void MapTrail::Update() {
    MoveFinishedCampaignFlag(0.3f);
    ReadDeveloperKeys();
    if (shouldSkip || CampaignData::isCampaignFinished || engine::Time::time() - lastDotTime > rate)
        DrawStep();
    UpdateFlag();
}

void MapTrail::DrawStep() {
    const int level = CampaignData::level;
    const int stretches = std::min(level, static_cast<int>(trail.size()));
    for (int i = 0; i < stretches; ++i) {
        // Only the newest stretch marches. In a freshly built trail at level 3 with
        // levelDisplayedTo at 1, stretches 0 and 1 fill in one call and stretch 2 gains one dot
        // per call. With levelDisplayedTo already at 2, stretch 2 fills at once as well.
        const bool marches = i == level - 1 && !CampaignData::isCampaignFinished && !shouldSkip &&
                             levelDisplayedTo != level - 1;
        bool changed = false;
        for (const engine::Handle<engine::GameObject>& handle : trail[i]) {
            engine::GameObject* dot = handle.Get();
            if (!dot || dot->activeSelf()) continue;
            dot->SetActive(true);
            lastDotTime = engine::Time::time();
            changed = true;
            if (marches) {
                hasMarched = true;
                break;
            }
        }
        // A pass that finds nothing left to turn on means the stretch is complete, so the flag
        // follows one step after the last dot.
        if (!changed) levelDisplayedTo = i;
    }
}

void MapTrail::UpdateFlag() {
    engine::GameObject* flag = playButton.Get();
    if (!flag) return;
    if (CampaignData::isCampaignFinished) {
        flag->SetActive(true);
        return;
    }
    const int level = CampaignData::level;
    if (level != levelDisplayedTo + 1) {
        flag->SetActive(false);
        return;
    }
    if (flag->activeSelf()) return;
    if (level < 0 || level >= static_cast<int>(campaignPoints.size())) return;  // no such place
    const engine::Vector3 place = campaignPoints[static_cast<std::size_t>(level)];
    const engine::Vector3 at = flag->transform()->position();
    flag->transform()->SetPosition({place.x, place.y, at.z});
    flag->SetActive(true);
    // Without a march there is no arrival: a return to a trail already seen just shows the flag.
    if (hasMarched) {
        if (engine::AudioSource* sound = marchingSound.Get()) sound->Stop();
        FlagArrived();
        hasMarched = false;
    }
}

void MapTrail::FlagArrived() {
    engine::GameObject* flag = playButton.Get();
    if (!flag) return;
    if (engine::Animator* animator = flag->GetComponent<engine::Animator>())
        animator->SetTrigger("FlagArrived");
    if (engine::AudioSource* sound = flag->GetComponent<engine::AudioSource>()) sound->Play();
}

void MapTrail::MoveFinishedCampaignFlag(float factor) {
    if (!CampaignData::isCampaignFinished || campaignPoints.empty()) return;
    engine::GameObject* flag = playButton.Get();
    if (!flag) return;
    const int last = std::min(LAST_LEVEL, static_cast<int>(campaignPoints.size()) - 1);
    const int index = std::clamp(CampaignData::finishedCampaignLevelSelected, 0, last);
    const engine::Vector3 target = campaignPoints[static_cast<std::size_t>(index)];
    const engine::Vector3 at = flag->transform()->position();
    const engine::Vector3 moved{at.x + (target.x - at.x) * factor, at.y + (target.y - at.y) * factor, at.z};
    flag->transform()->SetPosition(moved);
    const float dx = target.x - moved.x;
    const float dy = target.y - moved.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // Above 0.1 the flag counts as moving, below 0.01 as arrived, and in between nothing changes,
    // so a flag at rest does not arrive anew every frame. From a distance of 1, a factor of 0.3
    // leaves 0.7, then 0.49, and the flag arrives on the thirteenth frame at about 0.0097.
    if (distance > 0.1f) {
        isPlayButtonMovingInCampaignFinishedMode = true;
    } else if (isPlayButtonMovingInCampaignFinishedMode && distance < 0.01f) {
        flag->SetActive(true);
        FlagArrived();
        isPlayButtonMovingInCampaignFinishedMode = false;
    }
}

void MapTrail::ReadDeveloperKeys() {
    if (engine::Input::GetKeyDown(engine::KeyCode::SPACE)) shouldSkip = true;
    // Resetting deletes the player's saved campaign: only in developer mode.
    if (engine::Application::isEditor() && engine::Input::GetKeyDown(engine::KeyCode::R)) {
        CampaignData::Reset();
        levelDisplayedTo = 0;
        engine::SceneManager::LoadScene("Map");
        return;
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::N)) {
        CampaignData::NextLevel();
        // Lets the newly opened stretch march even after Space was pressed.
        shouldSkip = false;
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::P)) {
        CampaignData::PreviousLevel();
        shouldSkip = true;
    }
}

void MapTrail::PlayButton() {
    const std::string next = "Level" + std::to_string(LevelToPlay());
    // A battle whose level is not in the content cannot start: say so and stay on the map.
    if (!engine::Resources::Exists(typeid(engine::Template), "Levels/" + next)) {
        engine::Log::Error("There is no level template Levels/" + next);
        return;
    }
    // Only the bare name is kept, for example "Level4" once "Levels/Level4" is known to exist; it
    // is static, so it survives the change to the Game scene.
    Game::levelToLoad = next;
    StartCoroutine(LoadingScreen::LoadLevel("Game", true, LoadingScreen::MINIMUM_LOADING_TIME));
}
