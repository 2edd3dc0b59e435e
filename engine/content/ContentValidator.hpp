#pragma once
// Loads every scene, template and asset of the content folder the way the game would and
// reports what is wrong: unknown types and fields, values of the wrong kind, references and
// content paths that find nothing, unreadable images, sounds and skeletons.

#include <string>
#include <vector>

namespace engine {

struct ContentReport {
    int scenes = 0;
    int templates = 0;
    int assets = 0;
    std::vector<std::string> problems;  // one line each, naming the file

    bool ok() const { return problems.empty(); }
};

// Checks the content folder the engine is using (Resources::contentRoot()).
ContentReport ValidateContent();

}  // namespace engine
