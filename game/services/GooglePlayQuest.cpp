/*
 * Downloads a picture, checks it and puts it into the panel's icon. The routine passes a chain of
 * checks, from link to reply status to PNG signature to decoding, and each failure logs a warning
 * and ends it before the panel is touched. Decoding goes through a temporary file in the data
 * folder. The panel is held by handle during the download and looked up again once the texture is
 * ready, because it may be destroyed in between.
 */
#include "game/services/GooglePlayQuest.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "engine/core/StaticReset.hpp"
#include "engine/net/WebRequest.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

ENGINE_REGISTER(GooglePlayQuest);

engine::Handle<GooglePlayQuest> GooglePlayQuest::instance;
engine::WebRequestOptions GooglePlayQuest::downloadOptions = [] {
    engine::WebRequestOptions options;
    options.maxBodyBytes = MAX_IMAGE_BYTES;
    return options;
}();

ENGINE_STATIC_RESET("game.GooglePlayQuest", [] {
    GooglePlayQuest::instance.Reset();
    // Fresh options drop whatever was changed during the run. They also lose the size cap, so it
    // has to be set again.
    GooglePlayQuest::downloadOptions = engine::WebRequestOptions{};
    GooglePlayQuest::downloadOptions.maxBodyBytes = GooglePlayQuest::MAX_IMAGE_BYTES;
});

namespace {

constexpr std::string_view PNG_SIGNATURE("\x89PNG\r\n\x1a\n", 8);

bool IsHttps(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    return std::equal(scheme.begin(), scheme.end(), url.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// The image decoder reads files, so the reply goes through one in the data folder and is removed at once.
std::shared_ptr<engine::Texture> DecodePng(const std::string& bytes, std::string& error) {
    if (engine::Application::dataPath().empty()) {
        error = "no data folder to decode in";
        return nullptr;
    }
    const std::filesystem::path folder = std::filesystem::path(engine::Application::dataPath()) / "cache";
    const std::filesystem::path file = folder / "quest-image.png";
    // With an error code the folder and remove calls report failure without throwing. If the
    // folder cannot be made, opening the file fails and the stream check below returns the error.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    {
        // The enclosing block closes the stream, which flushes the bytes to the file before
        // LoadFile reads it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "could not write the download";
            return nullptr;
        }
    }
    std::shared_ptr<engine::Texture> texture = engine::Texture::LoadFile(file, 1.0f, &error);
    // A failed removal is ignored, and the next decode overwrites the same file name.
    std::filesystem::remove(file, ec);
    return texture;
}

}  // namespace

void GooglePlayQuest::Reflect(engine::Reflector<GooglePlayQuest>& r) {
    r.field("progressBar", &GooglePlayQuest::progressBar);
    r.field("progressText", &GooglePlayQuest::progressText);
    r.field("titleText", &GooglePlayQuest::titleText);
    r.field("displayIcon", &GooglePlayQuest::displayIcon);
    r.field("timeLeft", &GooglePlayQuest::timeLeft);
    r.field("claimPanel", &GooglePlayQuest::claimPanel);
    r.field("acceptQuestPanel", &GooglePlayQuest::acceptQuestPanel);
    r.field("progressPanel", &GooglePlayQuest::progressPanel);
    r.field("rewardIcon", &GooglePlayQuest::rewardIcon);
    r.field("rewardMultiplier", &GooglePlayQuest::rewardMultiplier);
    r.field("gemSprite", &GooglePlayQuest::gemSprite);
    r.method("ViewQuest", &GooglePlayQuest::ViewQuest);
    r.method("SetRewardData", &GooglePlayQuest::SetRewardData);
}

void GooglePlayQuest::Start() {
    instance = this;
    gameObject()->SetActive(false);
}

void GooglePlayQuest::OnDestroy() {
    // Cleared only while it names this panel, so a panel that started later keeps its place.
    if (instance.Get() == this) instance.Reset();
}

engine::Routine GooglePlayQuest::LoadQuestImage(std::string url) {
    return LoadQuestImageFor(this, std::move(url));
}

// Static, with both parameters taken by value: the suspended routine owns its handle and link and
// does not depend on a live panel.
engine::Routine GooglePlayQuest::LoadQuestImageFor(engine::Handle<GooglePlayQuest> quest, std::string url) {
    engine::Log::Info("Download texture for quest");
    if (!IsHttps(url)) {
        engine::Log::Warning("Quest image not downloaded: only https links are allowed");
        co_return;
    }
    std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(url, {}, downloadOptions);
    co_await request;

    // Without a status there is no code to compare, so the request's result name is logged
    // instead.
    if (!request->hasStatus()) {
        engine::Log::Warning(std::string("Quest image not downloaded: ") +
                             engine::WebResultName(request->result()));
        co_return;
    }
    if (request->status() != 200) {
        engine::Log::Warning("Quest image not downloaded: status " + std::to_string(request->status()));
        co_return;
    }
    const std::string& bytes = request->body();
    // A body shorter than the signature, even an empty one, simply compares unequal and is refused
    // here.
    if (bytes.compare(0, PNG_SIGNATURE.size(), PNG_SIGNATURE) != 0) {
        engine::Log::Warning("Quest image not shown: the download is not a PNG image");
        co_return;
    }
    std::string error;
    std::shared_ptr<engine::Texture> texture = DecodePng(bytes, error);
    if (!texture) {
        engine::Log::Warning("Quest image not shown: " + error);
        co_return;
    }
    GooglePlayQuest* panel = quest.Get();
    if (!panel) co_return;
    if (engine::Image* icon = panel->displayIcon.Get()) {
        // Keeping the old pivot leaves the new picture anchored as the previous one was; an icon
        // without a sprite gets the centre.
        const engine::Vector2 pivot = icon->sprite ? icon->sprite->pivot() : engine::Vector2{0.5f, 0.5f};
        icon->sprite = engine::Sprite::Create(texture, pivot);
    }
    const bool wasActive = panel->gameObject()->activeSelf();
    engine::Log::Info(std::string("Quest texture downloaded; panel active: ") +
                      (wasActive ? "True" : "False"));
    // Reached even when displayIcon names nothing: the picture is then skipped, but the panel is
    // still activated.
    if (!wasActive) panel->gameObject()->SetActive(true);
}
