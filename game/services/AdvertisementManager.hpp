#pragma once
// The engine-side advert service of other editions, reduced to what this edition asks of it: it is
// always ready. The adverts themselves run through the publisher bridge.

#include <string_view>

class AdvertisementManager {
public:
    static constexpr const char* REWARDED_VIDEO_ZONE = "rewardedVideoZone";
    static constexpr const char* VUDAZIZ_ERIDO = "vudazizErido";
    static constexpr const char* IAP_PROMO_DEFAULT = "iapPromoDefault";

    static bool hasInit;

    static bool IsReady(std::string_view type);
    static void Init();

    static void ResetForTests() { hasInit = false; }
};

// A persistent advert test group, drawn once per install.
class ABTestGroup {
public:
    static constexpr const char* KEY = "AB_IsInAdTestGroup";
    static constexpr float TEST_GROUP_SHARE = 0.1f;

    static bool IsInAdTestGroup();
};
