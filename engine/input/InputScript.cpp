/*
 * Turns a JSON list of input events into checked records once, then plays them in file order
 * against the frame count and the clock. Load reads the text and has an EventReader turn each
 * array entry into a ScriptEvent. PlayInputScript, called once a frame, first moves running swipes
 * on, then executes events until it meets one that is not due yet. Progress, deadlines and running
 * swipes live in the one Player behind ThePlayer, which StartInputScript and ResetInputScript
 * replace whole, so nothing carries over from an earlier script. The press handler is kept apart
 * from it and survives a change of script.
 */
#include "engine/input/InputScript.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/ContentFile.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Time.hpp"
#include "engine/data/ContentValues.hpp"
#include "engine/data/Json.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputQueue.hpp"
#include "engine/input/KeyCode.hpp"
#include "engine/input/internal/InputInternal.hpp"

namespace engine {
namespace {

// A script is a small hand-written file; anything this large is a mistake, not a script.
constexpr std::size_t MAX_FILE_BYTES = ContentFile::MAX_TEXT_BYTES;
// Whole-number fields (frames, finger ids, buttons) stay far from the int range.
constexpr int MAX_WHOLE = 1'000'000'000;
// Positions beyond this are typing errors; it also keeps float conversions defined.
constexpr float MAX_COORDINATE = 1e7f;
// Counts the moves, not the whole gesture: a default swipe begun in frame 0 moves in frames 1 to
// 10 and is released in frame 11.
constexpr int DEFAULT_SWIPE_FRAMES = 10;
constexpr int MAX_SWIPE_FRAMES = 100000;
// Frame times add up in floating point: 30 frames of 1/60 s may fall a hair short of 0.5 s.
constexpr double TIME_TOLERANCE = 1e-6;

enum class Kind { KEY, MOUSE, TOUCH, WAIT, PRESS, QUIT };

// Shared by key, mouse and touch events. Which values can occur with which Kind is decided by the
// lists passed to ReadAction, and Execute relies on that.
enum class Action { DOWN, UP, TAP, MOVE, CLICK, BEGAN, MOVED, ENDED, SWIPE };

// One checked event. The struct is flat, so which fields mean something depends on kind and
// action; the others keep their defaults and must not be read as input.
struct ScriptEvent {
    std::size_t index = 0;  // in the file, for messages
    Kind kind = Kind::KEY;
    Action action = Action::DOWN;
    // At most one of frame and time is set. With neither, the event is due as soon as its turn
    // comes and no wait holds it back.
    std::optional<int> frame;
    std::optional<double> time;
    KeyCode key = KeyCode::NONE;
    int button = 0;
    int finger = 0;
    // The points stay as written in the script and are converted when the event plays, so they
    // follow the viewport of that moment.
    bool viewport = false;
    Vector2 at, from, to;
    int frames = DEFAULT_SWIPE_FRAMES;
    std::optional<int> waitFrames;
    std::optional<double> waitSeconds;
    std::string path;
    bool quit = false;
};

// A swipe under way. It holds its own copy of what it needs from the event, because it goes on for
// many frames after the event has been played.
struct Swipe {
    std::size_t index = 0;
    int finger = 0;
    bool viewport = false;
    Vector2 from, to;
    int frames = 1;
    int step = 0;  // moves made so far; one more step ends the touch
};

struct Player {
    std::string file;
    // Set at the very end of Load. While it is false, PlayInputScript does nothing.
    bool loaded = false;
    std::vector<ScriptEvent> events;
    // Index of the first event not yet played. It only moves forward, so an event that is not due
    // holds back the ones after it, whatever their own times are.
    std::size_t next = 0;
    // Deadlines left by the last wait event. They are cleared when the next event plays, and
    // isFinished still looks at them when the wait was the last event.
    std::optional<int> waitUntilFrame;
    std::optional<double> waitUntilTime;
    std::vector<Swipe> swipes;
};

Player& ThePlayer() {
    static Player player;
    return player;
}

// Kept outside Player so that StartInputScript, which assigns a fresh Player, leaves an installed
// handler in place.
InputScript::ObjectPressHandler& PressHandler() {
    static InputScript::ObjectPressHandler handler;
    return handler;
}

// ---------------------------------------------------------------- reading

class EventReader {
public:
    // The file name and the JSON value are held by reference, so both must outlive the reader.
    // Load uses it as a temporary within one expression.
    EventReader(const std::string& file, std::size_t index, const Json& value)
        : file(file), index(index), value(value) {}

    // The kind is found first because it picks the reader for the remaining fields. On failure the
    // reason has already been logged, so the caller just skips the event.
    std::optional<ScriptEvent> Read() {
        if (!value.is_object()) return Fail("expected an object, found " + std::string(value.type_name()));
        ScriptEvent e;
        e.index = index;
        if (!ReadKind(e) || !ReadTiming(e)) return std::nullopt;
        bool ok = false;
        switch (e.kind) {
            case Kind::KEY:
                ok = ReadKey(e);
                break;
            case Kind::MOUSE:
                ok = ReadMouse(e);
                break;
            case Kind::TOUCH:
                ok = ReadTouch(e);
                break;
            case Kind::WAIT:
                ok = ReadWait(e);
                break;
            case Kind::PRESS:
                ok = ReadPress(e);
                break;
            case Kind::QUIT:
                ok = ReadQuit(e);
                break;
        }
        if (!ok) return std::nullopt;
        return e;
    }

private:
    // Returning nullopt_t lets one helper end functions with different optional result types;
    // Error below is the same for those that return bool.
    std::nullopt_t Fail(const std::string& message) const {
        Log::Error("Input script '" + file + "': event " + std::to_string(index) + ": " + message);
        return std::nullopt;
    }
    bool Error(const std::string& message) const {
        Fail(message);
        return false;
    }

    bool ReadKind(ScriptEvent& e) {
        static const std::pair<const char*, Kind> kinds[] = {{"key", Kind::KEY},     {"mouse", Kind::MOUSE},
                                                             {"touch", Kind::TOUCH}, {"wait", Kind::WAIT},
                                                             {"press", Kind::PRESS}, {"quit", Kind::QUIT}};
        const char* found = nullptr;
        // The loop goes through all kinds even after a match, so that {"key": "space", "wait":
        // {"frames": 5}} is refused instead of being taken as a key event.
        for (const auto& [name, kind] : kinds) {
            if (!value.contains(name)) continue;
            if (found)
                return Error(std::string("more than one event kind ('") + found + "' and '" + name + "')");
            found = name;
            e.kind = kind;
            kindName = name;
        }
        if (found) return true;
        std::string fields;
        for (auto it = value.begin(); it != value.end(); ++it)
            fields += (fields.empty() ? "'" : ", '") + it.key() + "'";
        return Error("unknown event kind" +
                     (fields.empty() ? std::string(" (an empty object)") : " (fields " + fields + ")") +
                     "; expected one of key, mouse, touch, wait, press, quit");
    }

    // Frame and time exclude each other so that an event has a single condition of its own. A time
    // is checked for its sign here because Number accepts negative values.
    bool ReadTiming(ScriptEvent& e) {
        if (value.contains("frame") && value.contains("time"))
            return Error("give either 'frame' or 'time', not both");
        if (value.contains("frame")) {
            auto f = Whole("frame", 0);
            if (!f) return false;
            e.frame = *f;
        }
        if (value.contains("time")) {
            auto t = Number("time");
            if (!t) return false;
            if (*t < 0.0) return Error("'time' must be 0 or more, not " + std::to_string(*t));
            e.time = *t;
        }
        return true;
    }

    // Every field must be known: a misspelt "frame" would silently move the event.
    bool OnlyFields(std::initializer_list<const char*> allowed, std::string_view what) const {
        for (auto it = value.begin(); it != value.end(); ++it) {
            const std::string& key = it.key();
            // These are allowed on every kind. On a wait, the timing says when the wait starts:
            // frame 30 with a wait of 5 frames, played in frame 30, holds the next event until
            // frame 35.
            if (key == "frame" || key == "time" || key == "comment") continue;
            bool known = false;
            for (const char* a : allowed) known = known || key == a;
            if (!known) return Error("unknown field '" + key + "' for " + std::string(what));
        }
        return true;
    }

    bool ReadKey(ScriptEvent& e) {
        // Indexing a const JSON object with a missing name is undefined, so the field must be
        // known to exist. ReadKind has found it here, and other readers call contains first.
        const Json& k = value["key"];
        if (!k.is_string()) return Error("'key' must be a key name such as \"space\"");
        // Case does not matter, and "none" is refused, since KeyCodeFromName leaves that entry
        // out.
        auto key = KeyCodeFromName(k.get<std::string>());
        if (!key) return Error("unknown key '" + k.get<std::string>() + "'");
        e.key = *key;
        auto action =
            ReadAction("action", {{"down", Action::DOWN}, {"up", Action::UP}, {"tap", Action::TAP}});
        if (!action) return false;
        e.action = *action;
        return OnlyFields({"key", "action"}, "a key event");
    }

    // The value of the "mouse" field is itself the action, as in {"mouse": "click", "at": [10,
    // 20]}; ReadTouch works the same way. A position is required for each action, releases
    // included.
    bool ReadMouse(ScriptEvent& e) {
        auto action = ReadAction(
            "mouse",
            {{"move", Action::MOVE}, {"down", Action::DOWN}, {"up", Action::UP}, {"click", Action::CLICK}});
        if (!action) return false;
        e.action = *action;
        if (!ReadViewport(e)) return false;
        auto at = Position("at");
        if (!at) return false;
        e.at = *at;
        // A move leaves before the button is read, so a "button" field on it is reported as
        // unknown rather than quietly ignored.
        if (e.action == Action::MOVE) return OnlyFields({"mouse", "at", "viewport"}, "a mouse move");
        if (value.contains("button")) {
            auto b = Whole("button", 0);
            if (!b) return false;
            if (*b >= Input::MOUSE_BUTTON_COUNT)
                return Error("'button' must be 0 (left), 1 (right) or 2 (middle)");
            e.button = *b;
        }
        return OnlyFields({"mouse", "at", "viewport", "button"},
                          "a mouse " + std::string(value["mouse"].get<std::string>()));
    }

    bool ReadTouch(ScriptEvent& e) {
        auto action = ReadAction("touch", {{"began", Action::BEGAN},
                                           {"moved", Action::MOVED},
                                           {"ended", Action::ENDED},
                                           {"tap", Action::TAP},
                                           {"swipe", Action::SWIPE}});
        if (!action) return false;
        e.action = *action;
        if (!ReadViewport(e)) return false;
        if (value.contains("finger")) {
            auto f = Whole("finger", 0);
            if (!f) return false;
            if (*f > InputQueue::MAX_FINGER_ID)
                return Error("'finger' must be 0.." + std::to_string(InputQueue::MAX_FINGER_ID));
            e.finger = *f;
        }
        std::string what = "a touch " + value["touch"].get<std::string>();
        // A swipe takes "from" and "to", the other actions take "at". Each branch ends in its own
        // field list, so mixing the two forms drops the event.
        if (e.action != Action::SWIPE) {
            auto at = Position("at");
            if (!at) return false;
            e.at = *at;
            return OnlyFields({"touch", "finger", "at", "viewport"}, what);
        }
        auto from = Position("from");
        if (!from) return false;
        auto to = Position("to");
        if (!to) return false;
        e.from = *from;
        e.to = *to;
        if (value.contains("frames")) {
            // The minimum of 1 gives each swipe at least one move, which lands on its end point
            // before the release.
            auto n = Whole("frames", 1);
            if (!n) return false;
            if (*n > MAX_SWIPE_FRAMES)
                return Error("'frames' must be at most " + std::to_string(MAX_SWIPE_FRAMES));
            e.frames = *n;
        }
        return OnlyFields({"touch", "finger", "from", "to", "frames", "viewport"}, what);
    }

    bool ReadWait(ScriptEvent& e) {
        const Json& w = value["wait"];
        const char* usage = "'wait' must be {\"frames\": N} or {\"seconds\": S}";
        // Exactly one field may be present, which rules out giving both frames and seconds, and
        // also a comment inside the wait object.
        if (!w.is_object() || w.size() != 1) return Error(usage);
        if (w.contains("frames")) {
            // A second reader over the nested object reuses the number checks and still reports
            // the same file and event index.
            EventReader inner(file, index, w);
            auto n = inner.Whole("frames", 0);
            if (!n) return false;
            e.waitFrames = *n;
        } else if (w.contains("seconds")) {
            EventReader inner(file, index, w);
            auto s = inner.Number("seconds");
            if (!s) return false;
            if (*s < 0.0) return Error("'seconds' must be 0 or more");
            e.waitSeconds = *s;
        } else {
            return Error(usage);
        }
        return OnlyFields({"wait"}, "a wait");
    }

    bool ReadPress(ScriptEvent& e) {
        const Json& p = value["press"];
        if (!p.is_string() || p.get<std::string>().empty())
            return Error("'press' must be an object path such as \"Canvas/Panel/PlayButton\"");
        // The path is checked for being a non-empty string and no more. Whether it leads to
        // something that can be pressed is found out when the event plays.
        e.path = p.get<std::string>();
        return OnlyFields({"press"}, "a press");
    }

    bool ReadQuit(ScriptEvent& e) {
        const Json& q = value["quit"];
        if (!q.is_boolean()) return Error("'quit' must be true or false");
        // False is valid: the event keeps its place and its timing in the script but does nothing
        // when played.
        e.quit = q.get<bool>();
        return OnlyFields({"quit"}, "a quit");
    }

    bool ReadViewport(ScriptEvent& e) {
        if (!value.contains("viewport")) return true;
        const Json& v = value["viewport"];
        if (!v.is_boolean()) return Error("'viewport' must be true or false");
        e.viewport = v.get<bool>();
        return true;
    }

    std::optional<Action> ReadAction(const char* field,
                                     std::initializer_list<std::pair<const char*, Action>> actions) {
        // The list of names is built up front because each of the failure messages below quotes
        // it.
        std::string names;
        for (const auto& [name, action] : actions) names += (names.empty() ? "" : ", ") + std::string(name);
        if (!value.contains(field))
            return Fail("missing field '" + std::string(field) + "' (one of " + names + ")");
        const Json& a = value[field];
        if (a.is_string()) {
            for (const auto& [name, action] : actions)
                if (a.get<std::string>() == name) return action;
            return Fail("unknown " + kindName + " action '" + a.get<std::string>() + "' (one of " + names +
                        ")");
        }
        return Fail("'" + std::string(field) + "' must be one of " + names);
    }

    std::optional<double> Number(const char* field) const {
        if (!value.contains(field)) return Fail("missing field '" + std::string(field) + "'");
        const Json& n = value[field];
        if (!n.is_number()) return Fail("'" + std::string(field) + "' must be a number");
        values::Read<double> d = values::ReadDouble(n);
        if (!d) return Fail("'" + std::string(field) + "' must be finite");
        return *d;
    }

    // Used for frames, fingers, buttons and counts. Callers give the lower bound and check any
    // tighter upper bound themselves, so that the message can name the real limit.
    std::optional<int> Whole(const char* field, int minimum) const {
        if (!value.contains(field)) return Fail("missing field '" + std::string(field) + "'");
        const Json& n = value[field];
        std::string range = std::to_string(minimum) + " or more";
        if (!n.is_number()) return Fail("'" + std::string(field) + "' must be a whole number, " + range);
        values::Read<int> whole = values::ReadInt(n, {.min = minimum, .max = MAX_WHOLE});
        if (!whole)
            return Fail("'" + std::string(field) + "' must be a whole number, " + range + ", not " +
                        values::Describe(n));
        return *whole;
    }

    std::optional<Vector2> Position(const char* field) const {
        if (!value.contains(field)) return Fail("missing field '" + std::string(field) + "' ([x, y])");
        const Json& p = value[field];
        // The shape is tested before the range, so [5] is reported as not being [x, y] while [2e7,
        // 0] is reported as out of range.
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
            return Fail("'" + std::string(field) + "' must be [x, y], not " + json::Dump(p));
        values::Read<Vector2> at = values::ReadVector2(p, {.min = -MAX_COORDINATE, .max = MAX_COORDINATE});
        if (!at) return Fail("'" + std::string(field) + "' is out of range: " + json::Dump(p));
        return *at;
    }

    const std::string& file;
    std::size_t index;
    const Json& value;
    // Set by ReadKind and used by ReadAction for its message, so the kind must be read first.
    std::string kindName;
};

std::filesystem::path ContentRoot() {
    const std::string& content = Application::contentPath();
    return content.empty() ? std::filesystem::path(VORNHAL_SOURCE_DIR "/content")
                           : std::filesystem::path(content);
}

// A script in the content folder is content: read through it, it may not lead outside it. Any other
// script is the developer's own file, read where its links lead. Either way the read is capped.
std::optional<std::string> ReadFile(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string prefix = "Input script '" + path + "': ";
    std::error_code ec;
    const fs::path file = fs::absolute(path, ec).lexically_normal();
    const fs::path content = fs::absolute(ContentRoot(), ec).lexically_normal();
    const fs::path inContent = file.lexically_relative(content);
    fs::path root;
    std::string relative;
    if (!inContent.empty() && *inContent.begin() != ".." && *inContent.begin() != ".") {
        root = content;
        relative = inContent.generic_string();
    } else {
        // Links are resolved first and the real parent folder becomes the root, so the lookup
        // below is for a plain file name within it. If resolving fails, the unresolved path is
        // used.
        fs::path real = fs::weakly_canonical(file, ec);
        if (ec) real = file;
        root = real.parent_path();
        relative = real.filename().string();
    }
    std::string why;
    auto found = ContentFile::Find(root, relative, &why);
    // Find returning nothing with no reason given is treated as a missing file. Any reason it does
    // give is logged further down, except for a folder, which gets a clearer message of its own.
    if (!found && why.empty()) {
        Log::Error(prefix + "cannot read the file: it does not exist");
        return std::nullopt;
    }
    if (!found && fs::is_directory(file, ec)) {
        Log::Error(prefix + "cannot read the file: not a regular file");
        return std::nullopt;
    }
    auto text = found ? ContentFile::ReadText(root, relative, &why, MAX_FILE_BYTES) : std::nullopt;
    if (!text) Log::Error(prefix + "cannot read the file: " + why);
    return text;
}

// Expects a fresh Player, since events are appended. Each early return leaves loaded false, so
// nothing plays.
void Load(Player& player, const std::string& path) {
    player.file = path;
    auto text = ReadFile(path);
    if (!text) return;
    std::string error;
    auto root = json::Parse(*text, &error);
    if (!root) {
        Log::Error("Input script '" + path + "': not valid JSON: " + error);
        return;
    }
    if (!root->is_object() || !root->contains("events") || !(*root)["events"].is_array()) {
        Log::Error("Input script '" + path + "': expected an object with an \"events\" array");
        return;
    }
    // An unknown field at this level is logged but does not stop the script, unlike one inside an
    // event, which drops that event.
    for (auto it = root->begin(); it != root->end(); ++it) {
        if (it.key() != "events" && it.key() != "comment")
            Log::Error("Input script '" + path + "': unknown top-level field '" + it.key() + "' (ignored)");
    }
    const Json& events = (*root)["events"];
    for (std::size_t i = 0; i < events.size(); ++i) {
        // A bad event is left out, so positions in player.events can differ from those in the
        // file. If event 1 of three is bad, the two kept events still carry index 0 and 2 for
        // messages.
        auto e = EventReader(path, i, events[i]).Read();
        if (e) player.events.push_back(std::move(*e));
    }
    player.loaded = true;
    Log::Info("Input script '" + path + "': " + std::to_string(player.events.size()) + " of " +
              std::to_string(events.size()) + " events will play");
}

// ---------------------------------------------------------------- playing

Vector2 ToScreen(Vector2 p, bool viewport) { return viewport ? Input::ViewportToScreenPoint(p) : p; }

void PlayError(const Player& player, std::size_t index, const std::string& message) {
    Log::Error("Input script '" + player.file + "': event " + std::to_string(index) + ": " + message);
}

void Press(const Player& player, const ScriptEvent& e) {
    // A copy: the handler may install another one while it runs.
    InputScript::ObjectPressHandler handler = PressHandler();
    if (!handler) {
        PlayError(player, e.index, "cannot press '" + e.path + "': no UI has installed a press handler");
        return;
    }
    // An exception derived from std::exception is logged and the script goes on; any other type
    // passes through to the caller.
    try {
        std::string why;
        if (!handler(e.path, why))
            PlayError(player, e.index,
                      "cannot press '" + e.path + "': " + (why.empty() ? "nothing to press there" : why));
    } catch (const std::exception& ex) {
        PlayError(player, e.index, "pressing '" + e.path + "' failed: " + ex.what());
    }
}

// Posts to InputQueue or changes the Player. The event must already be due and counted as played.
void Execute(Player& player, const ScriptEvent& e) {
    switch (e.kind) {
        case Kind::KEY:
            if (e.action == Action::DOWN) InputQueue::KeyDown(e.key);
            if (e.action == Action::UP) InputQueue::KeyUp(e.key);
            if (e.action == Action::TAP) InputQueue::KeyTap(e.key);
            break;
        case Kind::MOUSE: {
            Vector2 at = ToScreen(e.at, e.viewport);
            if (e.action == Action::MOVE) InputQueue::MouseMove(at);
            if (e.action == Action::DOWN) InputQueue::MouseDown(e.button, at);
            if (e.action == Action::UP) InputQueue::MouseUp(e.button, at);
            if (e.action == Action::CLICK) InputQueue::MouseClick(e.button, at);
            break;
        }
        case Kind::TOUCH: {
            Vector2 at = ToScreen(e.at, e.viewport);
            if (e.action == Action::BEGAN) InputQueue::TouchBegan(e.finger, at);
            if (e.action == Action::MOVED) InputQueue::TouchMoved(e.finger, at);
            if (e.action == Action::ENDED) InputQueue::TouchEnded(e.finger, at);
            if (e.action == Action::TAP) InputQueue::TouchTap(e.finger, at);
            if (e.action == Action::SWIPE) {
                // One swipe per finger at a time; different fingers may swipe together. A finished
                // swipe is removed before the frame's events run, so the same finger can start
                // again in the frame of its release.
                for (const Swipe& s : player.swipes) {
                    if (s.finger == e.finger) {
                        PlayError(player, e.index,
                                  "finger " + std::to_string(e.finger) + " is still swiping (event " +
                                      std::to_string(s.index) + "); this swipe is left out");
                        return;
                    }
                }
                // The touch begins now with step 0. AdvanceSwipes has already run this frame, so
                // the first move comes in the next one.
                InputQueue::TouchBegan(e.finger, ToScreen(e.from, e.viewport));
                player.swipes.push_back({e.index, e.finger, e.viewport, e.from, e.to, e.frames, 0});
            }
            break;
        }
        case Kind::WAIT:
            // Deadlines count from the moment the wait plays, so a wait of 0 frames holds nothing
            // back. With waits capped at 1,000,000,000, the sum fits a 32-bit int up to frame
            // 1,147,483,647.
            if (e.waitFrames) player.waitUntilFrame = Time::frameCount() + *e.waitFrames;
            if (e.waitSeconds) player.waitUntilTime = Time::unscaledTimeAsDouble() + *e.waitSeconds;
            break;
        case Kind::PRESS:
            Press(player, e);
            break;
        case Kind::QUIT:
            if (e.quit) {
                Log::Info("Input script '" + player.file + "': event " + std::to_string(e.index) + ": quit");
                Application::Quit();
            }
            break;
    }
}

// Swipes started in earlier frames take one step each frame: a move, or the final release.
void AdvanceSwipes(Player& player) {
    for (Swipe& s : player.swipes) {
        // With 4 frames from x 100 to x 200, successive calls move to 125, 150, 175 and 200, and
        // the fifth call ends the touch at 200.
        if (s.step < s.frames) {
            ++s.step;
            float t = static_cast<float>(s.step) / static_cast<float>(s.frames);
            // Both ends are converted again at each step, so a viewport swipe follows a viewport
            // that changes on the way.
            Vector2 from = ToScreen(s.from, s.viewport), to = ToScreen(s.to, s.viewport);
            // The last move uses the end point itself, so rounding in Lerp cannot leave the finger
            // slightly off it.
            InputQueue::TouchMoved(s.finger, s.step == s.frames ? to : Vector2::Lerp(from, to, t));
        } else {
            InputQueue::TouchEnded(s.finger, ToScreen(s.to, s.viewport));
            // One past frames marks the swipe as released. Removal waits until after the loop,
            // because erasing inside it would invalidate the iteration.
            s.step = s.frames + 1;
        }
    }
    std::erase_if(player.swipes, [](const Swipe& s) { return s.step > s.frames; });
}

// The wait and the event's own timing must both have passed. These are lower bounds: an event for
// frame 5 whose turn comes in frame 20 plays in frame 20 and is not skipped.
bool Due(const Player& player, const ScriptEvent& e) {
    const int frame = Time::frameCount();
    const double now = Time::unscaledTimeAsDouble() + TIME_TOLERANCE;
    if (player.waitUntilFrame && frame < *player.waitUntilFrame) return false;
    if (player.waitUntilTime && now < *player.waitUntilTime) return false;
    if (e.frame && frame < *e.frame) return false;
    if (e.time && now < *e.time) return false;
    return true;
}

}  // namespace

namespace detail {

void StartInputScript(const std::string& path) {
    ThePlayer() = Player{};
    Load(ThePlayer(), path);
}

void PlayInputScript() {
    Player& player = ThePlayer();
    if (!player.loaded) return;
    // Must come before the events: a swipe started below would otherwise begin and make its first
    // move in the same frame.
    AdvanceSwipes(player);
    while (player.next < player.events.size()) {
        // A reference into the vector, so nothing reached from Execute, a press handler included,
        // may change player.events while the event plays.
        const ScriptEvent& e = player.events[player.next];
        // Stops instead of looking further, which keeps file order. All events due now play in
        // this one call.
        if (!Due(player, e)) break;
        // The old deadlines must go before Execute runs, since a wait event sets new ones there
        // and clearing them afterwards would cancel it.
        player.waitUntilFrame.reset();
        player.waitUntilTime.reset();
        // Advanced before Execute, so an event whose press handler throws out of here is not
        // played a second time.
        ++player.next;
        Execute(player, e);
    }
}

// InputSystem passes false when it starts, keeping a handler that is already installed, and true
// when it is destroyed.
void ResetInputScript(bool removeHandler) {
    ThePlayer() = Player{};
    if (removeHandler) PressHandler() = nullptr;
}

}  // namespace detail

void InputScript::SetObjectPressHandler(ObjectPressHandler handler) { PressHandler() = std::move(handler); }

// Stays true after the last event has played; use isFinished to learn whether playing is over.
bool InputScript::isLoaded() { return ThePlayer().loaded; }

bool InputScript::isFinished() {
    const Player& p = ThePlayer();
    if (p.next < p.events.size() || !p.swipes.empty()) return false;
    const double now = Time::unscaledTimeAsDouble() + TIME_TOLERANCE;
    // A wait at the end of the script has no later event to clear it, so its deadline is checked
    // here. Without this, a closing wait of 60 frames would count as finished at once.
    if (p.waitUntilFrame && Time::frameCount() < *p.waitUntilFrame) return false;
    if (p.waitUntilTime && now < *p.waitUntilTime) return false;
    return true;
}

}  // namespace engine
