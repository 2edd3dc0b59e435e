#pragma once
// The tournament's resume board: the current round's name and the tournament's difficulty,
// filled each time it shows. Both come from the tournament store, which arrives with the
// tournament; until then the board holds only its texts.

#include "engine/core/Core.hpp"

namespace engine {
class Text;
}  // namespace engine

class ResumeBoard : public engine::Behaviour {
    ENGINE_TYPE(ResumeBoard, engine::Behaviour)

public:
    engine::Handle<engine::Text> round;
    engine::Handle<engine::Text> difficulty;

    static void Reflect(engine::Reflector<ResumeBoard>& r);
};
