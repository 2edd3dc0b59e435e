#pragma once
// The campaign map's road: a trail of dots from place to place and the flag that is the play
// button. Stretches drawn on an earlier visit appear at once; the newest grows one dot at a time to
// a marching sound and the flag lands when it is done. How far the road has been drawn is kept for
// the whole process (levelDisplayedTo), so a return to the map animates only what is new. Once the
// campaign is finished the flag glides to the place the player picks for a replay.

#include <vector>

#include "engine/core/Core.hpp"

namespace engine {
class AudioSource;
}  // namespace engine

class MapTrail : public engine::Behaviour {
    ENGINE_TYPE(MapTrail, engine::Behaviour)

public:
    // Its children, in order, are the places: child 0 the start, child n the place of level n.
    engine::Handle<engine::GameObject> mapPoints;
    engine::Handle<engine::GameObject> firstDot;
    // The flag: an animator (trigger "FlagArrived") and its own sound source.
    engine::Handle<engine::GameObject> playButton;
    engine::Handle<engine::AudioSource> marchingSound;
    float rate = 0.35f;

    static constexpr float SPACING = 0.4f;
    static constexpr float RANDOMNESS = 0.03f;
    // Stretches this short or shorter get no dots.
    static constexpr float SHORTEST_STRETCH = 0.2f;
    static constexpr int LAST_LEVEL = 12;

    std::vector<engine::Vector3> campaignPoints;
    std::vector<std::vector<engine::Handle<engine::GameObject>>> trail;
    bool shouldSkip = false;
    float lastDotTime = 0.0f;
    bool hasMarched = false;
    bool isPlayButtonMovingInCampaignFinishedMode = false;

    // The last stretch found fully drawn; -1 until the road has been drawn for this slot.
    static int levelDisplayedTo;
    static engine::Handle<MapTrail> instance;

    // The road is drawn anew (a change of save slot).
    static void Reset();
    // The number of dots on a stretch of this length (halves round to even, in float).
    static int DotCount(float length);
    // The level the flag starts: the campaign's, or the picked one once the campaign is finished.
    static int LevelToPlay();
    void PlayButton();

    static void ResetForTests();
    static void Reflect(engine::Reflector<MapTrail>& r);

protected:
    void Start() override;
    void Update() override;

private:
    void BuildTrail();
    void DrawStep();
    void UpdateFlag();
    void MoveFinishedCampaignFlag(float factor);
    void ReadDeveloperKeys();
    void FlagArrived();
};
