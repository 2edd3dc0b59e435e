#pragma once
// A mixer: a tree of groups, each with a volume in dB, and snapshots that move the group
// volumes to stored levels over a given time. Loaded from JSON (content/Audio/Mixer.mixer.json;
// the format is in content/README.md). A source names its group in outputAudioMixerGroup
// and is heard at its own volume times its group's and every parent group's.
//
// Volumes are in dB from -80 (silent) to +20. Transitions interpolate the dB values
// linearly on the engine's unscaled clock, so they run while the time scale is 0.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/Asset.hpp"

namespace engine {

class AudioMixer;

class AudioMixerGroup {
public:
    const std::string& name() const { return groupName; }
    // "Master/UI": the names from the root down.
    const std::string& path() const { return groupPath; }
    AudioMixerGroup* parent() const { return parentGroup; }
    const std::vector<AudioMixerGroup*>& children() const { return childGroups; }
    AudioMixer* audioMixer() const { return owner; }

    // The volume now, in dB (mid-transition values included).
    float volume() const;
    // The volume the mixer file gives the group.
    float defaultVolume() const { return authoredDb; }
    // Linear gain of this group times its parents': what a source routed here is scaled by.
    float effectiveVolume() const;

private:
    friend class AudioMixer;
    friend class AudioMixerSnapshot;
    void SetNow(float db);
    void FadeTo(float db, float seconds);

    std::string groupName;
    std::string groupPath;
    AudioMixerGroup* parentGroup = nullptr;
    std::vector<AudioMixerGroup*> childGroups;
    AudioMixer* owner = nullptr;
    float authoredDb = 0.0f;
    // The current fade: from `fromDb` at `fadeStart` (unscaled seconds) to `toDb` over
    // `fadeSeconds`. A settled group has fromDb == toDb.
    float fromDb = 0.0f;
    float toDb = 0.0f;
    double fadeStart = 0.0;
    float fadeSeconds = 0.0f;
};

class AudioMixerSnapshot {
public:
    const std::string& name() const { return snapshotName; }
    AudioMixer* audioMixer() const { return owner; }

    // Moves every group from its current volume to this snapshot's level for it, linearly
    // over `seconds` of unscaled time (at once for 0 or less).
    void TransitionTo(float seconds);
    // The level this snapshot sets for a group: the stored one, or the group's default
    // volume when the snapshot does not name the group.
    float GetVolume(const AudioMixerGroup& group) const;

private:
    friend class AudioMixer;
    std::string snapshotName;
    AudioMixer* owner = nullptr;
    std::vector<std::pair<const AudioMixerGroup*, float>> levels;
};

class AudioMixer : public Asset {
public:
    static constexpr float MIN_DB = -80.0f;  // and below: silence
    static constexpr float MAX_DB = 20.0f;

    AudioMixer();
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Builds a mixer from the text of a mixer file. Mistakes in it are logged with
    // `contentPath` and skipped; null when the text is not JSON or has no root group.
    static std::shared_ptr<AudioMixer> Parse(std::string_view text, std::string_view contentPath);

    AudioMixerGroup* master() const { return rootGroup; }
    // By name ("UI") or by path ("Master/UI"); null when there is no such group.
    AudioMixerGroup* FindGroup(std::string_view nameOrPath) const;
    // Every group, parents before their children.
    const std::vector<AudioMixerGroup*>& groups() const { return groupList; }

    AudioMixerSnapshot* FindSnapshot(std::string_view name) const;
    std::vector<const AudioMixerSnapshot*> snapshots() const;

    // Exposed parameters name group volumes (dB). SetFloat sets the value at once, ending a
    // transition of that group; a later TransitionTo moves it again. Both are false for a
    // parameter the mixer does not expose (SetFloat also for a value that is not finite).
    bool SetFloat(std::string_view exposedName, float db);
    bool GetFloat(std::string_view exposedName, float& db) const;
    std::vector<std::string> exposedParameters() const;

    static float DbToLinear(float db);

private:
    struct Parser;
    AudioMixerGroup* FindExposed(std::string_view exposedName) const;

    std::vector<std::unique_ptr<AudioMixerGroup>> ownedGroups;
    std::vector<AudioMixerGroup*> groupList;
    AudioMixerGroup* rootGroup = nullptr;
    std::vector<std::unique_ptr<AudioMixerSnapshot>> ownedSnapshots;
    std::vector<std::pair<std::string, AudioMixerGroup*>> exposed;
};

}  // namespace engine
