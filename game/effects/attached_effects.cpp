// Attached effects: the engine glow, the ribbon trail, the ground shadow and
// the smoke emitters. Glow, trail and smoke keep their particles in a particle
// set: billboard handles, alpha in valuesA, scale in valuesB and the effect
// itself as each particle's owner word, so that every pass touches only its
// own particles.
#include "game/effects/attached_effects.h"

#include "engine/graphics/billboards.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "engine/system/record_pool.h"
#include "engine/system/settings_values.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/effects/effect_kit.h"
#include "game/effects/effect_textures.h"
#include "game/effects/explosions.h"
#include "game/player.h"

using namespace attached_words;

// Pool shared by the running trails. A trail keeps the index of its record in kWordRecord from
// set-up to release, and inUse alone marks a record as taken; the points left in a free record are
// stale.
TrailRecord gTrailRecords[kTrailRecordCount];

namespace {

// The kind of owner each effect slot was attached to.
const ActorType* gEffectOwnerTypes[kActorCount];

const AnimFrame kRibbonFrames[] = {{.uRight = 1.0f, .vBottom = 1.0f}};

using effects::EmptySlot;
using effects::FillSlot;
using effects::FinishParticle;
using effects::OwnerWord;
using effects::OwnsSlot;

// Stops an attachment whose owner has been freed or replaced, as if its
// owner had asked; true while it may go on reading the owner.
bool KeepOwner(Actor* a) {
  // The stop request works as a latch: once it is set, this returns false before the owner is
  // looked at. An effect that has begun to fade therefore cannot start emitting again, even if the
  // owner's slot later holds a matching actor.
  if (a->Word(kWordStopRequest) != 0) return false;
  if (!EffectOwnerPresent(a)) a->Word(kWordStopRequest) = 1;
  return a->Word(kWordStopRequest) == 0;
}

// The first particle handle of the set that holds no billboard, or -1.
int FirstFreeHandle(const ParticleSet& set) {
  for (int i = 0; i < kParticlesPerSet; ++i) {
    if (set.billboards[i] == -1) return i;
  }
  return -1;
}

// Frees every billboard of the set that this effect owns; the number left.
void FreeOwnBillboards(ParticleSet& set, const Actor* a) {
  for (int i = 0; i < kParticlesPerSet; ++i) {
    if (!OwnsSlot(set, i, a)) continue;
    gBillboardList->FreeBillboard(set.billboards[i]);
    EmptySlot(set, i);
  }
}

// Takes a particle set into the word; false (and the actor released) when
// none is free.
bool TakeParticleSet(Actor* a, IntWord word) {
  // On failure the word holds a negative index and the step stays at set-up. Callers must return
  // at once, since the later steps use the word to index gParticleSets without a test.
  a->Word(word) = AllocParticleSet();
  if (a->Word(word) >= 0) return true;
  a->state = kActorRelease;
  return false;
}

void GiveBackParticleSet(Actor* a, IntWord word) {
  ParticleSet& set = gParticleSets[a->Word(word)];
  FreeOwnBillboards(set, a);
  set.inUse = 0;
  a->state = kActorRelease;
}

// Three values of the main stream that the replay sequence holds but the draw
// count does not.
Vec3 UncountedJitter(int modulus, float divisor, float scale, float bias) {
  // Three separate statements fix the order in which x, y and z take their values from the stream.
  // The remainder of a draw stays below the modulus, so modulus 100, divisor 10, scale 1 and bias
  // 5 turn a draw of 0 into -5 and a draw of 99 into 4.9.
  const int rx = DrawRandomUncounted();
  const int ry = DrawRandomUncounted();
  const int rz = DrawRandomUncounted();
  return {static_cast<float>(rx % modulus) / divisor * scale - bias,
          static_cast<float>(ry % modulus) / divisor * scale - bias,
          static_cast<float>(rz % modulus) / divisor * scale - bias};
}

// ---- Exhaust emitter ----------------------------------------------------

void EmitGlow(Actor* a, ParticleSet& set) {
  // The slot is looked for before the billboard is spawned, so that a full set does not leave a
  // billboard that no slot refers to. With either missing, the function returns before the jitter
  // is drawn and the random stream does not move.
  const int slot = FirstFreeHandle(set);
  if (slot < 0) return;
  const int h = gBillboardList->SpawnBillboard(kGlowTexture, gEffectSprites[kSpriteFlash].frames, 1, 1);
  if (h < 0) return;
  const Actor* owner = a->Word(kWordOwner);
  const float size = a->Word(kWordSize);
  const Vec3 at = Vec3TransformCoord(a->Vec(kWordOffset), owner->world);
  // With modulus 101 the jitter is symmetric: for size 4 a draw of 0 gives -0.5, 50 gives 0 and
  // 100 gives 0.5, an eighth of the size either way.
  const Vec3 jitter = UncountedJitter(101, 100.0f, 0.25f * size, 0.125f * size);
  const Vec3 dir = Vec3TransformNormal(a->Vec(kWordVelocity), owner->world);
  BillboardList& list = *gBillboardList;
  list.SetBillboardPosition(h, at.x + jitter.x, at.y + jitter.y, at.z + jitter.z);
  list.SetBillboardColor(h, 1.0f, 1.0f, 1.0f);
  list.SetBillboardAlpha(h, 1.0f);
  list.SetBillboardBlend(h, 2);
  list.SetBillboardScale(h, size);
  // The billboard's direction doubles as the particle's speed per turn: UpdateGlows reads it back
  // and moves the glow by it. It is fixed here in world space, so a glow flies straight on when
  // the owner turns later.
  list.SetBillboardDirection(h, dir.x, dir.y, dir.z);
  FillSlot(set, slot, h, a, 1.0f, size);
}

// Moves and fades the emitter's glow particles; the number still shown.
int UpdateGlows(Actor* a, ParticleSet& set) {
  BillboardList& list = *gBillboardList;
  const float fade = a->Word(kWordFade);
  int left = 0;
  for (int i = 0; i < kParticlesPerSet; ++i) {
    const int h = set.billboards[i];
    if (!OwnsSlot(set, i, a)) continue;
    Vec3 dir;
    list.GetBillboardDirection(h, &dir.x, &dir.y, &dir.z);
    list.MoveBillboard(h, dir.x, dir.y, dir.z);
    set.valuesA[i] -= fade;
    // The clamp matters because FinishParticle tests for exactly 0. With a fade of 0.3 the alpha
    // goes 0.7, 0.4, 0.1 and then 0, and the fourth update frees the glow.
    if (set.valuesA[i] < 0.0f) set.valuesA[i] = 0.0f;
    list.SetBillboardAlpha(h, set.valuesA[i]);
    if (FinishParticle(set, i, set.valuesA[i])) ++left;
  }
  return left;
}

void StartExhaust(Actor* a) {
  a->Word(kWordStopRequest) = 0;
  if (!TakeParticleSet(a, kWordSet)) return;
  a->step = kEmitterRun;
}

void RunExhaust(Actor* a) {
  ParticleSet& set = gParticleSets[a->Word(kWordSet)];
  if (KeepOwner(a)) {
    a->position = a->Word(kWordOwner)->position;
    EmitGlow(a, set);
  }
  const int left = UpdateGlows(a, set);
  // An empty set alone does not end the emitter, as a turn without a free billboard can also leave
  // none; the stop request must be set as well.
  if (a->Word(kWordStopRequest) != 0 && left == 0) a->step = kEmitterRelease;
}

// ---- Trail ----------------------------------------------------------------

void FreeTrailRecord(Actor* a) { gTrailRecords[a->Word(kWordRecord)].inUse = 0; }

void StartTrail(Actor* a) {
  a->Word(kWordStopRequest) = 0;
  a->Word(kWordRecord) = AllocTrailRecord();
  if (a->Word(kWordRecord) < 0) {
    a->state = kActorRelease;
    return;
  }
  TrailRecord& rec = gTrailRecords[a->Word(kWordRecord)];
  rec.p1 = a->Vec(kWordEdge1);
  rec.p2 = a->Vec(kWordEdge2);
  rec.current = 0;
  rec.length = a->Word(kWordLength);
  if (!TakeParticleSet(a, kWordTrailSet)) {
    // The record goes back at once rather than waiting for the next stage.
    FreeTrailRecord(a);
    return;
  }
  a->step = kTrailFollow;
}

// Rebuilds the ribbon from the edge histories, newest quad brightest.
void BuildRibbon(Actor* a) {
  ParticleSet& set = gParticleSets[a->Word(kWordTrailSet)];
  TrailRecord& rec = gTrailRecords[a->Word(kWordRecord)];
  // The ribbon is not moved but made anew in every follow turn: last turn's quads are freed first,
  // which also empties the slots that the new ones need.
  FreeOwnBillboards(set, a);
  if (rec.length > 0) {
    // Shifted from the oldest point down, since copying from the front would overwrite points
    // before they were moved and smear the newest point over the whole history.
    for (int i = rec.length - 1; i >= 1; --i) {
      rec.hist1[i] = rec.hist1[i - 1];
      rec.hist2[i] = rec.hist2[i - 1];
    }
    const Actor* owner = a->Word(kWordOwner);
    rec.hist1[0] = Vec3TransformCoord(rec.p1, owner->world);
    rec.hist2[0] = Vec3TransformCoord(rec.p2, owner->world);
    // Grows by one point a turn until the allowed length is reached; from then on the oldest point
    // drops out with each shift.
    if (rec.current < rec.length) {
      rec.current += 1;
    } else {
      rec.current = rec.length;
    }
  }
  // A quad needs two neighbouring points, so a length of 0 or 1 shows nothing, and n points make n
  // - 1 quads.
  if (rec.current < 2) return;
  BillboardList& list = *gBillboardList;
  for (int j = 0; j <= rec.current - 2; ++j) {
    const int slot = FirstFreeHandle(set);
    if (slot < 0) return;
    const int h = list.SpawnBillboard(nullptr, kRibbonFrames, 1, 1);
    if (h < 0) return;
    list.SetBillboardFlags(h, kBillboardWorldCorners);
    list.SetBillboardCorners(h, &rec.hist1[j], &rec.hist2[j], &rec.hist1[j + 1], &rec.hist2[j + 1]);
    list.SetBillboardColor(h, a->Word(kWordTrailColor.X()), a->Word(kWordTrailColor.Y()), a->Word(kWordTrailColor.Z()));
    list.SetBillboardBlend(h, 2);
    // The tail is dim but not invisible: with 5 points the four quads get alpha 1, 0.8, 0.6 and
    // 0.4.
    const float alpha = 1.0f - static_cast<float>(j) / static_cast<float>(rec.current);
    list.SetBillboardAlpha(h, alpha);
    list.AnimateBillboard(h);
    set.billboards[slot] = h;
    set.valuesA[slot] = alpha;
    set.owners[slot] = OwnerWord(a);
  }
}

// The histories stand still now and the quads stay where they were. Each loses the same alpha per
// turn, so the dim tail goes first and the head, starting at 1, lasts about 25 turns. With no
// quads at all the trail moves on to its release step at once.
void FadeRibbon(Actor* a) {
  ParticleSet& set = gParticleSets[a->Word(kWordTrailSet)];
  BillboardList& list = *gBillboardList;
  int left = 0;
  for (int i = 0; i < kParticlesPerSet; ++i) {
    const int h = set.billboards[i];
    if (!OwnsSlot(set, i, a)) continue;
    set.valuesA[i] -= 0.04f;
    if (set.valuesA[i] <= 0.0f) {
      list.FreeBillboard(h);
      EmptySlot(set, i);
    } else {
      list.SetBillboardAlpha(h, set.valuesA[i]);
      ++left;
    }
  }
  if (left == 0) a->step = kTrailRelease;
}

// ---- Smoke emitters -----------------------------------------------------

void StartSmoke(Actor* a) {
  a->Word(kWordStopRequest) = 0;
  if (!TakeParticleSet(a, kWordSet)) return;
  a->step = kEmitterRun;
}

// A puff at the owner's offset: the looping smoke strip, or for the rising
// variant the flat held frame facing up at height 2.
void EmitPuff(Actor* a, ParticleSet& set, bool rising) {
  const int slot = FirstFreeHandle(set);
  if (slot < 0) return;
  BillboardList& list = *gBillboardList;
  const EffectSprite& s = gEffectSprites[rising ? kSpriteGroundRing : kSpriteSmoke];
  const int h = list.SpawnBillboard(s.texture, s.frames, s.frameCount, s.loop);
  if (h < 0) return;
  const Vec3 at = Vec3TransformCoord(a->Vec(kWordOffset), a->Word(kWordOwner)->world);
  const Vec3 jitter = UncountedJitter(100, 10.0f, 1.0f, 5.0f);
  const float scale = rising ? 15.0f : 5.0f;
  // The rising puff ignores the owner's height and its y jitter, but the y value is still drawn,
  // so both variants take three values from the stream.
  list.SetBillboardPosition(h, at.x + jitter.x, rising ? 2.0f : at.y + jitter.y, at.z + jitter.z);
  list.SetBillboardColor(h, a->Word(kWordSmokeColor.X()), a->Word(kWordSmokeColor.Y()), a->Word(kWordSmokeColor.Z()));
  list.SetBillboardAlpha(h, 0.5f);
  list.SetBillboardScale(h, scale);
  if (rising) {
    list.SetBillboardOrientation(h, kBillboardFaceDirection);
    list.SetBillboardDirection(h, 0.0f, 10.0f, 0.0f);
  }
  FillSlot(set, slot, h, a, 0.5f, scale);
}

// Puffs rise, fade and grow; the number still shown.
int UpdatePuffs(Actor* a, ParticleSet& set) {
  BillboardList& list = *gBillboardList;
  int left = 0;
  for (int i = 0; i < kParticlesPerSet; ++i) {
    const int h = set.billboards[i];
    if (!OwnsSlot(set, i, a)) continue;
    list.MoveBillboard(h, 0.0f, 0.5f, 0.0f);
    // A puff starts at alpha 0.5 and lives for about 50 turns, in which it climbs some 25 units
    // and its scale grows by about 10: from 5 to 15, or from 15 to 25 for the rising variant.
    set.valuesA[i] -= 0.01f;
    if (set.valuesA[i] < 0.0f) set.valuesA[i] = 0.0f;
    set.valuesB[i] += 0.2f;
    list.SetBillboardAlpha(h, set.valuesA[i]);
    list.SetBillboardScale(h, set.valuesB[i]);
    if (FinishParticle(set, i, set.valuesA[i])) ++left;
  }
  return left;
}

void RunSmoke(Actor* a, bool rising) {
  ParticleSet& set = gParticleSets[a->Word(kWordSet)];
  if (KeepOwner(a)) {
    const Actor* owner = a->Word(kWordOwner);
    // Destroyed owners stop their smoke; parts that take their looks from
    // another actor (turrets, segments) keep smoking.
    const bool ownerGone = owner->state == kActorRelease || (owner->hitPoints <= 0 && owner->drawModeSource == nullptr);
    if (!rising && ownerGone) a->Word(kWordStopRequest) = 1;
    if (a->Word(kWordStopRequest) == 0) a->position = owner->position;
  }
  // One puff for every eight turns of age, so six or seven are out at once. The request is tested
  // again because the lines above may just have set it.
  if (a->Word(kWordStopRequest) == 0 && a->age % 8 == 0) EmitPuff(a, set, rising);
  const int left = UpdatePuffs(a, set);
  if (a->Word(kWordStopRequest) != 0 && left == 0) a->step = kEmitterRelease;
}

void RunSmokeEmitter(bool rising) {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kEmitterSetUp:
      StartSmoke(a);
      // A failed set-up leaves the step unchanged and the actor released, so the run stage must
      // not be entered without a set. A successful one goes on to run in the same turn.
      if (a->step != kEmitterRun) return;
      [[fallthrough]];
    case kEmitterRun:
      RunSmoke(a, rising);
      break;
    case kEmitterRelease:
      GiveBackParticleSet(a, kWordSet);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

Actor* SpawnSmoke(const ActorType* type, Actor* owner, float offX, float offY, float offZ, float r, float g, float b) {
  Actor* a = SpawnActor(type, 0.0f, 0.0f, 0.0f, nullptr, owner);
  if (a == nullptr) return nullptr;
  a->Word(kWordOwner) = owner;
  a->SetVec(kWordOffset, {offX, offY, offZ});
  a->SetVec(kWordSmokeColor, {r, g, b});
  RememberEffectOwner(a);
  return a;
}

// ---- Shadow -------------------------------------------------------------

// Drawn on every drawn frame when drawing skips frames; at the full rate only
// on even frames; never while the bomb's afterimage lingers.
bool ShadowHidden() {
  const bool afterimage = gBombCooldown > 0 && gAfterimage == 1;
  if (gFrameRate < gLogicRate) return afterimage;
  return (gFrameCounter & 1u) != 0 || afterimage;
}

void FollowOwner(Actor* a) {
  if (a->Word(kWordOwner) != nullptr && !EffectOwnerPresent(a)) a->Word(kWordOwner) = nullptr;
  const Actor* owner = a->Word(kWordOwner);
  if (owner == nullptr) {
    a->step = kShadowRelease;
    return;
  }
  // The shadow slides away from the owner as it climbs: at height 20 it lies 5 units up along x
  // and 5 down along z, at height 0 right beneath. Its own y stays as set-up left it.
  const float d = owner->position.y / 4.0f;
  a->position.x = owner->position.x + d;
  a->position.z = owner->position.z - d;
  a->rotation = owner->rotation;
  if (ShadowHidden()) {
    a->flags |= kFlagHidden;
  } else {
    a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  }
}

}  // namespace

// ---- Owner references ---------------------------------------------------

void RememberEffectOwner(Actor* effect) {
  // Filed under the effect's own slot, so the call replaces whatever an earlier effect in that
  // slot had noted. It must come after the owner word is set, or EffectOwnerPresent compares with
  // the wrong type.
  const Actor* owner = effect->Word(kWordOwner);
  gEffectOwnerTypes[ActorSlot(effect)] = owner != nullptr ? owner->type : nullptr;
}

bool EffectOwnerPresent(const Actor* effect) {
  const Actor* owner = effect->Word(kWordOwner);
  return owner != nullptr && owner->state != kActorFree && owner->type == gEffectOwnerTypes[ActorSlot(effect)];
}

namespace {
bool IsAttachmentOf(const Actor* owner, const Actor* attachment) {
  return attachment != nullptr && attachment->state == kActorLive && attachment->Word(kWordOwner) == owner;
}
}  // namespace

void StopAttachment(Actor* owner, Actor* attachment) {
  if (!IsAttachmentOf(owner, attachment)) return;
  const ActorType* t = attachment->type;
  if (t == &ExhaustEmitterType || t == &TrailType || t == &SmokeEmitterType || t == &RisingSmokeEmitterType) {
    attachment->Word(kWordStopRequest) = 1;
  }
}

void DetachShadow(Actor* owner, Actor* shadow) {
  if (IsAttachmentOf(owner, shadow) && shadow->type == &ShadowType) shadow->Word(kWordOwner) = nullptr;
}

// ---- Spawners and pools ---------------------------------------------------

Actor* SpawnExhaustEmitter(Actor* owner, float offX, float offY, float offZ, float size, float fadePerFrame, float velX,
                           float velY, float velZ) {
  Actor* a = SpawnActor(&ExhaustEmitterType, 0.0f, 0.0f, 0.0f, nullptr, owner);
  if (a == nullptr) return nullptr;
  a->Word(kWordOwner) = owner;
  a->SetVec(kWordOffset, {offX, offY, offZ});
  a->Word(kWordSize) = size;
  a->Word(kWordFade) = fadePerFrame;
  a->SetVec(kWordVelocity, {velX, velY, velZ});
  RememberEffectOwner(a);
  return a;
}

Actor* SpawnTrail(Actor* owner, float p1x, float p1y, float p1z, float p2x, float p2y, float p2z, int length, float r,
                  float g, float b) {
  if (gRigSpeed > 1.5f) return nullptr;
  Actor* a = SpawnActor(&TrailType, 0.0f, 0.0f, 0.0f, nullptr, owner);
  if (a == nullptr) return nullptr;
  a->Word(kWordOwner) = owner;
  a->SetVec(kWordEdge1, {p1x, p1y, p1z});
  a->SetVec(kWordEdge2, {p2x, p2y, p2z});
  // The histories hold 80 points.
  a->Word(kWordLength) = length < 0 ? 0 : (length > kTrailHistory ? kTrailHistory : length);
  // Trail words overlap those of the emitters: the colour fills words 68 to 70 and so covers
  // kWordSet, which is why a trail keeps its set index in kWordTrailSet.
  a->SetVec(kWordTrailColor, {r, g, b});
  RememberEffectOwner(a);
  return a;
}

Actor* SpawnSmokeEmitter(Actor* owner, float offX, float offY, float offZ, float r, float g, float b) {
  return SpawnSmoke(&SmokeEmitterType, owner, offX, offY, offZ, r, g, b);
}

Actor* SpawnRisingSmokeEmitter(Actor* owner, float offX, float offY, float offZ, float r, float g, float b) {
  return SpawnSmoke(&RisingSmokeEmitterType, owner, offX, offY, offZ, r, g, b);
}

void ResetTrailPool() {
  // Clears the marks and leaves the points, which StartTrail hides by setting current to 0. No
  // trail may be running at this time: it would keep an index that AllocTrailRecord could hand out
  // again.
  for (TrailRecord& rec : gTrailRecords) rec.inUse = 0;
}

int AllocTrailRecord() { return TakeFirstFree(gTrailRecords); }

// ---- Handlers -------------------------------------------------------------

void UpdateExhaustEmitter() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kEmitterSetUp:
      StartExhaust(a);
      if (a->step != kEmitterRun) return;
      [[fallthrough]];
    case kEmitterRun:
      RunExhaust(a);
      break;
    case kEmitterRelease:
      GiveBackParticleSet(a, kWordSet);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void UpdateTrail() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kTrailSetUp:
      StartTrail(a);
      if (a->step != kTrailFollow) return;
      break;
    case kTrailFollow:
      if (!KeepOwner(a)) {
        a->step = kTrailFade;
        return;
      }
      break;
    case kTrailFade:
      FadeRibbon(a);
      return;
    case kTrailRelease:
      FreeTrailRecord(a);
      GiveBackParticleSet(a, kWordTrailSet);
      return;
    default:
      ReportUnknownStep(a);
      return;
  }
  BuildRibbon(a);
}

void UpdateShadow() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kShadowSetUp:
      // Just above height 0 and squashed to a hundredth of its height, the model lies flat;
      // FollowOwner leaves both values alone.
      a->position.y = 0.1f;
      a->scale.y = 0.01f;
      if (gShadow == 0) ReleaseActorModel(a);
      // The type must be noted before the first FollowOwner, which would otherwise check the owner
      // against the type left by an earlier effect in this slot and end the shadow.
      RememberEffectOwner(a);
      a->step = kShadowFollow;
      [[fallthrough]];
    case kShadowFollow:
      FollowOwner(a);
      break;
    case kShadowRelease:
      a->state = kActorRelease;
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void UpdateSmokeEmitter() { RunSmokeEmitter(false); }

void UpdateRisingSmokeEmitter() { RunSmokeEmitter(true); }
