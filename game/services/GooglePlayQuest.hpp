#pragma once
// A game-services quest panel. This edition offers no quests: the panel hides itself when it starts.
// LoadQuestImage can still put a downloaded picture into its icon; nothing calls it yet.

#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/Core.hpp"
#include "engine/net/WebRequest.hpp"

namespace engine {
class Image;
class Sprite;
class Text;
}  // namespace engine

class GooglePlayQuest : public engine::Behaviour {
    ENGINE_TYPE(GooglePlayQuest, engine::Behaviour)

public:
    // Quest pictures are small; a larger download is refused.
    static constexpr std::size_t MAX_IMAGE_BYTES = 2 * 1024 * 1024;

    static engine::Handle<GooglePlayQuest> instance;
    // How the picture is fetched (the size cap among them); tests trust their own server here.
    static engine::WebRequestOptions downloadOptions;

    engine::Handle<engine::Image> progressBar;
    engine::Handle<engine::Text> progressText;
    engine::Handle<engine::Text> titleText;
    engine::Handle<engine::Image> displayIcon;
    engine::Handle<engine::Text> timeLeft;
    engine::Handle<engine::GameObject> claimPanel;
    engine::Handle<engine::GameObject> acceptQuestPanel;
    engine::Handle<engine::GameObject> progressPanel;
    engine::Handle<engine::Image> rewardIcon;
    engine::Handle<engine::Text> rewardMultiplier;
    std::shared_ptr<engine::Sprite> gemSprite;

    // A routine for the caller to run on one of its own components (the panel is hidden): downloads
    // the picture at `url` (https only), and on a good PNG reply shows it in `displayIcon` with the
    // pivot of its current sprite and activates the panel. Anything else is logged and changes nothing.
    engine::Routine LoadQuestImage(std::string url);

    void ViewQuest() {}
    void SetRewardData() {}

    static void Reflect(engine::Reflector<GooglePlayQuest>& r);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    static engine::Routine LoadQuestImageFor(engine::Handle<GooglePlayQuest> quest, std::string url);
};
