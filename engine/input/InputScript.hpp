#pragma once
// The scripted input player for headless runs and end-to-end tests. The script named by
// EngineOptions::inputScript (--input FILE) is read at Engine::Init and played from the first frame:
// its events go through InputQueue like real input, before the frame's input state is taken. The
// format is described in content/README.md (input scripts).
//
// Errors name the file and the event's index (counting from 0): an unreadable file plays nothing, a
// bad event is left out and the rest plays.

#include <functional>
#include <string>

namespace engine {

class InputScript {
public:
    // Carries out {"press": "Canvas/Panel/PlayButton"}: returns whether the selectable at that path
    // was pressed, and otherwise sets `why` (e.g. "its Button is not interactable"). The UI toolkit
    // installs it when the engine starts; Engine::Shutdown removes it. A press that fails, or that
    // finds no handler, is logged as an error naming the file, the event and the path, and the
    // script goes on.
    using ObjectPressHandler = std::function<bool(const std::string& path, std::string& why)>;
    static void SetObjectPressHandler(ObjectPressHandler handler);

    // A script was named and read (even if some of its events were left out).
    static bool isLoaded();
    // Every event has been played and every swipe has ended (also true with no script).
    static bool isFinished();
};

}  // namespace engine
