#pragma once
// The cross-promotion popup for another of the maker's games. While remote tuning runs, the popup
// shows exactly when "isShowingBrindlewynPopupAd" is on (checked each frame, so a remote change shows
// within a frame); without remote tuning it keeps whatever state it has. Its buttons report an
// analytics event and open the other game's store page.

#include <string>

#include "engine/core/Core.hpp"

class PopupAd : public engine::Behaviour {
    ENGINE_TYPE(PopupAd, engine::Behaviour)

public:
    engine::Handle<engine::GameObject> popup;  // not this component's own object: it keeps running
    std::string ANDROID_LINK;                  // the other game's store page (https)
    std::string IOS_LINK;                      // a beta-test page; not opened

    void BrindlewynAdButton();
    void BrindlewynAdButtonFullScreen();

    static void Reflect(engine::Reflector<PopupAd>& r);

protected:
    void Update() override;
};
