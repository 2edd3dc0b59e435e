#pragma once
// The values the game lets a remote settings service change without a new build. The first copy to
// start becomes `instance`, is kept across scene loads, reads the service at once and again after
// each of the service's updates, and then tells every listener. Later copies stay idle. Readers test
// `instance` first and keep their own default behaviour without it.
//
// Each update reads every key against its built-in default, so a key the service no longer sends
// goes back to the default rather than keeping the last value it had.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Core.hpp"

class RemoteTuningVariables : public engine::Behaviour {
    ENGINE_TYPE(RemoteTuningVariables, engine::Behaviour)

public:
    // A listener: an owner and one of its parameterless members. Callables cannot be compared, so the
    // pair is what a listener hands back to be removed; two are equal when both parts match.
    struct RemoveVariableUpdate {
        engine::Handle<engine::Behaviour> owner;
        int ownerId = 0;  // still compares after the owner's slot is gone
        void (engine::Behaviour::*member)() = nullptr;

        template <class T>
        requires std::is_base_of_v<engine::Behaviour, T>
        static RemoveVariableUpdate Bind(T* target, void (T::*method)()) {
            RemoveVariableUpdate action;
            action.owner = target;
            action.ownerId = target ? target->GetInstanceID() : 0;
            action.member = static_cast<void (engine::Behaviour::*)()>(method);
            return action;
        }

        bool operator==(const RemoveVariableUpdate& other) const {
            return ownerId == other.ownerId && member == other.member;
        }
        // Calls the member while the owner lives; false when it is gone.
        bool operator()() const;
    };

    static constexpr const char* VUDAZIZ_ERIDO_AD_FREQUENCY = "vudazizEridoAdFrequency";
    static constexpr const char* IS_CHRISTMAS = "isChristmas";
    static constexpr const char* DEADS_THEME_ON_MAIN_MENU = "deadsThemeOnMainMenu";
    static constexpr const char* IS_SHOWING_BRINDLEWYN_FULL_SCREEN_AD = "isShowingBrindlewynFullScreenAd";
    static constexpr const char* IS_SHOWING_BRINDLEWYN_POPUP_AD = "isShowingBrindlewynPopupAd";
    static constexpr const char* IS_FORCING_USERS_THROUGH_SHOP_IN_CAMPAIGN =
        "isForcingsUsersThroughShopInCampaign";
    static constexpr const char* AMAZON_LINK = "amazonLink";

    static constexpr int DEFAULT_VUDAZIZ_ERIDO_AD_FREQUENCY = 2;
    static constexpr bool DEFAULT_IS_CHRISTMAS = false;
    static constexpr bool DEFAULT_DEADS_THEME_ON_MAIN_MENU = false;
    static constexpr bool DEFAULT_IS_SHOWING_BRINDLEWYN_FULL_SCREEN_AD = false;
    static constexpr bool DEFAULT_IS_SHOWING_BRINDLEWYN_POPUP_AD = false;
    static constexpr bool DEFAULT_IS_FORCING_USERS_THROUGH_SHOP_IN_CAMPAIGN = true;
    static constexpr const char* DEFAULT_AMAZON_LINK = "None";

    int vudazizEridoAdFrequency = DEFAULT_VUDAZIZ_ERIDO_AD_FREQUENCY;
    bool isChristmas = DEFAULT_IS_CHRISTMAS;
    bool deadsThemeOnMainMenu = DEFAULT_DEADS_THEME_ON_MAIN_MENU;
    bool isShowingBrindlewynFullScreenAd = DEFAULT_IS_SHOWING_BRINDLEWYN_FULL_SCREEN_AD;
    bool isShowingBrindlewynPopupAd = DEFAULT_IS_SHOWING_BRINDLEWYN_POPUP_AD;
    bool isForcingsUsersThroughShopInCampaign = DEFAULT_IS_FORCING_USERS_THROUGH_SHOP_IN_CAMPAIGN;
    std::string amazonLink = DEFAULT_AMAZON_LINK;

    static engine::Handle<RemoteTuningVariables> instance;

    static void AddListener(const RemoveVariableUpdate& action);
    // Removes the first equal entry; nothing when there is none.
    static void RemoveListener(const RemoveVariableUpdate& action);
    static int ListenerCount();

    // Reads every value and tells the listeners, in the order they were added. A listener may add or
    // remove listeners (itself too) while it runs: a removed one is not called, an added one waits for
    // the next update.
    void RemoteSettingsUpdated();

    static void ResetForTests();

    static void Reflect(engine::Reflector<RemoteTuningVariables>& r);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    struct Listener {
        RemoveVariableUpdate action;
        std::uint64_t serial = 0;
    };

    static std::vector<Listener> listeners;
    static std::uint64_t nextSerial;

    int serviceListener = 0;  // the remote settings service's id for our subscription, 0 for none
};
