/*
 * Copies the remote settings into plain fields and passes each update on to the registered
 * listeners. Start makes the first copy the shared instance, subscribes it to the service and runs
 * RemoteSettingsUpdated once; after that the service's own updates call it through the
 * subscription. The fields are all written before the first listener runs, so a listener sees one
 * complete set of values. The listener list is static and separate from the instance, so
 * components can register before any copy has started. Serial numbers tell one registration from
 * another while listeners change the list.
 */
#include "game/services/RemoteTuningVariables.hpp"

#include <algorithm>
#include <exception>

#include "engine/core/StaticReset.hpp"
#include "engine/services/Services.hpp"

ENGINE_REGISTER(RemoteTuningVariables);

engine::Handle<RemoteTuningVariables> RemoteTuningVariables::instance;
std::vector<RemoteTuningVariables::Listener> RemoteTuningVariables::listeners;
std::uint64_t RemoteTuningVariables::nextSerial = 1;

ENGINE_STATIC_RESET("game.RemoteTuningVariables", [] { RemoteTuningVariables::ResetForTests(); });

namespace {

const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

// The owner is looked up at the moment of the call, so an entry whose owner has been destroyed
// does nothing. Such an entry stays in the list until RemoveListener or a reset takes it out.
bool RemoteTuningVariables::RemoveVariableUpdate::operator()() const {
    engine::Behaviour* target = owner.Get();
    if (!target || !member) return false;
    (target->*member)();
    return true;
}

// The key constants serve both as the service's keys and as the reflected field names, so changing
// one of the strings changes both.
void RemoteTuningVariables::Reflect(engine::Reflector<RemoteTuningVariables>& r) {
    r.field(VUDAZIZ_ERIDO_AD_FREQUENCY, &RemoteTuningVariables::vudazizEridoAdFrequency);
    r.field(IS_CHRISTMAS, &RemoteTuningVariables::isChristmas);
    r.field(DEADS_THEME_ON_MAIN_MENU, &RemoteTuningVariables::deadsThemeOnMainMenu);
    r.field(IS_SHOWING_BRINDLEWYN_FULL_SCREEN_AD, &RemoteTuningVariables::isShowingBrindlewynFullScreenAd);
    r.field(IS_SHOWING_BRINDLEWYN_POPUP_AD, &RemoteTuningVariables::isShowingBrindlewynPopupAd);
    r.field(IS_FORCING_USERS_THROUGH_SHOP_IN_CAMPAIGN,
            &RemoteTuningVariables::isForcingsUsersThroughShopInCampaign);
    r.field(AMAZON_LINK, &RemoteTuningVariables::amazonLink);
}

void RemoteTuningVariables::Start() {
    // The first copy serves the whole run; a copy in a later scene stays as it is and does nothing.
    if (instance) return;
    instance = this;
    // Without this the instance would go with its scene, and its subscription with it.
    engine::Object::DontDestroyOnLoad(gameObject());
    engine::Log::Info("Setup remote tuning variables");
    if (engine::IRemoteSettings* service = engine::Services::RemoteSettings()) {
        // The callback holds a handle instead of a raw pointer, so an update that arrives after
        // this object is gone finds null and is dropped.
        engine::Handle<RemoteTuningVariables> self = this;
        serviceListener = service->AddUpdatedListener([self] {
            if (RemoteTuningVariables* live = self.Get()) live->RemoteSettingsUpdated();
        });
    }
    // Values the service already holds apply now rather than at its next update.
    RemoteSettingsUpdated();
}

void RemoteTuningVariables::OnDestroy() {
    // An idle later copy, or one that started without a service, has no subscription to give back.
    if (serviceListener == 0) return;
    if (engine::IRemoteSettings* service = engine::Services::RemoteSettings())
        service->RemoveUpdatedListener(serviceListener);
    serviceListener = 0;
}

// Without a service each value is set to its built-in default, for example 2 for the advert
// frequency; this also replaces whatever value the field held before the call.
void RemoteTuningVariables::RemoteSettingsUpdated() {
    engine::Log::Info("Tuning variables update");
    engine::IRemoteSettings* service = engine::Services::RemoteSettings();
    auto readInt = [service](const char* key, int fallback) {
        return service ? service->GetInt(key, fallback) : fallback;
    };
    auto readBool = [service](const char* key, bool fallback) {
        return service ? service->GetBool(key, fallback) : fallback;
    };
    vudazizEridoAdFrequency = readInt(VUDAZIZ_ERIDO_AD_FREQUENCY, DEFAULT_VUDAZIZ_ERIDO_AD_FREQUENCY);
    isChristmas = readBool(IS_CHRISTMAS, DEFAULT_IS_CHRISTMAS);
    deadsThemeOnMainMenu = readBool(DEADS_THEME_ON_MAIN_MENU, DEFAULT_DEADS_THEME_ON_MAIN_MENU);
    isShowingBrindlewynFullScreenAd =
        readBool(IS_SHOWING_BRINDLEWYN_FULL_SCREEN_AD, DEFAULT_IS_SHOWING_BRINDLEWYN_FULL_SCREEN_AD);
    isShowingBrindlewynPopupAd =
        readBool(IS_SHOWING_BRINDLEWYN_POPUP_AD, DEFAULT_IS_SHOWING_BRINDLEWYN_POPUP_AD);
    isForcingsUsersThroughShopInCampaign = readBool(IS_FORCING_USERS_THROUGH_SHOP_IN_CAMPAIGN,
                                                    DEFAULT_IS_FORCING_USERS_THROUGH_SHOP_IN_CAMPAIGN);
    // The default is the text "None", so a reader that wants to know whether a link is set has to
    // compare with that and not with an empty string.
    amazonLink = service ? service->GetString(AMAZON_LINK, DEFAULT_AMAZON_LINK) : DEFAULT_AMAZON_LINK;

    engine::Log::Info(std::string(VUDAZIZ_ERIDO_AD_FREQUENCY) + ": " +
                      std::to_string(vudazizEridoAdFrequency));
    engine::Log::Info(std::string(IS_CHRISTMAS) + ": " + BoolText(isChristmas));
    engine::Log::Info(std::string(DEADS_THEME_ON_MAIN_MENU) + ": " + BoolText(deadsThemeOnMainMenu));
    engine::Log::Info(std::string(IS_SHOWING_BRINDLEWYN_FULL_SCREEN_AD) + ": " +
                      BoolText(isShowingBrindlewynFullScreenAd));
    engine::Log::Info(std::string(IS_SHOWING_BRINDLEWYN_POPUP_AD) + ": " +
                      BoolText(isShowingBrindlewynPopupAd));
    engine::Log::Info(std::string(IS_FORCING_USERS_THROUGH_SHOP_IN_CAMPAIGN) + ": " +
                      BoolText(isForcingsUsersThroughShopInCampaign));
    engine::Log::Info(std::string(AMAZON_LINK) + ": " + amazonLink);

    // A copy: listeners may add or remove listeners, themselves included, while they run.
    const std::vector<Listener> snapshot = listeners;
    for (const Listener& listener : snapshot) {
        // The serial is compared, not the action. Suppose listener 1 removes listener 2 and adds
        // the same action again as 3: the snapshot's 2 is no longer listed and is skipped, and 3
        // waits for the next update. Comparing actions would call it now.
        const bool stillListed = std::any_of(listeners.begin(), listeners.end(),
                                             [&](const Listener& l) { return l.serial == listener.serial; });
        if (!stillListed) continue;
        try {
            listener.action();
        } catch (const std::exception& e) {
            // One failing listener must not keep the update from the others.
            engine::Log::Error(std::string("Remote tuning listener failed: ") + e.what());
        }
    }
}

// Equal actions are not merged: one added twice is called twice per update and needs two removals.
void RemoteTuningVariables::AddListener(const RemoveVariableUpdate& action) {
    listeners.push_back({action, nextSerial++});
    engine::Log::Info("ADDED remote variable listener now we have " + std::to_string(listeners.size()) +
                      " listeners");
}

void RemoteTuningVariables::RemoveListener(const RemoveVariableUpdate& action) {
    // Equality uses the stored owner id and the member, so a freshly bound action finds the entry
    // made earlier by the same object.
    auto found = std::find_if(listeners.begin(), listeners.end(),
                              [&](const Listener& l) { return l.action == action; });
    if (found != listeners.end()) listeners.erase(found);
    engine::Log::Info("REMOVED remote variable listener now we have " + std::to_string(listeners.size()) +
                      " listeners");
}

int RemoteTuningVariables::ListenerCount() { return static_cast<int>(listeners.size()); }

void RemoteTuningVariables::ResetForTests() {
    // Only the static state is cleared; a living copy keeps its object and its service
    // subscription. The serials may restart at 1 because the list is emptied with them.
    instance.Reset();
    listeners.clear();
    nextSerial = 1;
}
