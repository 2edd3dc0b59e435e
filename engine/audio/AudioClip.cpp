/*
 * Turns WAV and Ogg Vorbis files into clips in two stages. The header is read first, giving
 * channels, rate and length without needing a device; SDL_mixer then decodes the samples once
 * voices exist and a device is open. Clips holding decoded samples are kept in one shared list, so
 * all of them can be released together and each must leave the list before it dies. A failed clip
 * stays failed, while an unloaded one is decoded again when its chunk is next asked for.
 */
#include "engine/audio/AudioClip.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/audio/internal/AudioVoices.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/Log.hpp"

namespace engine {

// Wraps the SDL_mixer chunk so that the public header needs no SDL types.
struct AudioClip::Samples {
    Mix_Chunk* chunk = nullptr;
};

namespace {

// Upper bounds for the rate and channel count a Vorbis header may declare.
constexpr int MAX_RATE = 768000;
constexpr int MAX_CHANNELS = 8;

// Clips holding decoded samples. Never destroyed, so that clips freed during static
// destruction (cached assets) can still take themselves off it.
std::vector<AudioClip*>& Decoded() {
    static auto* list = new std::vector<AudioClip*>();
    return *list;
}

// The clip's file, read back through the content folder: contained and capped.
bool ReadBytes(const std::filesystem::path& file, std::vector<std::uint8_t>& out, std::string& error) {
    auto bytes = Resources::ReadBytes(file, ContentFile::MAX_AUDIO_BYTES, &error);
    if (!bytes) return false;
    out = std::move(*bytes);
    if (out.empty()) error = "the file is empty";
    return !out.empty();
}

// Builds the value byte by byte, so neither alignment nor the host's byte order matters: 44 AC 00
// 00 in hex gives 0xAC44, or 44100. Widening before the shift keeps the top byte out of a sign
// bit.
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t Le64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(Le32(p)) | static_cast<std::uint64_t>(Le32(p + 4)) << 32;
}

struct Format {
    int channels = 0;
    int rate = 0;
    std::int64_t frames = 0;
};

// Lets SDL load the whole file just to learn its format and data length; the samples are dropped
// at once, as playback uses the chunk made by Decode. The size check comes first because SDL takes
// the length as an int.
bool ParseWav(const std::vector<std::uint8_t>& bytes, Format& f, std::string& error) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        error = "the file is too large";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 hands the stream over to SDL, which closes it on failure too.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
        error = SDL_GetError();
        return false;
    }
    SDL_FreeWAV(buffer);
    // 16-bit stereo has 2 * 2 = 4 bytes per frame, so 176400 bytes of data are 44100 frames.
    const int frameBytes = static_cast<int>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    if (frameBytes <= 0 || spec.freq <= 0) {
        error = "no sample format";
        return false;
    }
    f.channels = spec.channels;
    f.rate = spec.freq;
    f.frames = length / static_cast<Uint32>(frameBytes);
    return true;
}

// Ogg Vorbis: channels and rate from the identification header on the first page, the
// length from the granule position (the sample count) of the last page.
bool ParseOggVorbis(const std::vector<std::uint8_t>& d, Format& f, std::string& error) {
    const std::size_t n = d.size();
    if (n < 27 || std::memcmp(d.data(), "OggS", 4) != 0) {
        error = "not an Ogg stream";
        return false;
    }
    // A page header has 27 fixed bytes, the last of which counts the segment table entries that
    // follow. With one entry the first packet starts at byte 28. The next check guarantees the 16
    // bytes of it read below.
    const std::size_t packet = 27 + static_cast<std::size_t>(d[26]);
    if (packet + 16 > n || d[packet] != 1 || std::memcmp(&d[packet + 1], "vorbis", 6) != 0) {
        error = "the Ogg stream is not Vorbis";
        return false;
    }
    const int channels = d[packet + 11];
    const std::uint32_t rate = Le32(&d[packet + 12]);
    if (channels < 1 || channels > MAX_CHANNELS || rate < 1 || rate > static_cast<std::uint32_t>(MAX_RATE)) {
        error = "unusable Vorbis header";
        return false;
    }
    // The last page ends exactly at the end of the file; checking that keeps stray "OggS"
    // bytes inside the audio data from being taken for a page.
    for (std::size_t i = n - 27 + 1; i-- > 0;) {
        // The search runs backwards from the last position where a whole fixed header fits, so
        // these reads stay inside the file.
        if (std::memcmp(&d[i], "OggS", 4) != 0 || d[i + 4] != 0) continue;
        const std::size_t segments = d[i + 26];
        if (i + 27 + segments > n) continue;
        std::size_t body = 0;
        // The segment table holds the sizes that make up the page body: entries 255, 255 and 10
        // mean 520 bytes.
        for (std::size_t s = 0; s < segments; ++s) body += d[i + 27 + s];
        if (i + 27 + segments + body != n) continue;
        const std::uint64_t granule = Le64(&d[i + 6]);
        // All bits set means that no packet ends on this page, so it carries no position. Anything
        // beyond 24 hours of samples is refused as well; the product is formed in 64 bits because
        // it can exceed 32.
        if (granule == ~std::uint64_t{0} || granule > static_cast<std::uint64_t>(rate) * 60 * 60 * 24) {
            error = "no usable length in the last Ogg page";
            return false;
        }
        f.channels = channels;
        f.rate = static_cast<int>(rate);
        f.frames = static_cast<std::int64_t>(granule);
        return true;
    }
    error = "the Ogg stream has no complete last page";
    return false;
}

// RIFF is a general container; the form name after the 4-byte size tells whether it holds WAVE
// data.
bool IsWav(const std::vector<std::uint8_t>& d) {
    return d.size() >= 12 && std::memcmp(d.data(), "RIFF", 4) == 0 && std::memcmp(&d[8], "WAVE", 4) == 0;
}

bool IsOgg(const std::vector<std::uint8_t>& d) {
    return d.size() >= 4 && std::memcmp(d.data(), "OggS", 4) == 0;
}

// Decodes into the open device's format. Errors are logged with the clip's path.
Mix_Chunk* Decode(const std::filesystem::path& file, const std::string& label) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadBytes(file, bytes, error)) {
        Log::Error("AudioClip " + label + ": can't read " + file.string() + ": " + error);
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The mixer converts the samples into memory of its own, so the file bytes may go when this
    // returns.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) Log::Error("AudioClip " + label + ": can't decode " + file.string() + ": " + Mix_GetError());
    return chunk;
}

std::shared_ptr<Asset> LoadClipFile(const std::filesystem::path& file, const std::string& contentPath);

struct ClipLoader {
    // Both extensions share one loader, since the format is decided from the file's first bytes
    // and not from its name.
    ClipLoader() { Resources::RegisterLoader(typeid(AudioClip), {".wav", ".ogg"}, &LoadClipFile); }
};
const ClipLoader clipLoader;

}  // namespace

// Reads the header; the clip comes back FAILED (and logged) when the file is no clip.
std::shared_ptr<AudioClip> AudioClipAccess::FromFile(const std::filesystem::path& file,
                                                     const std::string& contentPath) {
    auto clip = std::make_shared<AudioClip>();
    clip->file = file;
    clip->label = contentPath;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadBytes(file, bytes, error)) {
        Log::Error("AudioClip " + contentPath + ": can't read " + file.string() + ": " + error);
        clip->state = AudioDataLoadState::FAILED;
        return clip;
    }
    Format f;
    // Stands when neither signature matches; a parser that fails replaces it with its own reason.
    error = "not a WAV or Ogg Vorbis file";
    const bool ok =
        IsWav(bytes) ? ParseWav(bytes, f, error) : IsOgg(bytes) && ParseOggVorbis(bytes, f, error);
    if (!ok || f.rate <= 0 || f.frames < 0) {
        Log::Error("AudioClip " + contentPath + ": can't read " + file.string() + ": " + error);
        clip->state = AudioDataLoadState::FAILED;
        return clip;
    }
    clip->channelCount = f.channels;
    clip->sampleRate = f.rate;
    clip->frameCount = f.frames;
    // Divided as doubles because a float can't hold every frame count above 16777216, about 380
    // seconds at 44100 Hz.
    clip->lengthSeconds = static_cast<float>(static_cast<double>(f.frames) / f.rate);
    auto* voices = detail::AudioVoices::Current();
    // Without voices the clip stays UNLOADED and Chunk decodes it later.
    if (voices) {
        clip->LoadAudioData();
        clip->preloaded = clip->state == AudioDataLoadState::LOADED;
    }
    return clip;
}

namespace {
std::shared_ptr<Asset> LoadClipFile(const std::filesystem::path& file, const std::string& contentPath) {
    return AudioClipAccess::FromFile(file, contentPath);
}
}  // namespace

AudioClip::AudioClip() = default;

AudioClip::~AudioClip() {
    if (decoded) {
        auto& list = Decoded();
        // Leaving the list first keeps ReleaseAllSamples from reaching a destroyed clip.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // Freeing a chunk halts the channels that still play it; with the device closed it
        // only frees memory.
        Mix_FreeChunk(decoded->chunk);
    }
}

// Calling it again once samples are held does nothing. With no voices the state is left as it was,
// so a later call can still succeed; a decoding error is final.
bool AudioClip::LoadAudioData() {
    if (state == AudioDataLoadState::FAILED) return false;
    if (decoded) return true;
    auto* voices = detail::AudioVoices::Current();
    if (!voices) return false;
    if (!voices->deviceOpen()) {
        // Nothing to decode: the voices keep time without samples.
        state = AudioDataLoadState::LOADED;
        return true;
    }
    Mix_Chunk* chunk = Decode(file, label);
    if (!chunk) {
        state = AudioDataLoadState::FAILED;
        return false;
    }
    decoded = std::make_unique<Samples>();
    decoded->chunk = chunk;
    Decoded().push_back(this);
    state = AudioDataLoadState::LOADED;
    return true;
}

bool AudioClip::UnloadAudioData() {
    if (state == AudioDataLoadState::FAILED) return false;
    // Voices are stopped before the chunk is freed, so none is left playing samples that are gone.
    if (auto* voices = detail::AudioVoices::Current()) voices->StopClip(this);
    if (decoded) {
        auto& list = Decoded();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        Mix_FreeChunk(decoded->chunk);
        decoded.reset();
    }
    state = AudioDataLoadState::UNLOADED;
    return true;
}

Mix_Chunk* AudioClipAccess::Chunk(AudioClip& clip) {
    if (clip.state == AudioDataLoadState::FAILED) return nullptr;
    // Tests for samples rather than the state, because a clip can be LOADED without any when no
    // device is open. In that case the load succeeds and the result is still null.
    if (!clip.decoded && !clip.LoadAudioData()) return nullptr;
    return clip.decoded ? clip.decoded->chunk : nullptr;
}

void AudioClipAccess::ReleaseAllSamples() {
    auto list = std::move(Decoded());
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
    Decoded().clear();
    for (AudioClip* clip : list) {
        Mix_FreeChunk(clip->decoded->chunk);
        clip->decoded.reset();
        // Back to UNLOADED, so the next use decodes afresh for whatever device is open then.
        clip->state = AudioDataLoadState::UNLOADED;
    }
}

}  // namespace engine
