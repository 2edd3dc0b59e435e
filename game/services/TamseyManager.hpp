#pragma once
// The game's bridge to the publisher's SDK: interstitials by placement, the on-screen tip and the
// music mute pass. One bridge lives for the whole process (a later copy destroys itself), on the
// object of the content template "TamseyManager", which carries its own overlay canvas and tip
// label; scenes a run can start in nest that template as a root object. Callers reach it through
// `instance` and test it first: headless tests and tools may run without one.
//
// This first form covers what the battle calls now: `ShowTip`, `OnShowAdPlaque` (straight to the
// platform's adverts, with the facade's readiness rule), `GetAllAudio`, and the start-up
// statistics events and new-user flag that the interstitial rule reads.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.hpp"

namespace engine {
class Text;
class RectTransform;
}  // namespace engine

class TamseyManager : public engine::Behaviour {
    ENGINE_TYPE(TamseyManager, engine::Behaviour)

public:
    static constexpr const char* NEW_USER_KEY = "isNewUser";
    static constexpr float TIP_SECONDS = 1.5f;

    static engine::Handle<TamseyManager> instance;

    engine::Handle<engine::RectTransform> m_mainHT;  // area reserved for the native advert "mini_video"
    engine::Handle<engine::Text> m_tip;              // its object is hidden while no tip shows
    engine::Handle<engine::GameObject> m_exitPanel;
    int cpTime = 60;  // seconds between automatic interstitials
    std::vector<std::string> nameArray;

    // An interstitial at `position`, outside no-advert channels, when the publisher allows it at
    // `level` and the player is no longer a new user. Nothing comes back to the caller.
    void OnShowAdPlaque(std::string_view position, int level);
    // Shows `text` in the tip label for 1.5 s of scaled time.
    void ShowTip(std::string_view text);
    // Mutes every audio source now present while music is off, unmutes them while it is on.
    void GetAllAudio();
    // A no-advert channel ("sucai" or "common", exactly).
    bool GetChannel();
    // Statistics event.
    void OnTjCustom(std::string_view eventId);

    // Named timers.
    void HideTip();
    void StartGetNewUser();
    void SetNewUser();

    static void Reflect(engine::Reflector<TamseyManager>& r);

protected:
    void Awake() override;
    void Start() override;

private:
    bool isDuplicate = false;
};
