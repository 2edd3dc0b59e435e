// Every kind of content file is read through the content folder: a link that leads out of it is
// refused, and so is a file larger than the cap of its kind, each with a log line naming the file.
// The player's service overrides are held to the data folder the same way.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/content/ContentFile.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/content/TextAsset.hpp"
#include "engine/core/Core.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/SortingLayer.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/Texture.hpp"
#include "engine/services/ServiceConfig.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimPublisher.hpp"
#include "engine/skeleton/SkeletonDataAsset.hpp"
#include "tests/engine/content/ContentTestSupport.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// One table of file kinds drives three tests: a good file loads, a link out of the folder is
// refused, and an oversized file is refused. Each row carries a path, good text, a cap and a load
// callback, so the loops stay alike: clear the cache and log, run the row's preparation, place the
// file, call the callback, remove the file. The folders live for the whole test and rows can share
// a path, so a file left behind would spill into a later row.
const char* const SVG =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>)";
// The attachment asks for an image called torso. The "skeleton" row supplies none and still has to
// load, while the "skeleton image" row puts one at Skeletons/rig/torso.svg.
const char* const RIG = R"({"skeleton": {"name": "rig"}, "bones": [{"name": "root"}],
    "slots": [{"name": "torso", "bone": "root", "attachment": "torso"}],
    "skins": [{"name": "default", "attachments": {"torso": {"torso": {"image": "torso", "width": 4, "height": 4}}}}]})";

// A file that can't be opened gives an empty string instead of an error, so a missing sample shows
// up later as a row that doesn't load.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One kind of file: where it lives, what a good one holds, the cap it is held to, and a way to load
// it that tells whether what the file holds came through.
struct Kind {
    const char* name;
    // The tests also build the expected log line from this text, so it must be spelled as the
    // loader reports it, with forward slashes.
    const char* file;  // relative to its folder
    std::string text;  // a good file of the kind
    std::size_t cap;
    // Must return false when the file was refused, even where the engine falls back to a default.
    // Such rows look for a value that just this file supplies.
    std::function<bool()> loads;
    bool inDataFolder = false;  // the player's data folder instead of the content folder
    // Runs before the file under test is placed and writes the good companions it depends on. The
    // empty default lets the tests call it for every row.
    std::function<void()> prepare = [] {};
};

class ContainedReadsTest : public contenttest::ScratchContentTest {
protected:
    // A method and not a static table, because two rows capture this to call Write. The callbacks
    // must therefore not outlive the fixture.
    std::vector<Kind> Kinds() {
        const std::string wav = ReadAll(fs::path(testsupport::ContentDir()) / "Sounds" / "Attack_1.wav");
        // Read from a system path, so the machine running the tests needs this font installed
        // there.
        const std::string font = ReadAll("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        return {
            {"template", "Units/Linked.json", R"({"name": "Away"})", ContentFile::MAX_TEXT_BYTES,
             [] { return Resources::Load("Units/Linked") != nullptr; }},
            {"scene", "scenes/Linked.json", R"({"name": "Linked", "objects": []})",
             ContentFile::MAX_TEXT_BYTES, [] { return SceneManager::LoadScene("Linked"); }},
            {"text", "Notes/Linked.txt", "away", ContentFile::MAX_TEXT_BYTES,
             [] { return Resources::Load<TextAsset>("Notes/Linked") != nullptr; }},
            {"image", "Sprites/Linked.svg", SVG, ContentFile::MAX_IMAGE_BYTES,
             [] { return Resources::Load<Texture>("Sprites/Linked") != nullptr; }},
            {"sprite", "Sprites/Linked.svg", SVG, ContentFile::MAX_IMAGE_BYTES,
             [] { return Resources::Load<Sprite>("Sprites/Linked") != nullptr; }},
            {"sprite sidecar", "Sprites/Crate.sprite.json", R"({"pixelsPerUnit": 1})",
             ContentFile::MAX_TEXT_BYTES,
             [] {
                 // The image written by the preparation gives a sprite with or without the
                 // sidecar, so a non-null result proves nothing. A scale of 1 shows that the
                 // sidecar was read.
                 auto sprite = Resources::Load<Sprite>("Sprites/Crate");
                 return sprite && sprite->pixelsPerUnit() == 1.0f;
             },
             false, [this] { Write("Sprites/Crate.svg", SVG); }},
            {"skeleton", "Skeletons/Linked.skeleton.json", RIG, ContentFile::MAX_TEXT_BYTES,
             [] { return Resources::Load<SkeletonDataAsset>("Skeletons/Linked") != nullptr; }},
            {"skeleton image", "Skeletons/rig/torso.svg", SVG, ContentFile::MAX_IMAGE_BYTES,
             [] {
                 // The rig itself is good in every test, so the question is whether its torso
                 // texture came through.
                 auto rig = Resources::Load<SkeletonDataAsset>("Skeletons/rig");
                 return rig && rig->TextureFor("torso") != nullptr;
             },
             false, [this] { Write("Skeletons/rig.skeleton.json", RIG); }},
            {"audio clip", "Sounds/Linked.wav", wav, ContentFile::MAX_AUDIO_BYTES,
             [] {
                 // Existence isn't enough here: a clip whose data state is FAILED counts as
                 // refused as well.
                 auto clip = Resources::Load<AudioClip>("Sounds/Linked");
                 return clip && clip->loadState() != AudioDataLoadState::FAILED;
             }},
            {"font", "Fonts/Linked.ttf", font, ContentFile::MAX_FONT_BYTES,
             [] { return Resources::Load<Font>("Fonts/Linked") != nullptr; }},
            {"animation clip", "Animations/Linked.anim.json", R"({"length": 1})", ContentFile::MAX_TEXT_BYTES,
             [] { return Resources::Load<AnimationClip>("Animations/Linked") != nullptr; }},
            {"animator controller", "Animations/Linked.controller.json",
             R"({"layers": [{"states": [{"name": "Idle"}]}]})", ContentFile::MAX_TEXT_BYTES,
             [] { return Resources::Load<AnimatorController>("Animations/Linked") != nullptr; }},
            {"mixer", "Audio/Mixer.mixer.json", R"({"root": {"name": "Master"}})",
             ContentFile::MAX_TEXT_BYTES,
             [] { return Resources::Load<AudioMixer>("Audio/Mixer") != nullptr; }},
            {"localisation", "i18n/Away.json", R"({"name": "Away", "order": 0, "terms": {}})",
             ContentFile::MAX_TEXT_BYTES,
             [] {
                 // Reset comes first so that the languages are listed from the folder as it is
                 // now, not from a list made before the file was placed.
                 Localization::Reset();
                 for (const std::string& name : Localization::languages())
                     if (name == "Away") return true;
                 return false;
             }},
            {"sorting layers", "Settings/SortingLayers.json",
             R"({"layers": [{"name": "Default", "id": 0}, {"name": "Away", "id": 9}]})",
             ContentFile::MAX_TEXT_BYTES,
             [] {
                 // The layers are held outside the resource cache, so they are read again here. Id
                 // 9 appears in this file alone, which makes it the sign that the file was
                 // accepted.
                 SortingLayer::Reload();
                 return SortingLayer::IsValid(9);
             }},
            {"service settings", "Services/Publisher.json", R"({"channel": "away"})",
             ServiceConfig::MAX_FILE_BYTES,
             [] {
                 // The services are reset so that the publisher picks up its settings again. The
                 // channel "away" can't come from anywhere but the file.
                 Services::ResetForTests();
                 return Services::SimulatedPublisher()->GetChannel() == "away";
             }},
            {"service override", "services/Publisher.json", R"({"channel": "away"})",
             ServiceConfig::MAX_FILE_BYTES,
             [] {
                 // The same question as the row above, but the trailing true puts the file in the
                 // data folder.
                 Services::ResetForTests();
                 return Services::SimulatedPublisher()->GetChannel() == "away";
             },
             true},
        };
    }

    fs::path Folder(const Kind& kind) const { return kind.inDataFolder ? dataDir->path() : root(); }
    // This word goes into the expected refusal line, so it has to agree with the folder that
    // Folder picks.
    const char* FolderName(const Kind& kind) const { return kind.inDataFolder ? "data" : "content"; }

    // The image and sprite rows share one path, so a cached result from one could answer for the
    // next. The log is cleared too, or an earlier row's line could satisfy a later check.
    void Reset() {
        Resources::ClearCache();
        log->Clear();
    }
};

}  // namespace

TEST_F(ContainedReadsTest, AGoodFileOfEveryKindLoads) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        Reset();
        kind.prepare();
        contenttest::WriteFile(Folder(kind) / kind.file, kind.text);
        EXPECT_TRUE(kind.loads()) << "the case must be able to load, or its refusals prove nothing";
        fs::remove(Folder(kind) / kind.file);
    }
}

TEST_F(ContainedReadsTest, ALinkOutOfItsFolderIsRefusedForEveryKind) {
    int n = 0;
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        Reset();
        kind.prepare();
        // The counter gives each row its own target, and the extension is kept so that the type
        // still looks right. The sixth row, Sprites/Crate.sprite.json, links to 6.json.
        const fs::path away =
            outside.path() / (std::to_string(++n) + fs::path(kind.file).extension().string());
        // The target holds good content, so the place it lies in is the one reason left to refuse
        // it.
        contenttest::WriteFile(away, kind.text);
        // Creating a link doesn't create its parent folders, which WriteFile does for ordinary
        // files.
        fs::create_directories((Folder(kind) / kind.file).parent_path());
        fs::create_symlink(away, Folder(kind) / kind.file);
        EXPECT_FALSE(kind.loads());
        EXPECT_TRUE(log->Contains(
            LogLevel::Error, std::string(kind.file) + " leads outside the " + FolderName(kind) + " folder"))
            << "the log names the file and why";
        // Removes the link and not its target. Creating the next link at the same path would throw
        // if this one were still there.
        fs::remove(Folder(kind) / kind.file);
    }
}

TEST_F(ContainedReadsTest, AFileLargerThanTheCapOfItsKindIsRefusedWithALineNamingIt) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        Reset();
        kind.prepare();
        const fs::path file = Folder(kind) / kind.file;
        // A good file padded past the cap: sparse, so nothing that size is ever written or read.
        contenttest::WriteFile(file, kind.text);
        // One byte past the cap is the smallest size that must be refused. This has to follow the
        // write, which would set the length back to that of the text.
        fs::resize_file(file, kind.cap + 1);
        EXPECT_FALSE(kind.loads());
        // The cap is part of the expected line, so a file refused under the cap of another kind,
        // with a different number, fails here.
        EXPECT_TRUE(log->Contains(LogLevel::Error, std::string(kind.file) + " is larger than " +
                                                       std::to_string(kind.cap) + " bytes"))
            << "the log names the file and why";
        fs::remove(file);
    }
}
