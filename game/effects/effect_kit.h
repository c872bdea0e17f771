// Small pieces the effect families share: the particle-set slot bookkeeping.
#pragma once

#include <cstdint>

#include "engine/graphics/billboards.h"
#include "game/actor.h"

namespace effects {

// A particle set's owner word for an effect actor.
inline intptr_t OwnerWord(const Actor* a) { return reinterpret_cast<intptr_t>(a); }

inline bool OwnsSlot(const ParticleSet& set, int i, const Actor* a) {
  return set.billboards[i] != -1 && set.owners[i] == OwnerWord(a);
}

// Gives slot i the billboard h, its alpha and scale, and the owner.
inline void FillSlot(ParticleSet& set, int i, int h, const Actor* owner, float alpha, float scale) {
  set.billboards[i] = h;
  set.valuesA[i] = alpha;
  set.valuesB[i] = scale;
  set.owners[i] = OwnerWord(owner);
}

inline void EmptySlot(ParticleSet& set, int i) {
  set.billboards[i] = -1;
  set.owners[i] = 0;
}

// The end of a particle's frame: faded out or at the end of its animation it
// is freed and its slot emptied, else animated one step. True while shown.
inline bool FinishParticle(ParticleSet& set, int i, float alpha) {
  const int h = set.billboards[i];
  if (alpha == 0.0f || gBillboardList->GetBillboardState(h) == kAnimFinished) {
    gBillboardList->FreeBillboard(h);
    EmptySlot(set, i);
    return false;
  }
  gBillboardList->AnimateBillboard(h);
  return true;
}

}  // namespace effects
