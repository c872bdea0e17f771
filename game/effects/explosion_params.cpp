/*
 * Copies the parameters of an explosion into the work words of its actor, after the spawn and
 * before the actor's first turn, because the explosion's set-up derives its steps from these
 * words.
 */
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

void WriteBlastLook(Actor* explosion, const BlastLook& look, float spin, const Vec3& velocity) {
  ExplosionParams p;
  p.size = look.size;
  p.rise = look.rise;
  p.spin = spin;
  p.fireCount = look.fireCount;
  p.fragmentCount = look.fragmentCount;
  p.particleScale = look.particleScale;
  p.perFrame = look.perFrame;
  p.smokeFraction = look.smokeFraction;
  // A blast look does not choose these two: its fragments keep their plain scale, and its fire
  // uses the red strip, which FireSprite picks for the value 1 set below.
  p.fragmentScale = 1.0f;
  p.velocity = velocity;
  p.fireTexture = 1;
  p.flashVariant = look.flashVariant;
  WriteExplosionParams(explosion, p);
}
