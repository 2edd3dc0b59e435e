/*
 * Registers the board and exposes its two text handles to content by name.
 */
#include "game/battle/ResumeBoard.hpp"

#include "engine/ui/Text.hpp"

ENGINE_REGISTER(ResumeBoard);

void ResumeBoard::Reflect(engine::Reflector<ResumeBoard>& r) {
    r.field("round", &ResumeBoard::round);
    r.field("difficulty", &ResumeBoard::difficulty);
}
