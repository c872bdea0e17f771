/*
 * Runs two generators with separate states, so effect draws never shift the main sequence; counted
 * and uncounted main draws advance the same state.
 */
#include "engine/system/random.h"

int32_t gRandomCallCount = 0;

namespace {
uint32_t gRandomState = 1;
uint32_t gEffectSeed = 13;
}  // namespace

void ReseedRandom() {
  gRandomCallCount = 0;
  gRandomState = 1;
}

int DrawRandomUncounted() {
  // Unsigned arithmetic wraps modulo 2^32; from state 1 this gives 2745024, so the first draw is
  // 41.
  gRandomState = gRandomState * 214013u + 2531011u;
  return static_cast<int>((gRandomState >> 16) & 0x7FFFu);
}

int NextRandom() {
  gRandomCallCount += 1;
  return DrawRandomUncounted();
}

void SetEffectRandomSeed(uint32_t seed) { gEffectSeed = seed; }

void ReseedEffectRandom() { SetEffectRandomSeed(13); }

int StepEffectRandom() {
  gEffectSeed = (gEffectSeed * 109u + 1021u) & 0x7FFFu;
  return static_cast<int>(gEffectSeed);
}

int NextEffectRandom() { return StepEffectRandom(); }
