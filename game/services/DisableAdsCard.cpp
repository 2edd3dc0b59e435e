/*
 * Fills the ad-removal card from the store's product once at start, then picks the bought or
 * unbought view each frame from ShopData::hasDisabledAds. Purchase only passes the sku to
 * InAppBilling, so the view changes when that flag does and not through a result here.
 */
#include "game/services/DisableAdsCard.hpp"

#include "engine/i18n/Localization.hpp"
#include "engine/ui/Text.hpp"
#include "game/progression/ShopData.hpp"
#include "game/services/InAppBilling.hpp"

ENGINE_REGISTER(DisableAdsCard);

void DisableAdsCard::Reflect(engine::Reflector<DisableAdsCard>& r) {
    r.field("price", &DisableAdsCard::price);
    r.field("transactionName", &DisableAdsCard::transactionName);
    r.field("gemStore", &DisableAdsCard::gemStore);
    r.field("sku", &DisableAdsCard::sku);
    r.field("title", &DisableAdsCard::title);
    // The registered name carries this spelling, so content that sets the field has to use it too.
    r.field("puchased", &DisableAdsCard::puchased);
    r.field("unpurchased", &DisableAdsCard::unpurchased);
    r.method("Purchase", &DisableAdsCard::Purchase);
}

void DisableAdsCard::Start() {
    // There is no return here: the labels are still filled if a product is found, though the
    // object is off.
    if (!InAppBilling::IsInitialized()) gameObject()->SetActive(false);
    // Puts the untranslated title in the label, where it stays if the product is missing;
    // otherwise the translated purchase name replaces it below.
    if (engine::Text* label = transactionName.Get()) label->SetText(title);
    const engine::StoreProduct* product = InAppBilling::GetProduct(sku);
    if (!product) {
        gameObject()->SetActive(false);
        engine::Log::Info("Disable because can't find details for product");
        return;
    }
    engine::Log::Info("Product: " + product->localizedTitle);
    if (engine::Text* label = price.Get()) label->SetText(product->localizedPriceString);
    if (engine::Text* label = transactionName.Get())
        label->SetText(engine::Localization::GetTranslation(InAppBilling::GetPurchaseName(sku)));
}

void DisableAdsCard::Update() {
    if (engine::GameObject* view = puchased.Get()) view->SetActive(ShopData::hasDisabledAds);
    if (engine::GameObject* view = unpurchased.Get()) view->SetActive(!ShopData::hasDisabledAds);
}

void DisableAdsCard::Purchase() {
    engine::Log::Info("Purchase: " + sku);
    InAppBilling::Purchase(sku);
}
