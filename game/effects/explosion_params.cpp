#include "game/actor.h"
#include "game/effects/explosions.h"

void WriteExplosionParams(Actor* e, const ExplosionParams& p) {
  e->Float(60) = p.size;
  e->Float(61) = p.rise;
  e->Float(62) = p.spin;
  e->Int(64) = p.fireCount;
  e->Int(66) = p.fragmentCount;
  e->Float(78) = p.particleScale;
  e->Int(79) = p.perFrame;
  e->Float(80) = p.smokeFraction;
  e->Float(81) = p.fragmentScale;
  e->Float(82) = p.velocity.x;
  e->Float(83) = p.velocity.y;
  e->Float(84) = p.velocity.z;
  e->Int(90) = p.fireTexture;
  e->Int(91) = p.flashVariant;
}
