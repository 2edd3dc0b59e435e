/*
 * Fills a gem pack's card from the billing catalogue and sells the pack for a watched advert.
 * Start hides the card when its product cannot be found; Purchase asks TamseyManager for the
 * advert and leaves the granting to InAppBilling.
 */
#include "game/services/PurchaseGemsCard.hpp"

#include "engine/i18n/Localization.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/services/InAppBilling.hpp"
#include "game/services/TamseyManager.hpp"

ENGINE_REGISTER(PurchaseGemsCard);

void PurchaseGemsCard::Reflect(engine::Reflector<PurchaseGemsCard>& r) {
    r.field("price", &PurchaseGemsCard::price);
    r.field("transactionName", &PurchaseGemsCard::transactionName);
    r.field("gemsRewardText", &PurchaseGemsCard::gemsRewardText);
    r.field("gemStore", &PurchaseGemsCard::gemStore);
    r.field("itemSprite", &PurchaseGemsCard::itemSprite);
    r.field("ItemImage", &PurchaseGemsCard::ItemImage);
    r.field("sku", &PurchaseGemsCard::sku);
    r.field("title", &PurchaseGemsCard::title);
    r.method("Purchase", &PurchaseGemsCard::Purchase);
}

void PurchaseGemsCard::Start() {
    // The editor is exempt, so the card can be seen there without a working store. Hiding does not
    // end the method; the labels are still filled.
    if (!InAppBilling::IsInitialized() && !engine::Application::isEditor()) gameObject()->SetActive(false);
    if (engine::Text* label = transactionName.Get()) label->SetText(title);
    if (engine::Image* image = ItemImage.Get()) image->sprite = itemSprite;
    if (engine::Text* label = transactionName.Get())
        label->SetText(engine::Localization::GetTranslation(title));

    // A product the catalogue does not know has no price to show, so the card goes away before the
    // labels below are set.
    const engine::StoreProduct* product = InAppBilling::GetProduct(sku);
    if (!product) {
        gameObject()->SetActive(false);
        engine::Log::Info("Disable because can't find details for product");
        return;
    }
    engine::Log::Info("Product: " + product->localizedTitle);
    if (engine::Text* label = price.Get()) label->SetText(product->localizedPriceString);
    if (engine::Text* label = gemsRewardText.Get())
        label->SetText(std::to_string(InAppBilling::GetPurchaseGems(sku)));
    // Replaces the translated title set earlier with the name that billing gives for this sku.
    if (engine::Text* label = transactionName.Get())
        label->SetText(engine::Localization::GetTranslation(InAppBilling::GetPurchaseName(sku)));
}

void PurchaseGemsCard::Purchase() {
    TamseyManager* bridge = TamseyManager::instance.Get();
    if (!bridge) return;
    // Tested before the advert is requested, so the player gets a tip instead of a button that
    // seems dead.
    if (!bridge->CheckAdReady(AD_POSITION)) {
        bridge->ShowTip(TamseyManager::AD_NOT_READY_TIP);
        return;
    }
    // The pack is the player's once the advert was watched, even if the card went meanwhile.
    bridge->OnShowAd(AD_POSITION, [productId = sku, store = gemStore] {
        // Works on copies of the sku and the store handle, not on the card. If the store panel is
        // gone, its handle yields null and only the purchase happens.
        InAppBilling::Purchase(productId);
        if (engine::GameObject* panel = store.Get()) panel->SetActive(false);
    });
}
