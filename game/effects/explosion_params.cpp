#include "game/actor.h"
#include "game/effects/explosions.h"

using namespace explosion_words;

void WriteExplosionParams(Actor* e, const ExplosionParams& p) {
  e->Word(kWordSize) = p.size;
  e->Word(kWordRise) = p.rise;
  e->Word(kWordSpin) = p.spin;
  e->Word(kWordFireCount) = p.fireCount;
  e->Word(kWordFragmentCount) = p.fragmentCount;
  e->Word(kWordParticleScale) = p.particleScale;
  e->Word(kWordPerFrame) = p.perFrame;
  e->Word(kWordSmokeFraction) = p.smokeFraction;
  e->Word(kWordFragmentScale) = p.fragmentScale;
  e->SetVec(kWordVelocity, p.velocity);
  e->Word(kWordFireTexture) = p.fireTexture;
  e->Word(kWordFlashVariant) = p.flashVariant;
}
