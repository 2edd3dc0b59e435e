#pragma once
// The Vudaziz Erido night level.
//
// Least real for now: only the kills counted when the night began, which the win screen reads to
// show the night's kills; the night itself (its level class and its steps) comes with the mode.

class VudazizErido {
public:
    static int zombiesKilledBefore;

    static void ResetForTests() { zombiesKilledBefore = 0; }
};
