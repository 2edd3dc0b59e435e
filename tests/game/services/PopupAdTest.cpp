/*
 * Checks the promotion popup: the remote switch that shows or hides it, and its buttons, which
 * send an analytics event and then open a store page. The tests drive real components in a running
 * engine and read the outcome from the simulated analytics and the service journal, where opened
 * and refused links are recorded separately. Switch changes pass from the simulated settings
 * through RemoteTuningVariables to the popup, so frames must run before the result is checked. The
 * last test does the same with the shipped prefabs.
 */
#include <string>
#include <vector>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimAnalytics.hpp"
#include "engine/services/SimRemoteSettings.hpp"
#include "engine/ui/Button.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/services/Games.hpp"
#include "game/services/KetterloomAd.hpp"
#include "game/services/PopupAd.hpp"
#include "game/services/RemoteTuningVariables.hpp"
#include "tests/support/TestSupport.hpp"

using engine::ServiceJournal;

namespace {

constexpr const char* STORE_PAGE = "https://play.example.com/store/apps/details?id=com.example.brindlewyn";

class PopupAdTest : public testsupport::EngineTest {
protected:
    // The component sits on its own object, apart from the popup it controls, so hiding the popup
    // does not deactivate the component that has to show it again. Each call makes a new pair and
    // points popup at the newest one.
    PopupAd* MakePopupAd(bool shown) {
        popup = engine::GameObject::Create("Popup");
        popup->SetActive(shown);
        PopupAd* ad = engine::GameObject::Create("PopupAd")->AddComponent<PopupAd>();
        ad->popup = popup;
        ad->ANDROID_LINK = STORE_PAGE;
        return ad;
    }

    static engine::SimRemoteSettings* Settings() { return engine::Services::SimulatedRemoteSettings(); }
    // Lists the opened addresses in call order. Refused links are journalled under another name
    // and so do not appear here.
    static std::vector<std::string> Opened() {
        std::vector<std::string> urls;
        for (const auto& call : ServiceJournal::Calls("UrlOpener", "OpenURL"))
            urls.push_back(call.arguments.at(0));
        return urls;
    }

    engine::GameObject* popup = nullptr;
};

// With no RemoteTuningVariables object there is no switch to follow, so the popup must stay as it
// was, whether shown or hidden.
TEST_F(PopupAdTest, WithoutRemoteTuningThePopupKeepsItsState) {
    for (bool shown : {true, false}) {
        MakePopupAd(shown);
        Step(3);
        EXPECT_EQ(popup->activeSelf(), shown);
    }
}

TEST_F(PopupAdTest, TheRemoteSwitchShowsAndHidesThePopupWithinAFrame) {
    // Removing the key makes the default decide, whatever value the settings held at the start.
    Settings()->Remove(RemoteTuningVariables::IS_SHOWING_BRINDLEWYN_POPUP_AD);
    engine::GameObject::Create("RemoteTuningVariables")->AddComponent<RemoteTuningVariables>();
    MakePopupAd(true);
    Step();
    EXPECT_FALSE(popup->activeSelf()) << "off by default";

    // Setting a value is not enough: the game reads it again only when the update is fired.
    Settings()->Set(RemoteTuningVariables::IS_SHOWING_BRINDLEWYN_POPUP_AD, true);
    Settings()->FireUpdated();
    Step(2);  // the update arrives, then the popup follows it
    EXPECT_TRUE(popup->activeSelf());

    Settings()->Set(RemoteTuningVariables::IS_SHOWING_BRINDLEWYN_POPUP_AD, false);
    Settings()->FireUpdated();
    Step(2);
    EXPECT_FALSE(popup->activeSelf());
}

TEST_F(PopupAdTest, EachButtonReportsItsEventThenOpensTheStorePage) {
    PopupAd* ad = MakePopupAd(true);
    Step();
    ad->BrindlewynAdButton();
    ad->BrindlewynAdButtonFullScreen();
    const auto& sent = engine::Services::SimulatedAnalytics()->events();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].name, "Ad Brindlewyn Popup");
    EXPECT_EQ(sent[1].name, "Ad Brindlewyn Fullscreen");
    EXPECT_TRUE(sent[0].parameters.empty());
    EXPECT_EQ(Opened(), (std::vector<std::string>{STORE_PAGE, STORE_PAGE}));
    // The event goes out before the page opens.
    const auto& entries = ServiceJournal::Entries();
    std::vector<std::string> order;
    // Other services may write to the journal too, so only the two that matter are kept before the
    // order is compared.
    for (const auto& e : entries)
        if (e.service == "Analytics" || e.service == "UrlOpener") order.push_back(e.service);
    EXPECT_EQ(order, (std::vector<std::string>{"Analytics", "UrlOpener", "Analytics", "UrlOpener"}));
}

// The tests run with desktop options, where a market link is refused: it leaves one Refused entry
// and no opened address.
TEST_F(PopupAdTest, ALinkThatIsNotHttpsIsRefused) {
    PopupAd* ad = MakePopupAd(true);
    ad->ANDROID_LINK = "market://details?id=com.example.brindlewyn";
    Step();
    ad->BrindlewynAdButton();
    EXPECT_TRUE(Opened().empty()) << "store links open on the mobile platform only";
    EXPECT_EQ(ServiceJournal::Count("UrlOpener", "Refused"), 1);
}

TEST_F(PopupAdTest, TheShippedCardsOpenHttpsPages) {
    Settings()->Set(RemoteTuningVariables::IS_SHOWING_BRINDLEWYN_POPUP_AD, true);
    engine::GameObject::Create("RemoteTuningVariables")->AddComponent<RemoteTuningVariables>();
    // The level is static and outlives the test, so it is put back to 0 at the end.
    CampaignData::level = 2;
    for (const char* path : {"PopupAd", "KetterloomAd", "MoreGamesButton"}) {
        auto shipped = engine::Resources::Load(path);
        ASSERT_TRUE(shipped) << path;
        engine::Instantiate(shipped);
    }
    Step(2);
    // Instantiate adds "(Clone)" to the name of the root object, so the lookup paths have to
    // include it.
    engine::GameObject* card = engine::GameObject::Find("PopupAd(Clone)/Card");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->activeSelf());
    for (const char* button :
         {"PopupAd(Clone)/Card/PlayButton", "KetterloomAd(Clone)", "MoreGamesButton(Clone)"}) {
        engine::GameObject* object = engine::GameObject::Find(button);
        ASSERT_NE(object, nullptr) << button;
        object->GetComponent<engine::Button>()->Press();
    }
    const std::vector<std::string> opened = Opened();
    ASSERT_EQ(opened.size(), 3u);
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the
    // address starts with https.
    for (const std::string& url : opened) EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    // The popup's button is pressed first. That its event is still the last one shows that the
    // other two buttons sent no event of a different name.
    EXPECT_EQ(engine::Services::SimulatedAnalytics()->events().back().name, "Ad Brindlewyn Popup");
    CampaignData::level = 0;
}

}  // namespace
