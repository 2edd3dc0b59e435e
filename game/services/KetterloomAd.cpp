/*
 * Sets its object's visibility once, at start, from the campaign level.
 */
#include "game/services/KetterloomAd.hpp"

#include "game/progression/CampaignData.hpp"

ENGINE_REGISTER(KetterloomAd);

void KetterloomAd::Start() { gameObject()->SetActive(CampaignData::level % 2 == 0); }
