#pragma once
// Stars and loot boxes. Won battles give stars; every 20 fill a star chest that waits to be
// collected as a basic loot box (ShopData::Item::BASIC_LOOT_BOX). Opening a box draws four different
// rewards from the loot table of gems, battle items and skins, cheaper rewards more often. The star
// record "lootBoxSaveData" loads once per process on first use and is saved after every change; the
// loot table is built at the first draw and kept for the process.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "game/progression/ShopData.hpp"
#include "game/shared/Skin.hpp"

class LootBoxData : public engine::Behaviour {
    ENGINE_TYPE(LootBoxData, engine::Behaviour)

public:
    static constexpr int CHEST_UNLOCK_WITH_STARS_AMOUNT = 20;
    static constexpr int STARS_FOR_CAMPAIGN = 3;
    static constexpr int STARS_FOR_COMPLETING_CAMPAIGN = 5;
    static constexpr int STARS_FOR_VUDAZIZ_ERIDO = 1;
    static constexpr int STARS_FOR_TOURNAMNET = 3;
    static constexpr int STARS_FOR_WINNING_TOURNAMNET = 5;
    static constexpr const char* SAVE_KEY = "lootBoxSaveData";

    struct LootBoxSaveData {
        ENGINE_RECORD_NAMED(LootBoxSaveData, "LootBoxData.LootBoxSaveData")

    public:
        int lootBoxUnlockWithStars = 0;  // stars toward the next chest
        int lootBoxesToCollect = 0;      // star chests earned and not collected

        static void Reflect(engine::Reflector<LootBoxSaveData>& r);
    };

    // One row of the loot table, or one drawn reward.
    class LootBoxItem {
    public:
        ENGINE_NESTED_ENUM(LootType, "LootBoxData.LootBoxItem.LootType", GEM = 0, ITEM = 1, SKIN = 2)

        LootType lootType = LootType::GEM;
        int amount = 0;  // gems for GEM, 1 otherwise
        int rarity = 1;  // weight
        ShopData::Item itemType = ShopData::Item::MINER_GOLD_RUSH;
        std::shared_ptr<Vornhal::Skin> skin;

        LootBoxItem() = default;
        LootBoxItem(LootType type, int amount, int rarity);
        LootBoxItem(LootType type, int amount, int rarity, ShopData::Item itemType);
        LootBoxItem(LootType type, int amount, int rarity, std::shared_ptr<Vornhal::Skin> skin);

        static std::vector<LootBoxItem> items;  // the loot table
        static int totalRarity;
        static bool isInit;

        // Builds the table from the gem rows, the shop's item rows and the priced skins. Loads the
        // shop and skin stores first. Rows priced at 0 or less are left out: they cannot be weighed.
        static void Init();
        // One weighted draw: a row of the table, or null when nothing in it can be drawn.
        static const LootBoxItem* GenerateItem();
        // round(3000 / gemCost) in float, halves to even; 0 for a cost of 0 or less.
        static int GemCostToRarity(int gemCost);
        // The rows that a draw can give (rarity above 0).
        static int DrawableRows();

        // Grants the reward. False when a drawn skin was owned already and was paid out in gems
        // instead (with a fly-in from `origin`).
        bool GiveToUser(engine::GameObject* origin) const;
        std::string ToString() const;

        static void ResetForTests();
    };

    // A drawn box: four different rows (fewer only when the table has fewer to give).
    struct LootBox {
        static constexpr int NUM_ITEMS = 4;
        std::vector<LootBoxItem> items;

        LootBox();
    };

    static LootBoxSaveData lootBoxSaveData;
    static bool isLoaded;

    static void Load();
    static void Save();
    // Adds stars (showing the star popup); 20 or more fill one chest.
    static void AwardStars(int amount);
    static int GetCurrentStars();
    static int GetNumberOfStarChestsToCollect();
    // Moves the waiting star chests into the inventory as basic loot boxes.
    static void CollectStarChests();
    // Opens one basic loot box from the inventory and shows it; false when none is held.
    static bool OpenLootBox();
    static void GenerateAndDisplayOpeningLootBox();

    // Back to the state before the first Load (the loot table too).
    static void ResetForTests();
};
