#pragma once
// The intro scene: a comic-panel story played by an animator, skippable, that ends in the battle
// of whatever level Game.levelToLoad holds. No scene change loads this scene; content starts it.
// SkipIntroAtEnd sits on the sequence and is called by the event on its last frame.

#include "engine/core/Core.hpp"

class Intro : public engine::Behaviour {
    ENGINE_TYPE(Intro, engine::Behaviour)

public:
    engine::Handle<engine::GameObject> skip;        // the skip button
    engine::Handle<engine::GameObject> sequence;    // the animated sequence
    engine::Handle<engine::GameObject> mainCamera;  // switched on at the end

    // Hides the button and the sequence, switches the main camera on and loads "Game". A second
    // call while that load is pending is ignored by the loading routine.
    void Skip();

    static void Reflect(engine::Reflector<Intro>& r);

protected:
    void Start() override;
};

class SkipIntroAtEnd : public engine::Behaviour {
    ENGINE_TYPE(SkipIntroAtEnd, engine::Behaviour)

public:
    engine::Handle<Intro> intro;

    void Skip();

    static void Reflect(engine::Reflector<SkipIntroAtEnd>& r);
};
