/*
 * Checks that both link components hand https addresses to the URL opener and have other ones
 * refused, reading the calls back from the service journal.
 */
#include <string>
#include <vector>

#include "engine/services/ServiceJournal.hpp"
#include "game/services/Games.hpp"
#include "game/services/OpenUrl.hpp"
#include "tests/support/TestSupport.hpp"

using engine::ServiceJournal;

namespace {

class OpenUrlTest : public testsupport::EngineTest {
protected:
    // Collects the first argument of each journaled call in call order, so a test can compare
    // addresses and order at once.
    static std::vector<std::string> Opened() {
        std::vector<std::string> urls;
        for (const auto& call : ServiceJournal::Calls("UrlOpener", "OpenURL"))
            urls.push_back(call.arguments.at(0));
        return urls;
    }
};

TEST_F(OpenUrlTest, LinkButtonsOpenHttpsPagesOnly) {
    OpenUrl* link = engine::GameObject::Create("Link")->AddComponent<OpenUrl>();
    Games* games = engine::GameObject::Create("Games")->AddComponent<Games>();
    games->moreGamesLink = "https://games.example.com/more";
    Step();
    link->OpenURL("https://example.com/privacy");
    games->MoreGames();
    link->OpenURL("http://example.com/plain");
    link->OpenURL("javascript:alert(1)");
    link->OpenURL("");
    // The two https addresses open in order; plain http, a javascript address and an empty string
    // make the 3 refusals.
    EXPECT_EQ(Opened(),
              (std::vector<std::string>{"https://example.com/privacy", "https://games.example.com/more"}));
    EXPECT_EQ(ServiceJournal::Count("UrlOpener", "Refused"), 3);
}

}  // namespace
