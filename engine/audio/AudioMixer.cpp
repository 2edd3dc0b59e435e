/*
 * Builds a tree of volume groups, the snapshots that set their levels and a table of exposed names
 * from JSON text, and works out the gain a group gives at the moment it is asked. A fade is stored
 * as two levels, a start time and a length; no update step advances it, because volume() derives
 * the current level from the clock. Parse creates the groups first, since snapshots and exposed
 * names are resolved to group pointers through FindGroup. The mixer owns its groups and snapshots,
 * so the raw pointers handed out and kept between them hold only while it lives.
 */
#include "engine/audio/AudioMixer.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/content/Resources.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Time.hpp"
#include "engine/data/ContentValues.hpp"
#include "engine/data/Json.hpp"

namespace engine {
namespace {

double Now() { return Time::unscaledTimeAsDouble(); }

float ClampDb(float db) { return Mathf::Clamp(db, AudioMixer::MIN_DB, AudioMixer::MAX_DB); }

// A failed read is logged here and Parse logs its own failures, so a null result needs no second
// report from this function.
std::shared_ptr<Asset> LoadMixerFile(const std::filesystem::path& file, const std::string& contentPath) {
    std::string error;
    auto text = Resources::ReadText(file, &error);
    if (!text) {
        Log::Error("AudioMixer " + contentPath + ": " + error);
        return nullptr;
    }
    return AudioMixer::Parse(*text, contentPath);
}

// Constructing the object below registers the loader during static initialisation, so no start-up
// code has to call it.
struct MixerLoader {
    MixerLoader() { Resources::RegisterLoader(typeid(AudioMixer), {".mixer.json"}, &LoadMixerFile); }
};
const MixerLoader mixerLoader;

}  // namespace

// ---------------------------------------------------------------- groups

float AudioMixerGroup::volume() const {
    // `!(fadeSeconds > 0)` also keeps the division below from running with a zero length. Example:
    // from -20 to 0 dB over 2 s, asked 0.5 s after the start, gives t = 0.25 and -15 dB.
    if (fromDb == toDb || !(fadeSeconds > 0.0f)) return toDb;
    const double t = (Now() - fadeStart) / fadeSeconds;
    if (t >= 1.0) return toDb;
    if (t <= 0.0) return fromDb;
    return fromDb + (toDb - fromDb) * static_cast<float>(t);
}

// Multiplying linear gains equals adding the dB values: a group at -20 under a parent at -20 gives
// 0.1 * 0.1 = 0.01. One ancestor at -80 silences everything below it.
float AudioMixerGroup::effectiveVolume() const {
    float gain = 1.0f;
    for (const AudioMixerGroup* g = this; g; g = g->parentGroup) gain *= AudioMixer::DbToLinear(g->volume());
    return gain;
}

// Equal ends make volume() return `toDb` without looking at the clock, which is how a running fade
// is ended.
void AudioMixerGroup::SetNow(float db) {
    fromDb = toDb = ClampDb(db);
    fadeSeconds = 0.0f;
}

void AudioMixerGroup::FadeTo(float db, float seconds) {
    db = ClampDb(db);
    // The negated test catches NaN along with zero and negative lengths; an infinite length also
    // sets the level at once.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        SetNow(db);
        return;
    }
    // Must come before the other fields change: volume() reads the old fade here, so a fade that
    // interrupts another continues from the level heard now instead of jumping.
    fromDb = volume();
    toDb = db;
    fadeStart = Now();
    fadeSeconds = seconds;
}

// ---------------------------------------------------------------- snapshots

float AudioMixerSnapshot::GetVolume(const AudioMixerGroup& group) const {
    // The first entry for a group wins, which matters when a file lists one group both by name and
    // by path.
    for (auto& [g, db] : levels)
        if (g == &group) return db;
    return group.defaultVolume();
}

// Every group gets a fade, including those the snapshot does not name; they go back to their
// authored volume. Values set earlier through SetFloat are therefore overwritten too.
void AudioMixerSnapshot::TransitionTo(float seconds) {
    for (AudioMixerGroup* g : owner->groups()) g->FadeTo(GetVolume(*g), seconds);
}

// ---------------------------------------------------------------- mixer

AudioMixer::AudioMixer() = default;
AudioMixer::~AudioMixer() = default;

// 0 dB gives 1, -20 gives 0.1 and +20 gives 10, so the result can exceed 1. MIN_DB itself gives
// exactly 0 rather than the 0.0001 of the formula.
float AudioMixer::DbToLinear(float db) {
    if (!(db > MIN_DB)) return 0.0f;  // NaN too
    return std::pow(10.0f, std::min(db, MAX_DB) / 20.0f);
}

// A '/' decides whether paths or names are compared. That works because the parser refuses names
// containing one; the root's path has none, so the root is found by its name.
AudioMixerGroup* AudioMixer::FindGroup(std::string_view nameOrPath) const {
    const bool isPath = nameOrPath.find('/') != std::string_view::npos;
    for (AudioMixerGroup* g : groupList)
        if ((isPath ? g->path() : g->name()) == nameOrPath) return g;
    return nullptr;
}

AudioMixerSnapshot* AudioMixer::FindSnapshot(std::string_view name) const {
    for (auto& s : ownedSnapshots)
        if (s->name() == name) return s.get();
    return nullptr;
}

std::vector<const AudioMixerSnapshot*> AudioMixer::snapshots() const {
    std::vector<const AudioMixerSnapshot*> out;
    for (auto& s : ownedSnapshots) out.push_back(s.get());
    return out;
}

AudioMixerGroup* AudioMixer::FindExposed(std::string_view exposedName) const {
    for (auto& [name, g] : exposed)
        if (name == exposedName) return g;
    return nullptr;
}

// Values out of range are clamped by SetNow and still count as success.
bool AudioMixer::SetFloat(std::string_view exposedName, float db) {
    AudioMixerGroup* g = FindExposed(exposedName);
    if (!g || !std::isfinite(db)) return false;
    g->SetNow(db);
    return true;
}

// `db` is left as it was when the name is unknown. During a transition it receives the level of
// that moment, not the target.
bool AudioMixer::GetFloat(std::string_view exposedName, float& db) const {
    const AudioMixerGroup* g = FindExposed(exposedName);
    if (!g) return false;
    db = g->volume();
    return true;
}

std::vector<std::string> AudioMixer::exposedParameters() const {
    std::vector<std::string> out;
    for (auto& [name, g] : exposed) out.push_back(name);
    return out;
}

// ---------------------------------------------------------------- the file

struct AudioMixer::Parser {
    AudioMixer& mixer;
    std::string path;

    void Error(const std::string& message) const { Log::Error("AudioMixer " + path + ": " + message); }

    // A volume in dB; a value out of range is clamped and reported.
    bool ReadDb(const Json& v, const std::string& where, float& out) const {
        if (!v.is_number()) {
            Error(where + ": the volume must be a number of dB");
            return false;
        }
        const values::Read<float> db =
            values::ReadFloat(v, {.min = MIN_DB, .max = MAX_DB, .outOfRange = values::OutOfRange::CLAMP});
        // A clamped number comes with both a value and a problem text, so the problem is reported
        // before the check for a value. On failure `out` stays untouched and the caller's default
        // survives.
        if (!db.problem.empty()) Error(where + ": " + db.problem);
        if (!db) return false;
        out = *db;
        return true;
    }

    // Adds one group and then recurses into its children. A group refused by a check takes its
    // whole subtree with it, because the children are read last.
    void Group(const Json& node, AudioMixerGroup* parent, const std::string& where) {
        if (!node.is_object()) {
            Error(where + ": a group must be an object");
            return;
        }
        auto name = node.find("name");
        if (name == node.end() || !name->is_string() || name->get<std::string>().empty()) {
            Error(where + ": a group needs a name");
            return;
        }
        const std::string groupName = name->get<std::string>();
        if (groupName.find('/') != std::string::npos) {
            Error(where + ": the group name '" + groupName + "' has a '/' in it");
            return;
        }
        // Names are unique across the whole mixer, not just among siblings, because sources,
        // snapshots and exposed parameters may all refer to a group by its bare name.
        if (mixer.FindGroup(groupName)) {
            Error(where + ": there is already a group '" + groupName + "'; this one is left out");
            return;
        }
        auto g = std::make_unique<AudioMixerGroup>();
        g->groupName = groupName;
        g->groupPath = parent ? parent->path() + "/" + groupName : groupName;
        g->parentGroup = parent;
        g->owner = &mixer;
        // A missing or unreadable volume leaves the group at 0 dB, which is a gain of 1.
        if (auto v = node.find("volume"); v != node.end())
            ReadDb(*v, "group '" + groupName + "'", g->authoredDb);
        g->SetNow(g->authoredDb);
        // Taken before the move below; the group stays at this address when the owning vector
        // grows.
        AudioMixerGroup* raw = g.get();
        if (parent) parent->childGroups.push_back(raw);
        mixer.ownedGroups.push_back(std::move(g));
        // Registered before the recursion, which keeps parents ahead of children in the list and
        // makes the root its first entry.
        mixer.groupList.push_back(raw);
        if (auto c = node.find("children"); c != node.end()) {
            if (!c->is_array()) {
                Error("group '" + groupName + "': children must be a list of groups");
                return;
            }
            for (const Json& child : *c) Group(child, raw, "under '" + groupName + "'");
        }
    }

    void Snapshots(const Json& list) {
        if (!list.is_array()) {
            Error("snapshots must be a list");
            return;
        }
        for (const Json& node : list) {
            // For a node that is no object the iterator is only a placeholder; the condition below
            // tests is_object() first.
            auto name = node.is_object() ? node.find("name") : node.end();
            if (!node.is_object() || name == node.end() || !name->is_string() ||
                name->get<std::string>().empty()) {
                Error("a snapshot needs a name");
                continue;
            }
            const std::string snapName = name->get<std::string>();
            if (mixer.FindSnapshot(snapName)) {
                Error("there is already a snapshot '" + snapName + "'; this one is left out");
                continue;
            }
            auto snap = std::make_unique<AudioMixerSnapshot>();
            snap->snapshotName = snapName;
            snap->owner = &mixer;
            // A snapshot without usable volumes is still kept, and then moves every group to its
            // default.
            if (auto vols = node.find("volumes"); vols != node.end()) {
                if (!vols->is_object()) {
                    Error("snapshot '" + snapName + "': volumes must map group names to dB");
                } else {
                    for (auto it = vols->begin(); it != vols->end(); ++it) {
                        const AudioMixerGroup* g = mixer.FindGroup(it.key());
                        if (!g) {
                            Error("snapshot '" + snapName + "': there is no group '" + it.key() + "'");
                            continue;
                        }
                        float db = 0.0f;
                        if (ReadDb(it.value(), "snapshot '" + snapName + "', group '" + it.key() + "'", db))
                            snap->levels.emplace_back(g, db);
                    }
                }
            }
            mixer.ownedSnapshots.push_back(std::move(snap));
        }
    }

    void Exposed(const Json& map) {
        if (!map.is_object()) {
            Error("exposedParameters must map parameter names to group names");
            return;
        }
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!it.value().is_string()) {
                Error("exposed parameter '" + it.key() + "': the value must be a group name");
                continue;
            }
            AudioMixerGroup* g = mixer.FindGroup(it.value().get<std::string>());
            if (!g) {
                Error("exposed parameter '" + it.key() + "': there is no group '" +
                      it.value().get<std::string>() + "'");
                continue;
            }
            // Only names that resolved get here, so a stored group pointer is never null.
            mixer.exposed.emplace_back(it.key(), g);
        }
    }
};

std::shared_ptr<AudioMixer> AudioMixer::Parse(std::string_view text, std::string_view contentPath) {
    auto mixer = std::make_shared<AudioMixer>();
    mixer->SetIdentity(std::string(contentPath));
    Parser p{*mixer, std::string(contentPath)};
    std::string error;
    auto doc = json::Parse(text, &error);
    if (!doc) {
        p.Error(error);
        return nullptr;
    }
    if (!doc->is_object()) {
        p.Error("the file must hold an object");
        return nullptr;
    }
    auto root = doc->find("root");
    if (root == doc->end()) {
        p.Error("there is no root group");
        return nullptr;
    }
    p.Group(*root, nullptr, "root");
    // The list is empty only if the root itself was refused; Group has already logged why.
    if (mixer->groupList.empty()) return nullptr;
    mixer->rootGroup = mixer->groupList.front();
    if (auto s = doc->find("snapshots"); s != doc->end()) p.Snapshots(*s);
    if (auto e = doc->find("exposedParameters"); e != doc->end()) p.Exposed(*e);
    return mixer;
}

}  // namespace engine
