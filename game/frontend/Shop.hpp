#pragma once
// What the screens that lead into the shop tell it before it loads. The shop screen itself comes
// later; until then the shop scene reads its way back from its own stand-in.

class Shop {
public:
    // The back button leads to "Map" (the campaign's armory sends the player through the shop).
    static bool isBackButtonRedirectingToMap;
    // The shop opens on its skins page.
    static bool shouldOpenSkinShop;

    static void ResetForTests();
};
