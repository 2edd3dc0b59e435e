/*
 * Start decides once whether the panel has anything to redeem, OnEnable puts it back to the e-mail
 * form, and Redeem stores the address before starting the request.
 */
#include "game/services/OvalithPanel.hpp"

#include "engine/ui/Text.hpp"
#include "game/progression/ShopData.hpp"

ENGINE_REGISTER(OvalithPanel);

void OvalithPanel::Reflect(engine::Reflector<OvalithPanel>& r) {
    r.field("gemShop", &OvalithPanel::gemShop);
    r.field("emailText", &OvalithPanel::emailText);
    r.field("collectEmail", &OvalithPanel::collectEmail);
    r.field("thankyou", &OvalithPanel::thankyou);
    r.method("Redeem", &OvalithPanel::Redeem);
}

void OvalithPanel::Start() {
    // Must come first: the test below reads the record this loads.
    ShopData::Load();
    if (!ShopData::ovalithItemToRedeem || ShopData::ovalithItemToRedeem->hasBeenRedeemed)
        gameObject()->SetActive(false);
}

void OvalithPanel::OnEnable() {
    // Reopening after a finished redemption shows the form again, not the thanks.
    if (engine::GameObject* view = collectEmail.Get()) view->SetActive(true);
    if (engine::GameObject* view = thankyou.Get()) view->SetActive(false);
}

void OvalithPanel::Redeem() {
    engine::Text* typed = emailText.Get();
    if (!typed || typed->text.empty()) return;
    ShopData::OvalithSetEmail(typed->text);
    // Runs on this panel: closing the panel stops the routine and cancels the request.
    StartCoroutine(ShopData::OvalithRequest());
}
