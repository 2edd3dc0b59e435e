#pragma once
// The redemption panel: asks for the player's e-mail address while a redemption of the outside
// reward service is pending, and sends the request. It stays away when no unredeemed record exists.

#include "engine/core/Core.hpp"

namespace engine {
class Text;
}

class OvalithPanel : public engine::Behaviour {
    ENGINE_TYPE(OvalithPanel, engine::Behaviour)

public:
    engine::Handle<engine::GameObject> gemShop;  // not used
    engine::Handle<engine::Text> emailText;      // the address as typed
    engine::Handle<engine::GameObject> collectEmail;
    engine::Handle<engine::GameObject> thankyou;

    // The redeem button: an empty address does nothing; any other is stored and sent.
    void Redeem();

    static void Reflect(engine::Reflector<OvalithPanel>& r);

protected:
    void Start() override;
    void OnEnable() override;
};
