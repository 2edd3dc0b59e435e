// The object pools and the battle's asset cache: pool growth and reuse in creation order, copies
// handed out from under an inactive owner, and the caches' per-scene life.

#include <stdexcept>

#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/content/Template.hpp"
#include "game/battle/AssetCache.hpp"
#include "game/battle/ObjectPool.hpp"
#include "tests/support/TestSupport.hpp"

namespace {

// Checks ObjectPool directly with copies of the Star template, then the static AssetCache, which
// keeps one pool for each unit kind and each effect name. The pool tests keep the raw pointers
// that Get returned and compare them with the pool's own list, so identity and order are both
// checked. The cache's maps and its didInit flag are static, so the cache tests read them straight
// after Init, and the last two end a cache's life by disabling the component or reloading the
// scene. Builds are counted through the log.
class ObjectPoolTest : public testsupport::EngineTest {
protected:
    std::shared_ptr<engine::Template> Star() {
        auto star = engine::Resources::Load("Star");
        // An EXPECT, not an ASSERT: a fatal assertion returns void and cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(star);
        return star;
    }
};

TEST_F(ObjectPoolTest, StartsWithIdleCopiesAndGrowsByOneWhenAllAreOut) {
    ObjectPool pool(Star(), 3);
    ASSERT_EQ(pool.pool.size(), 3u);
    for (auto& h : pool.pool) EXPECT_FALSE(h->activeSelf());

    std::vector<engine::GameObject*> out;
    for (int i = 0; i < 3; ++i) out.push_back(pool.Get());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], pool.pool[i].Get()) << "handed out in creation order";
    EXPECT_EQ(pool.pool.size(), 3u);

    // All three copies are active, so Get finds none idle and appends one: the size goes from 3 to
    // 4 and the new copy sits at index 3.
    engine::GameObject* fourth = pool.Get();
    EXPECT_EQ(pool.pool.size(), 4u);
    EXPECT_EQ(fourth, pool.pool[3].Get());
    EXPECT_TRUE(fourth->activeInHierarchy());
}

TEST_F(ObjectPoolTest, ADeactivatedCopyIsTheNextOneHandedOut) {
    ObjectPool pool(Star(), 4);
    std::vector<engine::GameObject*> out;
    for (int i = 0; i < 4; ++i) out.push_back(pool.Get());
    // Copy 3 goes idle before copy 1, the reverse of list order, so a pool that reused copies in
    // the order they were returned would fail the next check.
    out[3]->SetActive(false);
    out[1]->SetActive(false);
    EXPECT_EQ(pool.Get(), out[1]) << "the earliest idle copy in list order";
    EXPECT_EQ(pool.Get(), out[3]);
    EXPECT_EQ(pool.pool.size(), 4u);
}

TEST_F(ObjectPoolTest, ACopyUnderAnInactiveOwnerIsIdleAndComesBackAtTheRoot) {
    ObjectPool pool(Star(), 2);
    engine::GameObject* first = pool.Get();
    engine::GameObject* owner = engine::GameObject::Create("FinishedArrow");
    first->transform()->SetParent(owner->transform(), false);
    first->transform()->SetLocalPosition({1.0f, 2.0f, 0.0f});
    // With the owner at x = 10 and the copy at local x = 1, the copy stands at world x = 11. The
    // check for 1 further down therefore proves that Get detaches it with its local values and not
    // its world place.
    owner->transform()->SetPosition({10.0f, 0.0f, 0.0f});
    owner->SetActive(false);
    // The copy's own flag is still set; only the owner is off. A pool that judged idleness by
    // activeSelf would think this copy is in use and take the other one.
    ASSERT_TRUE(first->activeSelf());
    ASSERT_FALSE(first->activeInHierarchy());

    engine::GameObject* again = pool.Get();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->transform()->parent(), nullptr) << "no longer held by its old owner";
    EXPECT_TRUE(again->activeInHierarchy());
    // The caller places it: nothing of the old owner's placement is kept.
    EXPECT_FLOAT_EQ(again->transform()->position().x, 1.0f);
    EXPECT_EQ(owner->transform()->childCount(), 0);
}

TEST_F(ObjectPoolTest, ADestroyedCopyLeavesThePool) {
    ObjectPool pool(Star(), 2);
    engine::GameObject* first = pool.Get();
    engine::GameObject* second = pool.Get();
    // Destroyed at once, so the pool's entry is already dead when Get runs next. Get must pass
    // over it, return the idle second copy, and leave one entry instead of growing.
    engine::Object::DestroyImmediate(first);
    second->SetActive(false);
    EXPECT_EQ(pool.Get(), second);
    EXPECT_EQ(pool.pool.size(), 1u);
}

// ---------------------------------------------------------------- the asset cache

class AssetCacheTest : public testsupport::EngineTest {};

TEST_F(AssetCacheTest, AFullBuildPoolsEveryUnitKindAndEveryEffectTenTimes) {
    AssetCache::Init(false);
    EXPECT_TRUE(log->Contains("Init the asset cache"));
    ASSERT_TRUE(AssetCache::didInit);
    for (Unit::Type type : {Unit::Type::MINER, Unit::Type::ZAZUVEVERO, Unit::Type::ARCHER,
                            Unit::Type::REVORAZO, Unit::Type::VUDARERO, Unit::Type::GIANT}) {
        // Asserted before indexing, because operator[] on a missing key would insert an empty
        // entry, which the next line would then dereference.
        ASSERT_TRUE(AssetCache::units.count(type)) << engine::EnumToString(type);
        EXPECT_EQ(AssetCache::units[type]->pool.size(), 10u);
        engine::GameObject* prefab = AssetCache::GetUnitPrefab(type);
        ASSERT_NE(prefab, nullptr);
        EXPECT_EQ(prefab->GetComponent<Unit>()->prefabType, type) << "keyed by the template's kind";
    }
    for (const char* effect : {"HealthTick", "Blood", "BlockTick", "SnowFlake", "GroundSlam"}) {
        ASSERT_TRUE(AssetCache::effects.count(effect)) << effect;
        EXPECT_EQ(AssetCache::effects[effect]->pool.size(), 10u);
        EXPECT_NE(AssetCache::GetEffectPrefab(effect), nullptr);
    }
}

TEST_F(AssetCacheTest, TheEleventhConcurrentUnitIsANewCopyAndAReturnedOneIsReusedFirst) {
    AssetCache::Init(false);
    std::vector<engine::GameObject*> out;
    for (int i = 0; i < 11; ++i) out.push_back(AssetCache::GetUnit(Unit::Type::ZAZUVEVERO));
    // A reference to the live list, so the size read after the later GetUnit shows whether that
    // call grew the pool.
    auto& pool = AssetCache::units[Unit::Type::ZAZUVEVERO]->pool;
    ASSERT_EQ(pool.size(), 11u);
    EXPECT_EQ(out[10], pool[10].Get());
    out[2]->SetActive(false);
    EXPECT_EQ(AssetCache::GetUnit(Unit::Type::ZAZUVEVERO), out[2]);
    EXPECT_EQ(pool.size(), 11u);
}

TEST_F(AssetCacheTest, MissingKeysGiveNullFromTheTemplateGettersAndFailTheCopyGetters) {
    AssetCache::Init(false);
    // The template getters report a missing key with null, so their callers can test for it. The
    // copy getters below throw instead.
    EXPECT_EQ(AssetCache::GetUnitPrefab(Unit::Type::ZOMBIE_KAI), nullptr);
    EXPECT_EQ(AssetCache::GetEffectPrefab("NoSuchEffect"), nullptr);
    EXPECT_EQ(AssetCache::GetWeaponAndArmorSprite("NoSuchSprite"), nullptr);
    EXPECT_EQ(AssetCache::GetUnitPrefabForArmory("NoSuchUnit"), nullptr);
    try {
        // Caught by hand instead of with EXPECT_THROW so that the message can be read: it has to
        // name the missing asset by its path.
        AssetCache::GetEffect("NoSuchEffect");
        ADD_FAILURE() << "a missing effect must fail its caller";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Effects/NoSuchEffect"), std::string::npos) << e.what();
    }
    EXPECT_THROW(AssetCache::GetUnit(Unit::Type::ZOMBIE_KAI), std::runtime_error);
}

TEST_F(AssetCacheTest, TheArmoryLoadsAUnitTemplateWithoutTheCaches) {
    // Init is not called here. The last two expectations show that the armory's getter neither
    // needs the caches nor builds them as a side effect.
    engine::GameObject* giant = AssetCache::GetUnitPrefabForArmory("Giant");
    ASSERT_NE(giant, nullptr);
    EXPECT_EQ(giant->GetComponent<Unit>()->prefabType, Unit::Type::GIANT);
    EXPECT_FALSE(AssetCache::didInit);
    EXPECT_TRUE(AssetCache::units.empty());
}

TEST_F(AssetCacheTest, ALightBuildStaysLightWhenAFullOneFollowsInTheSameScene) {
    AssetCache::Init(true);
    EXPECT_EQ(AssetCache::units[Unit::Type::MINER]->pool.size(), 1u);
    EXPECT_TRUE(AssetCache::effects.empty());
    // The first Init decides the size for the whole life of the caches. This call finds them built
    // and returns without a second log line, so the miner pool stays at 1 copy and there are still
    // no effects to hand out.
    AssetCache::Init(false);
    EXPECT_EQ(log->Count("Init the asset cache"), 1);
    EXPECT_EQ(AssetCache::units[Unit::Type::MINER]->pool.size(), 1u);
    EXPECT_TRUE(AssetCache::effects.empty());
    EXPECT_THROW(AssetCache::GetEffect("Blood"), std::runtime_error);
}

TEST_F(AssetCacheTest, DisablingTheComponentDropsTheCachesAndTheNextInitBuildsThemAgain) {
    auto* cache = engine::GameObject::Create("AssetCache")->AddComponent<AssetCache>();
    // Runs a frame with the component in place before the explicit Init. Whichever of the two
    // builds the caches, the log check below allows only one Init line before the Destroy line.
    Step(1);
    AssetCache::Init(false);
    cache->SetEnabled(false);
    EXPECT_FALSE(AssetCache::didInit);
    EXPECT_TRUE(AssetCache::units.empty());
    EXPECT_TRUE(AssetCache::effectPrefabs.empty());
    AssetCache::Init(false);
    EXPECT_TRUE(AssetCache::didInit);

    std::vector<std::string> order;
    for (const auto& line : log->Lines())
        if (line.text == "Init the asset cache" || line.text == "Destroy the asset cache")
            order.push_back(line.text);
    EXPECT_EQ(order, (std::vector<std::string>{"Init the asset cache", "Destroy the asset cache",
                                               "Init the asset cache"}));
}

TEST_F(AssetCacheTest, LeavingTheBattleSceneAndEnteringItAgainRebuildsThePools) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Game"));
    Step(1);
    ASSERT_TRUE(AssetCache::didInit);
    // A handle reads as null once its object is destroyed, so it can be tested after the reload,
    // where a raw pointer would dangle.
    engine::Handle<engine::GameObject> firstCopy(AssetCache::units[Unit::Type::MINER]->pool[0].Get());
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Game"));
    Step(1);
    EXPECT_FALSE(firstCopy) << "the pooled copies die with their scene";
    ASSERT_TRUE(AssetCache::didInit);
    EXPECT_EQ(AssetCache::units[Unit::Type::MINER]->pool.size(), 10u);
    // The size alone would not show a stale pool: ten entries left from the first scene would
    // still count as ten, but their handles would be dead.
    for (auto& copy : AssetCache::units[Unit::Type::MINER]->pool) EXPECT_TRUE(copy);

    std::vector<std::string> order;
    for (const auto& line : log->Lines())
        if (line.text == "Init the asset cache" || line.text == "Destroy the asset cache")
            order.push_back(line.text);
    // One Destroy line between two Init lines: the first scene's caches are dropped before the
    // second scene builds its own.
    EXPECT_EQ(order, (std::vector<std::string>{"Init the asset cache", "Destroy the asset cache",
                                               "Init the asset cache"}));
}

}  // namespace
