/*
 * Defines two static flags that persist across scene changes, and registers a reset that sets both
 * to false.
 */
#include "game/frontend/Shop.hpp"

#include "engine/core/StaticReset.hpp"

bool Shop::isBackButtonRedirectingToMap = false;
bool Shop::shouldOpenSkinShop = false;

ENGINE_STATIC_RESET("game.Shop", [] { Shop::ResetForTests(); });

void Shop::ResetForTests() {
    isBackButtonRedirectingToMap = false;
    shouldOpenSkinShop = false;
}
