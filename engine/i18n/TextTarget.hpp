#pragma once
// Anything that shows text a Localize component can set (UI texts, world texts).

#include <string>

namespace engine {

class TextTarget {
public:
    virtual ~TextTarget() = default;
    virtual void SetLocalizedText(const std::string& text) = 0;
};

}  // namespace engine
