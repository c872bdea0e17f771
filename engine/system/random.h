// The game's two random streams. The main stream drives every random decision
// of play; replays and the demo reproduce a run only because it gives exactly
// this sequence. The effect stream serves a few cosmetic effects.
#pragma once

#include <cstdint>

extern int32_t gRandomCallCount;  // counted draws since the last reseed

// Main stream: state = state * 214013 + 2531011, result (state >> 16) & 0x7FFF.
void ReseedRandom();        // state 1, count 0
int NextRandom();           // one counted draw, 0..32767
int DrawRandomUncounted();  // one draw from the same state, not counted

// Effect stream: seed = (seed * 109 + 1021) & 0x7FFF; the result is the seed.
void ReseedEffectRandom();  // seed 13
void SetEffectRandomSeed(uint32_t seed);
int StepEffectRandom();
int NextEffectRandom();
