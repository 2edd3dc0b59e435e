#pragma once
// Shows a term's text in the current language on a text of the same object, and again
// whenever the language changes. A term with no text in the language shows the term itself.

#include <string>

#include "engine/core/Behaviour.hpp"

namespace engine {

class Localize : public Behaviour {
    ENGINE_TYPE(Localize, Behaviour)

public:
    std::string term;

    void SetTerm(std::string newTerm);
    // Applies the current language now.
    void OnLocalize();

    static void Reflect(Reflector<Localize>& r);

protected:
    void OnEnable() override;
};

}  // namespace engine
