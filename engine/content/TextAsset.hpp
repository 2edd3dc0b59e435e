#pragma once
// A text file from the content folder (.txt, .json, .csv).

#include <string>

#include "engine/content/Asset.hpp"

namespace engine {

class TextAsset : public Asset {
public:
    explicit TextAsset(std::string content) : body(std::move(content)) {}
    const std::string& text() const { return body; }

private:
    std::string body;
};

}  // namespace engine
