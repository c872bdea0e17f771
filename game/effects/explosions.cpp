// Explosions, their burning fragments, debris and the ending barrage.
//
// An explosion fills one particle set over a few frames: slot 0 holds the
// ground ring, slot 1 the flash, slots 2 to 199 the fire and smoke of the
// explosion and of its fragments, which share the set. Per slot, valuesA is
// the colour ramp (tint), valuesB the alpha, valuesC the rotation in degrees,
// valuesD the scale and valuesE the speed; the owner word is the explosion or
// fragment that filled the slot, and every pass touches only its own slots.
#include "game/effects/explosions.h"

#include "engine/audio/sound.h"
#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "engine/system/settings_values.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/effects/effect_kit.h"
#include "game/effects/effect_textures.h"
#include "game/effects/sparks.h"
#include "game/stage_draw.h"

using namespace explosion_words;

// Number of ground explosions in the ending barrage's next volley. UpdateEndingBarrage sets it to
// 1 when the sweep starts, and FireVolley raises it by one per volley up to 10.
int32_t gBarrageCount = 0;

namespace {

constexpr float kGravity = 0.08166667f;

// The explosion: take a particle set and spawn the fragments, emit and
// animate until the set is empty, then give the set back.
enum ExplosionStep {
  kExplosionSetUp = 0,
  kExplosionRun = 1,
  kExplosionRelease = 2,
};

// A fragment waits out its launch delay, flies while it still drops fire or
// owns a burning particle, then goes.
enum FragmentStep {
  kFragmentSetUp = 0,
  kFragmentDelay = 1,
  kFragmentFly = 2,
  kFragmentRelease = 3,
};

// Debris tumbles for 90 frames, then goes.
enum DebrisStep {
  kDebrisSetUp = 0,
  kDebrisTumble = 1,
  kDebrisRelease = 2,
};

// The ending barrage waits 340 frames, then sweeps until the stage ends.
enum BarrageStep {
  kBarrageWait = 0,
  kBarrageSweep = 1,
};

// The two fixed slots lie below kFirstParticleSlot, where the searches for a free slot begin, so
// fire and smoke cannot take the place of the ring, which is spawned only in the last emission
// frame.
constexpr int kSlotRing = 0;
constexpr int kSlotFlash = 1;
constexpr int kFirstParticleSlot = 2;

// One cell of a strip: 2.5 by 2.5 units, column i of the 8 across the sheet.
constexpr AnimFrame Cell(int i, float top, float bottom, int32_t ticks) {
  // The offsets are minus half the size, which centres the cell on the billboard's position.
  // Column 3, for example, spans u from 0.375 to 0.5.
  return {.uLeft = 0.125f * static_cast<float>(i),
          .vTop = top,
          .uRight = 0.125f * static_cast<float>(i + 1),
          .vBottom = bottom,
          .width = 2.5f,
          .height = 2.5f,
          .offsetX = -1.25f,
          .offsetY = -1.25f,
          .duration = ticks};
}

// Fire: 8 frames shown 2, 4, 4, 4, 6, 8, 8 and 20 frames, not looping.
constexpr AnimFrame FireCell(int i, float top, float bottom) {
  // The strip runs for 56 turns, the last cell for 20 of them. Fire fades by 0.05 a turn from that
  // cell on, so an alpha of 1 runs out at about the time the strip does.
  constexpr int32_t kTicks[8] = {2, 4, 4, 4, 6, 8, 8, 20};
  return Cell(i, top, bottom, kTicks[i]);
}

const AnimFrame kFireAFrames[8] = {FireCell(0, 0.0f, 0.125f), FireCell(1, 0.0f, 0.125f), FireCell(2, 0.0f, 0.125f),
                                   FireCell(3, 0.0f, 0.125f), FireCell(4, 0.0f, 0.125f), FireCell(5, 0.0f, 0.125f),
                                   FireCell(6, 0.0f, 0.125f), FireCell(7, 0.0f, 0.125f)};
const AnimFrame kFireBFrames[8] = {FireCell(0, 0.875f, 1.0f), FireCell(1, 0.875f, 1.0f), FireCell(2, 0.875f, 1.0f),
                                   FireCell(3, 0.875f, 1.0f), FireCell(4, 0.875f, 1.0f), FireCell(5, 0.875f, 1.0f),
                                   FireCell(6, 0.875f, 1.0f), FireCell(7, 0.875f, 1.0f)};
const AnimFrame kSmokeFrames[6] = {Cell(0, 0.125f, 0.25f, 6), Cell(1, 0.125f, 0.25f, 6), Cell(2, 0.125f, 0.25f, 6),
                                   Cell(3, 0.125f, 0.25f, 6), Cell(4, 0.125f, 0.25f, 6), Cell(5, 0.125f, 0.25f, 6)};
const AnimFrame kRingFrames[1] = {{.uLeft = 0.75f,
                                   .vTop = 0.125f,
                                   .uRight = 1.0f,
                                   .vBottom = 0.375f,
                                   .width = 2.5f,
                                   .height = 2.5f,
                                   .offsetX = -1.25f,
                                   .offsetY = -1.25f}};
const AnimFrame kFlashFrames[1] = {
    {.uRight = 1.0f, .vBottom = 1.0f, .width = 4.0f, .height = 4.0f, .offsetX = -2.0f, .offsetY = -2.0f}};

}  // namespace

// Indexed by the kSprite constants, so the rows must stay in their order. The last value is the
// loop flag: 0 lets a fire strip finish, at which FinishParticle frees its particle, while
// particles with a looping strip have to fade out.
const EffectSprite gEffectSprites[kEffectSpriteCount] = {
    {kFireTexture, kFireAFrames, 8, 0}, {kSmokeTexture, kFireBFrames, 8, 0}, {kSmokeTexture, kSmokeFrames, 6, 1},
    {kSmokeTexture, kRingFrames, 1, 1}, {kLightTexture, kFlashFrames, 1, 1}, {kChargeFlashTexture, kFlashFrames, 1, 1},
};

namespace {

using effects::OwnerWord;
using effects::OwnsSlot;

int SpawnEffectBillboard(int sprite) {
  const EffectSprite& s = gEffectSprites[sprite];
  return gBillboardList->SpawnBillboard(s.texture, s.frames, s.frameCount, s.loop);
}

bool IsFire(int billboard) {
  // No kind is stored per particle; the address of the frame strip tells fire from smoke. A new
  // fire strip has to be added here as well, or UpdateParticles fades its particles as smoke.
  const AnimFrame* frames = gBillboardList->GetBillboardFrames(billboard);
  return frames == kFireAFrames || frames == kFireBFrames;
}

int FireSprite(const Actor* a) { return a->Word(kWordFireTexture) == 1 ? kSpriteFireA : kSpriteFireB; }

float AtMost(float v, float top) { return v > top ? top : v; }
// Yields an exact 0, the value FinishParticle waits for before it frees a faded particle.
float AtLeastZero(float v) { return v < 0.0f ? 0.0f : v; }

// After a slot's update (its alpha in valuesB): freed when faded out or
// finished, else animated one step.
bool FinishSlot(ParticleSet& set, int i) { return effects::FinishParticle(set, i, set.valuesB[i]); }

// Fills a slot's values and gives the slot to its owner.
void FillSlot(ParticleSet& set, int i, int h, const Actor* owner, float tint, float alpha, float rotation, float scale,
              float speed) {
  set.billboards[i] = h;
  set.valuesA[i] = tint;
  set.valuesB[i] = alpha;
  set.valuesC[i] = rotation;
  set.valuesD[i] = scale;
  set.valuesE[i] = speed;
  set.owners[i] = OwnerWord(owner);
}

// ---- Explosion ------------------------------------------------------------

void StartExplosion(Actor* a) {
  a->Word(kWordSet) = AllocParticleSet();
  if (a->Word(kWordSet) < 0) {
    a->state = kActorRelease;
    return;
  }
  const float size = a->Word(kWordSize);
  const int fireCount = a->Word(kWordFireCount);
  // The size must not be 0. The ratio flattens the cloud: rise 10 at size 20 gives 0.5, which
  // halves the vertical offsets in EmitParticles.
  a->Word(kWordRiseRatio) = a->Word(kWordRise) / size;
  // A flash-only explosion (no emission frames) has no steps to divide into.
  a->Word(kWordRadiusStep) = fireCount != 0 ? size / static_cast<float>(fireCount) : 0.0f;
  a->Word(kWordCurrentSpin) = a->Word(kWordSpin);
  // The decay has the sign of the spin, so it works toward zero either way. Spin 2 with 4 emission
  // frames gives 2 / 32 * 0.35, about 0.022 a turn, and the cloud stops turning after some 92
  // turns.
  a->Word(kWordSpinDecay) = fireCount != 0 ? a->Word(kWordSpin) / static_cast<float>(fireCount * 8) * 0.35f : 0.0f;
  a->Word(kWordEmission) = 0;
  for (int n = 0; n < a->Word(kWordFragmentCount); ++n) {
    Actor* f = SpawnActor(&ExplosionFragmentType, a->position.x, a->position.y, a->position.z, nullptr, nullptr);
    if (f == nullptr) break;
    const int draw = NextRandom() % 8;
    // The factor runs from 2.5 to 3.2 and stretches reach and emission time alike. Size 20, 4
    // frames, factor 2.5 and fragment scale 1.2 give a fragment of size 60 with 10 emission
    // frames.
    const float factor = static_cast<float>(draw) * 0.1f + 2.5f;
    f->Word(kWordSize) = size * factor * a->Word(kWordFragmentScale);
    f->Word(kWordFireCount) = static_cast<int32_t>(static_cast<float>(fireCount) * factor);
    // The fragment does not take a set of its own: it puts its fire into the explosion's set and
    // leaves giving it back to the explosion.
    f->Word(kWordSet) = a->Word(kWordSet);
    f->Word(kWordParticleScale) = a->Word(kWordParticleScale);
    f->SetVec(kWordVelocity, a->Vec(kWordVelocity));
    f->Word(kWordFireTexture) = a->Word(kWordFireTexture);
  }
  a->step = kExplosionRun;
}

void SpawnFlash(Actor* a, ParticleSet& set) {
  const int variant = a->Word(kWordFlashVariant);
  const float size = a->Word(kWordSize);
  const int h = SpawnEffectBillboard(variant == 1 ? kSpriteGreenFlash : kSpriteFlash);
  if (h >= 0) {
    BillboardList& list = *gBillboardList;
    float alpha = 0.8f;
    float scale = size * (variant == 2 ? 0.5f : 0.82f);
    if (variant == 1) {
      list.SetBillboardColor(h, 0.4f, 1.0f, 0.0f);
      alpha = 1.0f;
      scale = size * 1.0f;
    } else {
      list.SetBillboardColor(h, 1.0f, 1.0f, 0.6f);
    }
    // At these effect levels the flash keeps its slot with scale 0 and still fades, so the
    // explosion runs through the same steps but shows no flash.
    if (gEffectLevel >= 2) scale = 0.0f;
    list.SetBillboardBlend(h, 2);
    list.SetBillboardAlpha(h, alpha);
    list.SetBillboardPosition(h, a->position.x, a->position.y, a->position.z);
    FillSlot(set, kSlotFlash, h, a, 0.0f, alpha, 0.0f, scale, 0.0f);
  }
  // This stands outside the test above, so the camera is shaken even without a free billboard. The
  // new kick goes to the negative side if the shake is on the positive one, and to the positive
  // side otherwise.
  if (variant == 2) gCameraShake.x = gCameraShake.x > 0.0f ? -5.0f : 5.0f;
}

void SpawnRing(Actor* a, ParticleSet& set) {
  const int h = SpawnEffectBillboard(kSpriteGroundRing);
  if (h < 0) return;
  BillboardList& list = *gBillboardList;
  list.SetBillboardPosition(h, a->position.x, 2.0f, a->position.z);
  list.SetBillboardColor(h, 1.0f, 1.0f, 1.0f);
  list.SetBillboardAlpha(h, 0.5f);
  list.SetBillboardOrientation(h, kBillboardFaceDirection);
  list.SetBillboardDirection(h, 0.0f, 10.0f, 0.0f);
  // Starts at 0.1 and grows in UpdateRing by a sixteenth of the explosion's size per turn, 1.25 at
  // size 20. The start of 0 at the higher effect levels stays 0, as UpdateRing does not grow it
  // there.
  FillSlot(set, kSlotRing, h, a, 0.0f, 0.5f, 0.0f, gEffectLevel >= 2 ? 0.0f : 0.1f, 0.0f);
}

// Throws out up to perFrame new particles of emission frame k; the first
// failed billboard ends the emission of this frame.
void EmitParticles(Actor* a, ParticleSet& set, int k) {
  BillboardList& list = *gBillboardList;
  const int fireCount = a->Word(kWordFireCount);
  const float smokeFraction = a->Word(kWordSmokeFraction);
  // A larger fraction means more fire, not more smoke. With 4 emission frames, 0.9 gives frame 3,
  // so fire may appear in all of them, while 0.5 gives frame 2 and leaves frame 3 to smoke.
  const int lastFireFrame = static_cast<int>(static_cast<float>(fireCount) * smokeFraction);
  const float scaleFactor = a->Word(kWordParticleScale) * gExplosionScale;
  const Vec3 centre = a->position;
  int placed = 0;
  for (int i = kFirstParticleSlot; i < kParticlesPerSet; ++i) {
    if (set.billboards[i] != -1) continue;
    bool fire = false;
    if (k <= lastFireFrame) {
      // In these frames five of eight remainders make fire and three make smoke, while a fraction
      // of exactly 1 makes fire of them all. The value is drawn in either case, so the fraction
      // does not change how many draws this choice takes.
      const int kind = NextRandom() % 8;
      fire = kind >= 3 || smokeFraction == 1.0f;
    }
    const int h = SpawnEffectBillboard(fire ? FireSprite(a) : kSpriteSmoke);
    if (h < 0) return;
    float tint = 0.0f;
    float alpha = 1.0f;
    float rotation = 0.0f;
    float speed = 0.0f;
    if (fire) {
      const int turn = NextRandom() % 360;
      rotation = static_cast<float>(turn);
      const int pace = NextRandom() % 11;
      speed = static_cast<float>(pace) * 0.04f + 0.4f;
      list.SetBillboardColor(h, 1.0f, tint, tint);
      list.SetBillboardBlend(h, 2);
    } else {
      const int shade = NextRandom() % 5;
      tint = static_cast<float>(shade) * 0.1f + 0.2f;
      alpha = 0.8f;
      const int turn = NextRandom() % 360;
      rotation = static_cast<float>(turn);
      const int pace = NextRandom() % 11;
      speed = static_cast<float>(pace) * 0.03f + 0.3f;
      list.SetBillboardColor(h, tint, tint, tint);
    }
    const int pitch = NextRandom() % 360;
    const int yaw = NextRandom() % 360;
    const int jitter = NextRandom() % 101;
    // Later frames start further out, with up to 2.5 units of scatter: radius step 5, frame 2 and
    // a jitter of 50 give 10 + 1.25 = 11.25.
    const float radius = a->Word(kWordRadiusStep) * static_cast<float>(k) + static_cast<float>(jitter) / 100.0f * 2.5f;
    const Matrix turn = MatrixRotationYawPitchRoll(static_cast<float>(yaw) * kDegreesToRadians,
                                                   static_cast<float>(pitch) * kDegreesToRadians, 0.0f);
    const Vec4 thrown = Vec3Transform({0.0f, 0.0f, -radius}, turn);
    Vec3 offset = Vec3{thrown.x, thrown.y, thrown.z} * gExplosionScale;
    offset.y *= a->Word(kWordRiseRatio);
    // An explosion on the ground folds its lower half upward, so that its particles do not start
    // below the centre.
    if (centre.y <= 0.0f && offset.y < 0.0f) offset.y = -offset.y;
    const float scale = 0.2f;
    list.SetBillboardPosition(h, centre.x + offset.x, centre.y + offset.y, centre.z + offset.z);
    list.SetBillboardAlpha(h, alpha);
    list.SetBillboardScale(h, scaleFactor * scale);
    list.SetBillboardRotation(h, rotation);
    FillSlot(set, i, h, a, tint, alpha, rotation, scale, speed);
    placed += 1;
    // Tested after the particle is placed, so a perFrame of 0 still yields one. If the set fills
    // up first, the loop ends with fewer.
    if (placed >= a->Word(kWordPerFrame)) return;
  }
}

// The explosion's particles drift outward, turning with the cloud's spin.
void UpdateParticles(Actor* a, ParticleSet& set) {
  BillboardList& list = *gBillboardList;
  const Vec3 centre = a->position;
  const Matrix spin = MatrixRotationY(a->Word(kWordCurrentSpin) * kDegreesToRadians);
  const Vec3 velocity = a->Vec(kWordVelocity);
  const float scaleFactor = a->Word(kWordParticleScale) * gExplosionScale;
  const bool cyan = a->Word(kWordFireTexture) == 0;
  for (int i = kFirstParticleSlot; i < kParticlesPerSet; ++i) {
    if (!OwnsSlot(set, i, a)) continue;
    const int h = set.billboards[i];
    Vec3 at;
    list.GetBillboardPosition(h, &at.x, &at.y, &at.z);
    // The offset from the centre is turned by the current spin, and the outward push follows the
    // turned offset. The speed loses 2 percent a turn, so the cloud slows down as it spreads.
    const Vec3 p = Vec3TransformNormal(at - centre, spin);
    const Vec3 d = Vec3Normalize(p);
    set.valuesE[i] *= 0.98f;
    Vec3 next = centre + p + d * set.valuesE[i];
    if (centre.y <= 0.0f) next.y += set.valuesE[i] * 0.6f;
    list.SetBillboardPosition(h, next.x, next.y, next.z);
    if (IsFire(h)) {
      // The ramp goes from 0 to 1 in about 56 turns, the length of the fire strip, and takes red
      // or cyan to white. The colour set at emission lasts only until this pass in the same turn.
      set.valuesA[i] = AtMost(set.valuesA[i] + 0.018f, 1.0f);
      const float tint = set.valuesA[i];
      if (cyan) {
        list.SetBillboardColor(h, tint, 1.0f, 1.0f);
      } else {
        list.SetBillboardColor(h, 1.0f, tint, tint);
      }
      if (list.GetBillboardFrame(h) >= 7) set.valuesB[i] = AtLeastZero(set.valuesB[i] - 0.05f);
    } else {
      set.valuesB[i] = AtLeastZero(set.valuesB[i] - 0.01f);
    }
    // The cloud drifts with its centre: RunExplosion moves the centre by this same velocity after
    // the pass and damps it only then. Without this move the next turn's offsets, measured from
    // the shifted centre, would lag behind.
    list.MoveBillboard(h, velocity.x, velocity.y, velocity.z);
    list.SetBillboardAlpha(h, set.valuesB[i]);
    set.valuesD[i] += 0.25f;
    list.SetBillboardScale(h, scaleFactor * set.valuesD[i]);
    list.SetBillboardRotation(h, set.valuesC[i]);
    FinishSlot(set, i);
  }
}

void UpdateRing(Actor* a, ParticleSet& set) {
  if (!OwnsSlot(set, kSlotRing, a)) return;
  BillboardList& list = *gBillboardList;
  const int h = set.billboards[kSlotRing];
  set.valuesB[kSlotRing] = AtLeastZero(set.valuesB[kSlotRing] - 0.01f);
  set.valuesC[kSlotRing] += a->Word(kWordCurrentSpin);
  if (set.valuesC[kSlotRing] >= 360.0f) set.valuesC[kSlotRing] -= 360.0f;
  if (gEffectLevel < 2) set.valuesD[kSlotRing] += a->Word(kWordSize) / 16.0f;
  list.SetBillboardAlpha(h, set.valuesB[kSlotRing]);
  list.SetBillboardRotation(h, set.valuesC[kSlotRing]);
  list.SetBillboardScaleX(h, gExplosionScale * set.valuesD[kSlotRing]);
  list.SetBillboardScaleY(h, gExplosionScale * set.valuesD[kSlotRing]);
  FinishSlot(set, kSlotRing);
}

// The flash sits between the centre and the camera, shrinking as it fades.
void UpdateFlash(Actor* a, ParticleSet& set) {
  if (!OwnsSlot(set, kSlotFlash, a)) return;
  BillboardList& list = *gBillboardList;
  const int h = set.billboards[kSlotFlash];
  const Vec3 centre = a->position;
  // The distance toward the camera is 1.5 times the scale: at scale 16.4 the flash stands 24.6
  // units in front of the centre, and it sinks back toward it as the scale drops.
  const Vec3 at = centre + Vec3Normalize(gCameraEye - centre) * set.valuesD[kSlotFlash] * 1.5f;
  list.SetBillboardPosition(h, at.x, at.y, at.z);
  set.valuesB[kSlotFlash] = AtLeastZero(set.valuesB[kSlotFlash] - 0.025f);
  set.valuesD[kSlotFlash] = AtLeastZero(set.valuesD[kSlotFlash] - 0.05f);
  list.SetBillboardAlpha(h, set.valuesB[kSlotFlash]);
  list.SetBillboardScale(h, gExplosionScale * set.valuesD[kSlotFlash]);
  FinishSlot(set, kSlotFlash);
}

// Asks for a billboard of whatever owner, because the fragments burn in the explosion's set as
// well.
bool SetHoldsAnyBillboard(const ParticleSet& set) {
  for (int i = 0; i < kParticlesPerSet; ++i) {
    if (set.billboards[i] != -1) return true;
  }
  return false;
}

void RunExplosion(Actor* a) {
  ParticleSet& set = gParticleSets[a->Word(kWordSet)];
  const int k = a->Word(kWordEmission);
  const int fireCount = a->Word(kWordFireCount);
  const bool shakes = a->Word(kWordFlashVariant) == 2;
  // Here k counts the turns of the run. With 4 emission frames, turns 0 to 3 emit, turn 0 also
  // brings the flash, and turn 3 the ring if the centre is below height 5. With 0 frames the flash
  // is all that appears.
  if (k == 0) SpawnFlash(a, set);
  if (shakes && gCameraShake.x != 0.0f && (gFrameCounter & 1u) == 0) gCameraShake.x = -gCameraShake.x;
  if (k == fireCount - 1 && a->position.y < 5.0f) SpawnRing(a, set);
  if (k < fireCount) EmitParticles(a, set, k);
  UpdateParticles(a, set);
  UpdateRing(a, set);
  UpdateFlash(a, set);

  const float oldSpin = a->Word(kWordCurrentSpin);
  const float newSpin = oldSpin - a->Word(kWordSpinDecay);
  a->Word(kWordCurrentSpin) = newSpin;
  // A product of 0 or less means the spin has reached or crossed zero in this turn, for instance
  // from 0.01 to -0.012. It is pinned there, or the cloud would begin to turn the other way.
  if (newSpin * oldSpin <= 0.0f) {
    a->Word(kWordCurrentSpin) = 0.0f;
    a->Word(kWordSpinDecay) = 0.0f;
  }

  a->Word(kWordEmission) = k + 1;
  if (k + 1 >= fireCount && !SetHoldsAnyBillboard(set)) {
    a->Word(kWordEmission) = 0;
    a->step = kExplosionRelease;
    return;
  }
  Vec3 velocity = a->Vec(kWordVelocity);
  a->position += velocity;
  // Damped after the move, so the total drift approaches 20 times the starting velocity.
  velocity *= 0.95f;
  a->SetVec(kWordVelocity, velocity);
}

// ---- Fragment ---------------------------------------------------------------

// A random magnitude of 1 to 100 with a random sign.
float SignedDraw() {
  // Starting at 1 keeps the components made from this away from 0, so that a direction built from
  // them has a length to normalize.
  const int magnitude = NextRandom() % 100 + 1;
  const int sign = NextRandom();
  return static_cast<float>(sign % 2 != 0 ? -magnitude : magnitude);
}

void StartFragment(Actor* a) {
  const int fireCount = a->Word(kWordFireCount);
  a->Word(kWordRadiusStep) = fireCount != 0 ? a->Word(kWordSize) / static_cast<float>(fireCount) : 0.0f;
  Vec3 dir;
  dir.x = SignedDraw();
  dir.z = SignedDraw();
  // Above height 45 a fragment may fly downward as well. Lower down, y is drawn from 50 to 199,
  // which throws the fragment upward.
  if (a->position.y > 45.0f) {
    dir.y = SignedDraw();
  } else {
    const int up = NextRandom() % 150 + 50;
    dir.y = static_cast<float>(up);
  }
  a->SetVec(kWordDirection, Vec3Normalize(dir));
  a->Word(kWordFallSpeed) = 0.0f;
  a->Word(kWordEmission) = 0;
  const int delay = NextRandom() % 10;
  // The wait stays below a fifth of the emission frames and is rounded down: a draw of 9 with 10
  // frames gives 1.8, so 1 turn.
  a->Word(kWordLaunchDelay) =
      static_cast<int32_t>(static_cast<float>(delay) * 0.1f * static_cast<float>(fireCount) * 0.2f);
  a->step = kFragmentDelay;
}

// The fragment leaves a fire particle behind it in the first empty slot.
void DropFire(Actor* a, ParticleSet& set, int k) {
  int slot = kFirstParticleSlot;
  while (slot < kParticlesPerSet && set.billboards[slot] != -1) ++slot;
  if (slot >= kParticlesPerSet) return;
  const int h = SpawnEffectBillboard(FireSprite(a));
  if (h < 0) return;
  BillboardList& list = *gBillboardList;
  const int turn = NextRandom() % 360;
  const float rotation = static_cast<float>(turn);
  // Needs a fireCount other than 0, which FlyFragment tests before the call. The scale falls along
  // the flight: with 10 frames it is 3.5 at frame 0, 2.5 at frame 5 and 1.5 at frame 10.
  const float scale = (1.0f - static_cast<float>(k) / static_cast<float>(a->Word(kWordFireCount))) * 2.0f + 1.5f;
  list.SetBillboardColor(h, 1.0f, 0.0f, 0.0f);
  list.SetBillboardBlend(h, 2);
  const int jx = NextRandom() % 10;
  const int jy = NextRandom() % 10;
  const int jz = NextRandom() % 10;
  list.SetBillboardPosition(h, a->position.x + static_cast<float>(jx) * 0.3f * gFragmentScale,
                            a->position.y + static_cast<float>(jy) * 0.3f * gFragmentScale,
                            a->position.z + static_cast<float>(jz) * 0.3f * gFragmentScale);
  list.SetBillboardAlpha(h, 1.0f);
  list.SetBillboardRotation(h, rotation);
  list.SetBillboardScale(h, a->Word(kWordParticleScale) * gFragmentScale * scale);
  FillSlot(set, slot, h, a, 0.0f, 1.0f, rotation, scale, 0.0f);
}

// Updates the fragment's trail; true while it owns a billboard.
bool UpdateTrailFire(Actor* a, ParticleSet& set) {
  BillboardList& list = *gBillboardList;
  const Vec3 velocity = a->Vec(kWordVelocity);
  const float scaleFactor = a->Word(kWordParticleScale) * gFragmentScale;
  bool any = false;
  for (int i = kFirstParticleSlot; i < kParticlesPerSet; ++i) {
    if (!OwnsSlot(set, i, a)) continue;
    const int h = set.billboards[i];
    if (a->Word(kWordFireTexture) == 1) {
      set.valuesA[i] = AtMost(set.valuesA[i] + 0.018f, 1.0f);
      list.SetBillboardColor(h, 1.0f, set.valuesA[i], set.valuesA[i]);
    } else {
      list.SetBillboardColor(h, 1.0f, 0.1f, 0.7f);
    }
    if (list.GetBillboardFrame(h) >= 7) set.valuesB[i] = AtLeastZero(set.valuesB[i] - 0.05f);
    list.MoveBillboard(h, velocity.x, velocity.y, velocity.z);
    list.SetBillboardAlpha(h, set.valuesB[i]);
    set.valuesD[i] += 0.1f;
    list.SetBillboardScale(h, scaleFactor * set.valuesD[i]);
    // FinishSlot stands on the left so that it runs for each owned slot. Behind the || it would be
    // skipped once one particle is still shown, and the remaining ones would be neither animated
    // nor freed.
    any = FinishSlot(set, i) || any;
  }
  return any;
}

void FlyFragment(Actor* a) {
  ParticleSet& set = gParticleSets[a->Word(kWordSet)];
  const int k = a->Word(kWordEmission);
  const int fireCount = a->Word(kWordFireCount);
  // Without emission frames nothing is thrown (the size test fails).
  if (fireCount != 0 && a->Word(kWordSize) >= a->Word(kWordRadiusStep) * static_cast<float>(k)) {
    // Fire is dropped in about half of the turns, for as long as the path flown under its own
    // power, radius step times k, is within the fragment's size.
    if (NextRandom() % 2 == 0) DropFire(a, set, k);
  }
  const bool burning = UpdateTrailFire(a, set);
  a->Word(kWordEmission) = k + 1;
  if (k + 1 >= fireCount && !burning) {
    a->step = kFragmentRelease;
    return;
  }
  const Vec3 dir = a->Vec(kWordDirection);
  a->position += dir * a->Word(kWordRadiusStep);
  a->Word(kWordFallSpeed) -= kGravity;
  a->position.y += a->Word(kWordFallSpeed);
  if (a->position.y < 0.0f) {
    a->position.y = 0.0f;
    // The fragment bounces with a quarter of its speed: a fall of -0.8 becomes a rise of 0.2.
    a->Word(kWordFallSpeed) *= -0.25f;
  }
  Vec3 velocity = a->Vec(kWordVelocity);
  a->position += velocity;
  velocity *= 0.95f;
  a->SetVec(kWordVelocity, velocity);
}

// ---- Debris -------------------------------------------------------------------

void TumbleDebris(Actor* a) {
  const float speed = a->Word(kWordDebrisSpeed);
  const Vec3 dir = a->Vec(kWordDebrisDirection);
  a->position.x += dir.x * speed;
  a->position.y += dir.y * speed + a->Word(kWordDebrisFall);
  a->position.z += dir.z * speed;
  a->Word(kWordDebrisSpeed) = speed * 0.995f;
  a->Word(kWordDebrisFall) -= kGravity;
  a->rotation += a->Vec(kWordTumble);
  if (a->position.y <= 0.0f) {
    a->position.y = 0.0f;
    a->Word(kWordDebrisFall) = -a->Word(kWordDebrisFall) / 2.0f;
    a->Word(kWordDebrisDirection.Y()) = -dir.y;
  }
  if (a->age >= 90) a->step = kDebrisRelease;
}

// ---- Ending barrage -------------------------------------------------------------

void FireVolley(Actor* a, float rigZ) {
  for (int n = 0; n < gBarrageCount; ++n) {
    const int across = NextEffectRandom() % 440;
    const float x = static_cast<float>(across) + a->position.x - 220.0f;
    const float depth = rigZ + 100.0f - a->position.z;
    // The depth is at least 4 under a forward scroll; a backward one could
    // leave nothing to divide by, and then the draw falls on the near edge.
    const int drawn = NextEffectRandom();
    const int span = static_cast<int>(depth);
    const int along = span >= 1 ? drawn % span : 0;
    // The strip is as long as depth and centred on rigZ + 100. With the rig at 500 and the barrage
    // at 300, depth is 300, along runs from 0 to 299 and z from 450 to 749.
    const float z = static_cast<float>(along) - depth / 2.0f + rigZ + 100.0f;
    SpawnGroundExplosion(x, z);
  }
  if (gBarrageCount < 10) gBarrageCount += 1;
}

void SweepBarrage(Actor* a) {
  const float rigZ = CameraRigPosition().z;
  a->position += gScrollDelta;
  // After moving with the scroll, the barrage falls back 4 units a turn until it is 400 behind the
  // rig. FireVolley measures its depth from here, so the bombed strip lengthens to about 500
  // units.
  if (a->position.z > rigZ - 400.0f) a->position.z -= 4.0f;
  // Drawn before the frame test, so this choice takes one value from the effect stream on odd and
  // even frames alike. A volley comes in about one of six turns.
  const int chance = NextEffectRandom();
  if (chance % 3 == 0 && (gFrameCounter & 1u) != 0) FireVolley(a, rigZ);
}

}  // namespace

// ---- Spawners -------------------------------------------------------------------

void SpawnDebris(float x, float y, float z, float speed, float dirX, float dirY, float dirZ, float spinX, float spinY,
                 float spinZ) {
  const int kind = NextRandom();
  Actor* a = SpawnActor(kind % 2 != 0 ? &Debris1Type : &Debris2Type, x, y, z, nullptr, nullptr);
  if (a == nullptr) return;
  a->Word(kWordDebrisSpeed) = speed;
  a->SetVec(kWordDebrisDirection, {dirX, dirY, dirZ});
  a->SetVec(kWordTumble, {spinX, spinY, spinZ});
  const int sx = NextRandom() % 400;
  a->scale.x = static_cast<float>(sx) / 200.0f + 1.0f;
  const int sy = NextRandom() % 400;
  a->scale.y = static_cast<float>(sy) / 200.0f + 1.0f;
  const int sz = NextRandom() % 400;
  a->scale.z = static_cast<float>(sz) / 200.0f + 1.0f;
}

void SpawnGroundExplosion(float x, float z) {
  Actor* e = SpawnActor(&ExplosionType, x, 0.0f, z, nullptr, nullptr);
  if (e == nullptr) return;
  // Gives -2 to 1 degrees per turn. At 0 the cloud does not turn and its decay is 0 too.
  const int spin = NextRandom() % 4 - 2;
  const ExplosionParams p = {.size = 20.0f,
                             .rise = 10.0f,
                             .spin = static_cast<float>(spin),
                             .fireCount = 4,
                             .fragmentCount = 0,
                             .particleScale = 1.2f,
                             .perFrame = 5,
                             .smokeFraction = 0.9f,
                             .fragmentScale = 1.2f,
                             .velocity = {},
                             .fireTexture = 1,
                             .flashVariant = 2};
  WriteExplosionParams(e, p);
  const int heard = NextEffectRandom();
  // The age is that of the actor whose turn it is, so this must be called from an actor's handler.
  // The barrage waits 340 turns, so its sounds fall in the first 80 turns of the sweep, for about
  // two of three explosions.
  if (heard % 3 != 0 && gCurrentActor->age < 420) {
    const int which = NextEffectRandom();
    PlaySoundEffect(which % 3 != 0 ? kSoundBom05a : kSoundBom05b);
  }
  SpawnSparkSpray(x, 0.0f, z, 1.0f, 0.35f, 0.0f, 1.0f, 100, 15, 0.0f, 0.0f, 0.0f, 0.97f, 1);
  for (int n = 0; n < 10; ++n) {
    const int dx = NextRandom() % 200 - 100;
    const int dy = NextRandom() % 200 - 100;
    const int dz = NextRandom() % 200 - 100;
    const Vec3 dir = Vec3Normalize({static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz)});
    // The tumble is drawn in the order z, y, x; exchanging these lines would hand the same stream
    // values to other axes.
    const int tz = NextRandom() % 200 - 100;
    const int ty = NextRandom() % 200 - 100;
    const int tx = NextRandom() % 200 - 100;
    const int pace = NextRandom() % 100;
    const float speed = (static_cast<float>(pace) / 50.0f + 1.0f) * 2.0f;
    SpawnDebris(x, 0.0f, z, speed, dir.x, dir.y, dir.z, static_cast<float>(tx) / 4.0f, static_cast<float>(ty) / 4.0f,
                static_cast<float>(tz) / 4.0f);
  }
}

// ---- Handlers -------------------------------------------------------------------

void UpdateExplosion() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kExplosionSetUp:
      StartExplosion(a);
      if (a->step != kExplosionRun) return;
      [[fallthrough]];
    case kExplosionRun:
      RunExplosion(a);
      break;
    case kExplosionRelease:
      gParticleSets[a->Word(kWordSet)].inUse = 0;
      a->state = kActorRelease;
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void UpdateExplosionFragment() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kFragmentSetUp:
      StartFragment(a);
      [[fallthrough]];
    case kFragmentDelay:
      // A delay of 2 uses up the set-up turn and the next one, and the fragment flies in its third
      // turn.
      if (a->Word(kWordLaunchDelay) > 0) {
        a->Word(kWordLaunchDelay) -= 1;
        return;
      }
      a->step = kFragmentFly;
      [[fallthrough]];
    case kFragmentFly:
      FlyFragment(a);
      break;
    case kFragmentRelease:
      a->state = kActorRelease;
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void UpdateDebris() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kDebrisSetUp:
      // Hidden debris still tumbles and ages, so it holds its actor for as long as visible debris
      // does.
      if (gEffectLevel >= 3) a->flags |= kFlagHidden;
      a->Word(kWordDebrisFall) = 0.0f;
      a->step = kDebrisTumble;
      [[fallthrough]];
    case kDebrisTumble:
      TumbleDebris(a);
      break;
    case kDebrisRelease:
      a->state = kActorRelease;
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void UpdateEndingBarrage() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kBarrageWait:
      if (a->age < 340) return;
      // At rigZ + 100 the depth of the strip is 0; SweepBarrage moves the barrage back before it
      // fires the first volley.
      a->position = {0.0f, 0.0f, CameraRigPosition().z + 100.0f};
      gBarrageCount = 1;
      a->step = kBarrageSweep;
      [[fallthrough]];
    case kBarrageSweep:
      SweepBarrage(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}
