#pragma once
// The reward service that redeems a pending redemption record (ShopData::OvalithRequest), and how
// the log shows the record's personal data.
//
// The service's base address and access token never live in the repository, the preferences or the
// log. They are read when a request starts, from the environment variables
// VORNHAL_REWARD_SERVICE_URL and VORNHAL_REWARD_SERVICE_TOKEN, or else from the file
// reward_service.json in the data folder ({"baseAddress": "https://...", "authToken": "..."}).
// Without both, nothing is sent and the record stays pending.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/WebRequest.hpp"

struct OvalithRewardService {
    static constexpr const char* ADDRESS_VARIABLE = "VORNHAL_REWARD_SERVICE_URL";
    static constexpr const char* TOKEN_VARIABLE = "VORNHAL_REWARD_SERVICE_TOKEN";
    static constexpr const char* SETTINGS_FILE = "reward_service.json";
    static constexpr const char* PATH = "/reward/add";
    static constexpr std::chrono::milliseconds CONNECT_TIMEOUT{10'000};
    static constexpr std::chrono::milliseconds TOTAL_TIMEOUT{30'000};
    static constexpr std::size_t MAX_REPLY_BYTES = 64 * 1024;

    std::string baseAddress;  // https only
    std::string authToken;
    engine::WebRequestOptions options = DefaultOptions();

    static engine::WebRequestOptions DefaultOptions();
    // The settings as they stand now: the environment first, then the data folder's file.
    static OvalithRewardService Current();

    // Tests point the request at their own server; used instead of Current() while set.
    static std::optional<OvalithRewardService> overrideForTests;
    // Whether a request is on its way (at most one is).
    static bool IsRequestInFlight();
};

// What the log shows of a player's redemption: "j***@example.com", and a transaction id down to its
// last four characters (all hidden when it is short).
struct OvalithPrivacy {
    static std::string MaskEmail(std::string_view email);
    static std::string MaskTransactionId(std::string_view transactionId);
};
