#pragma once
// The one-time gem reward on the end-of-campaign screen: once per difficulty per installation,
// 1.5 s after the screen starts, the difficulty's gems are granted with their own fly-in.

#include <string>

#include "engine/core/Core.hpp"

class EndOfGameGemsReward : public engine::Behaviour {
    ENGINE_TYPE(EndOfGameGemsReward, engine::Behaviour)

public:
    static constexpr const char* KEY_PREFIX = "FinishedCampaignGemReward";
    static constexpr float DELAY = 1.5f;

    // Timer target: grants the reward of CampaignData::difficulty.
    void DelayedGemReward();

    // 500, 1000 and 1500 for Normal, Hard and Insane; 0 for any other value.
    static int GemsForDifficulty(int difficulty);
    static std::string KeyFor(int difficulty);

    static void Reflect(engine::Reflector<EndOfGameGemsReward>& r);

protected:
    void Start() override;
};
