// Spark sprays, the charge-up effect and flame arcs. Every particle is one
// line per frame through the line batch; every random value comes from the
// main stream in a fixed order, which the replays depend on.
#include "game/effects/sparks.h"

#include <cmath>

#include "engine/audio/sound.h"
#include "engine/graphics/line_batch.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "engine/system/record_pool.h"
#include "engine/system/settings_values.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/effects/attached_effects.h"
#include "game/effects/effect_kit.h"
#include "game/play_scene.h"

using namespace spark_words;

// Three actor handlers share one life cycle kept in the actor's step: set-up takes a block from a
// fixed pool, run ages and draws its lines, and release gives the block back. Spawners fill the
// work words right after the spawn, and set-up and run read them on later turns. The block index
// lives in a work word, and an actor that gets no block is released without running. A flame arc
// also grows a chain of segments and can spawn child arcs, while the charge-up effect keeps
// restarting its streaks until it is told to stop.
SparkBlock gSparkBlocks[kSparkBlockCount];
FlameArcBlock gFlameArcBlocks[kFlameArcBlockCount];
// Frame of the last arc sound, shared by all arcs so that many arcs together do not stack the
// sound.
uint32_t gFlameArcSoundFrame = 0;

namespace {

// The spark spray, the charge-up effect and the flame arc: take a block,
// run until every spark or segment has died, then give the block back.
enum SparkStep {
  kSparkSetUp = 0,
  kSparkRun = 1,
  kSparkRelease = 2,
};

constexpr int kFlameArcSound = kSoundBashi2;

void SetColour(float c[4], float r, float g, float b, float alpha) {
  c[0] = r;
  c[1] = g;
  c[2] = b;
  c[3] = alpha;
}

void QueueLine(const float rgba[4], const Vec3& from, const Vec3& to) {
  // Without a line batch the line is dropped, but the effect still ages and draws its random
  // numbers as usual.
  if (gLineBatch != nullptr) gLineBatch->AddLine(rgba, &from, &to);
}

// x mod m, or 0 for a modulus below 1.
int ModOrZero(int x, int m) { return m >= 1 ? x % m : 0; }

// ---- Spark spray ----------------------------------------------------------

void StartSpray(Actor* a) {
  a->Word(kWordBlock) = AllocSparkBlock();
  // A negative index means the pool had no free block. The step stays at set-up, which tells the
  // handler not to go on to the run step.
  if (a->Word(kWordBlock) < 0) {
    a->state = kActorRelease;
    return;
  }
  SparkBlock& block = gSparkBlocks[a->Word(kWordBlock)];
  // The block holds 80 streaks; the count stays clamped for every later frame.
  if (a->Word(kWordSparkCount) > kSparksPerBlock) a->Word(kWordSparkCount) = kSparksPerBlock;
  const int life = a->Word(kWordLife);
  for (int i = 0; i < a->Word(kWordSparkCount); ++i) {
    SetColour(block.colour[i], 1.0f, 1.0f, 1.0f, 1.0f);
    block.position[i] = a->position;
    const int dx = NextRandom() % 200 - 100;
    const int dy = NextRandom() % 200 - 100;
    const int dz = NextRandom() % 200 - 100;
    block.direction[i] = Vec3Normalize({static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz)});
    const int speedDraw = NextRandom() % 100;
    // The factor runs from 0.5 to 2.48: a draw of 75 gives 1.5 + 0.5, twice the speed word.
    block.speed[i] = (static_cast<float>(speedDraw) / 50.0f + 0.5f) * a->Word(kWordSpeed);
    // A life below 2 leaves no spread to draw from; the draw is still made.
    const int lifeDraw = NextRandom();
    // Adds up to just under half the base life. With life 40 and a draw of 50, the spark gets 50 %
    // 20 + 40 = 50 frames.
    block.life[i] = ModOrZero(lifeDraw, life / 2) + life;
    block.alive[i] = 1;
  }
  a->step = kSparkRun;
}

void RunSpray(Actor* a) {
  SparkBlock& block = gSparkBlocks[a->Word(kWordBlock)];
  const Vec3 before = a->position;
  Vec3 drift = a->Vec(kWordDrift);
  a->position += drift;
  drift *= 0.95f;
  a->SetVec(kWordDrift, drift);
  // This is the drift before its damping. Adding it to each spark moves the whole spray along with
  // the actor.
  const Vec3 shift = a->position - before;
  const Vec3 minimum = a->Vec(kWordMinColor);
  const float damping = a->Word(kWordDamping);
  int live = 0;
  for (int i = 0; i < a->Word(kWordSparkCount); ++i) {
    if (block.alive[i] != 1) continue;
    // Ageing comes before drawing, so a spark whose life runs out this frame is no longer shown.
    block.life[i] -= 1;
    if (block.life[i] <= 0) {
      block.alive[i] = -1;
      continue;
    }
    float* c = block.colour[i];
    const float floors[3] = {minimum.x, minimum.y, minimum.z};
    for (int k = 0; k < 3; ++k) {
      // Each channel fades from white by 0.05 a frame down to its own floor, so a floor of 0.5 is
      // reached in about ten frames.
      c[k] -= 0.05f;
      if (c[k] < floors[k]) c[k] = floors[k];
    }
    // The tail is taken from the old position, two steps back, before the spark moves. The line
    // therefore spans three steps plus the shift: 1.5 units plus the shift at speed 0.5.
    const Vec3 tail = block.position[i] - block.direction[i] * block.speed[i] * 2.0f;
    block.position[i] += block.direction[i] * block.speed[i] + shift;
    // From effect level 4 on only the drawing is skipped. Movement and lifetimes stay the same at
    // every level.
    if (gEffectLevel < 4) QueueLine(c, block.position[i], tail);
    block.speed[i] *= damping;
    // A spark that has almost stopped still counts as live here, then expires at the next frame's
    // life check.
    if (block.speed[i] <= 0.01f) block.life[i] = 0;
    ++live;
  }
  if (live == 0) a->step = kSparkRelease;
}

void EndBlockEffect(Actor* a) {
  // Serves the spray and the charge-up effect, which share this pool. The index is valid because a
  // failed set-up never reaches the release step.
  gSparkBlocks[a->Word(kWordBlock)].inUse = 0;
  a->state = kActorRelease;
}

// ---- Charge-up effect -----------------------------------------------------

void StartChargeUp(Actor* a) {
  // Clears the stop word on the first turn, so a stop written before that turn is lost.
  a->Word(kWordChargeStop) = 0;
  a->Word(kWordBlock) = AllocSparkBlock();
  if (a->Word(kWordBlock) < 0) {
    a->state = kActorRelease;
    return;
  }
  SparkBlock& block = gSparkBlocks[a->Word(kWordBlock)];
  for (int i = 0; i < kSparksPerBlock; ++i) {
    block.alive[i] = 1;
    // A life of 0 on a live streak means it is waiting to start, so the first run begins placing
    // streaks straight away.
    block.life[i] = 0;
  }
  a->step = kSparkRun;
}

// A streak starts again on the arc in front of the fighter.
void RestartStreak(SparkBlock& block, int i, const Vec3& centre) {
  SetColour(block.colour[i], 1.0f, 1.0f, 0.0f, 1.0f);
  const int radiusDraw = NextRandom() % 100;
  // The radius runs from 6 to 35.7 units.
  const float radius = static_cast<float>(radiusDraw + 20) * 0.3f;
  const int angleDraw = NextRandom() % 120;
  // Angles run from 210 to 329 degrees, where the sine is negative, so streaks start on the
  // negative z side of the centre. A draw of 60 gives 270 degrees, straight along negative z.
  const float angle = static_cast<float>(angleDraw + 210) * kDegreesToRadians;
  const int heightDraw = NextRandom() % 30;
  // The height lies between 9 and 0.3 units below the centre.
  block.position[i] = {centre.x + cosf(angle) * radius, centre.y + static_cast<float>(heightDraw - 30) * 0.3f,
                       centre.z + sinf(angle) * radius};
  block.direction[i] = Vec3Normalize(centre - block.position[i]);
  block.speed[i] = 0.1f;
  const int lifeDraw = NextRandom() % 8;
  block.life[i] = lifeDraw + 16;
}

void RunChargeUp(Actor* a) {
  // The fighter ends the effect through its stop word; should the fighter be
  // gone without doing so, the effect stops by itself.
  if (gPlayerActor == nullptr || gPlayerActor->state == kActorFree) {
    a->Word(kWordChargeStop) = 1;
  } else {
    a->position = gPlayerActor->position;
  }
  const Vec3 centre = a->position;
  SparkBlock& block = gSparkBlocks[a->Word(kWordBlock)];
  int live = 0;
  int restarted = 0;
  for (int i = 0; i < kSparksPerBlock; ++i) {
    if (block.alive[i] != 1) continue;
    block.life[i] -= 1;
    if (block.life[i] > 0) {
      float* c = block.colour[i];
      // Red falls and blue rises to 0.5 while green stays at 1, so yellow turns pale green in
      // about 17 frames.
      c[0] -= 0.03f;
      if (c[0] < 0.5f) c[0] = 0.5f;
      c[2] += 0.03f;
      if (c[2] > 0.5f) c[2] = 0.5f;
      // Aimed afresh each frame because the centre follows the fighter; a fixed direction would
      // miss a moving one.
      block.direction[i] = Vec3Normalize(centre - block.position[i]);
      block.position[i] += block.direction[i] * block.speed[i] + gScrollDelta;
      QueueLine(c, block.position[i], block.position[i] - block.direction[i] * 1.5f);
      // Speed grows by 15 percent a frame, so a streak starting at 0.1 moves at about 0.4 after
      // ten frames.
      block.speed[i] *= 1.15f;
      ++live;
    } else if (a->Word(kWordChargeStop) == 0 && restarted < 8) {
      // At most eight streaks start per frame, so the 80 of a block take ten frames to appear and
      // do not pulse together. Once the stop word is set none restart, and those in flight run
      // out.
      RestartStreak(block, i, centre);
      ++restarted;
    }
  }
  // The stop word must be tested too: on the first frame streaks have only been restarted, so the
  // live count is still 0.
  if (live == 0 && a->Word(kWordChargeStop) == 1) a->step = kSparkRelease;
}

// ---- Flame arc --------------------------------------------------------------

// One angle of a bend: an odd first draw bends one way, an even one the other,
// by (second mod span) + least degrees.
float BendAngle(int span, int least) {
  const int sign = NextRandom();
  const int magnitude = NextRandom() % span;
  // With span 50 and least 20 the bend is 20 to 69 degrees either way. Draws of 3 and 75 give -25
  // - 20 = -45.
  return sign % 2 != 0 ? static_cast<float>(-magnitude - least) : static_cast<float>(magnitude + least);
}

// Roll, pitch and yaw drawn in that order, as a rotation.
Matrix BendRotation(int span, int least) {
  // Each draw has its own statement because C++ does not fix the order in which function arguments
  // are evaluated.
  const float roll = BendAngle(span, least);
  const float pitch = BendAngle(span, least);
  const float yaw = BendAngle(span, least);
  return MatrixRotationYawPitchRoll(yaw * kDegreesToRadians, pitch * kDegreesToRadians, roll * kDegreesToRadians);
}

Matrix RandomRotation() {
  const int roll = NextRandom() % 360;
  const int pitch = NextRandom() % 360;
  const int yaw = NextRandom() % 360;
  return MatrixRotationYawPitchRoll(static_cast<float>(yaw) * kDegreesToRadians,
                                    static_cast<float>(pitch) * kDegreesToRadians,
                                    static_cast<float>(roll) * kDegreesToRadians);
}

// size plus a random part below half the size.
float SegmentLength(float size) {
  const int half = static_cast<int>(size / 2.0f);
  // A size from 0 to just under 2 has no whole half to draw from, so it returns without using a
  // random number and avoids a modulo by zero. Size 7 gives lengths 7 to 9.
  if (half == 0) return size;
  const int extra = NextRandom() % half;
  return size + static_cast<float>(extra);
}

void StartArc(Actor* a) {
  a->Word(kWordArcBlock) = AllocFlameArcBlock();
  if (a->Word(kWordArcBlock) < 0) {
    a->state = kActorRelease;
    return;
  }
  FlameArcBlock& block = gFlameArcBlocks[a->Word(kWordArcBlock)];
  SetColour(block.colour[0], 1.0f, 1.0f, 1.0f, 1.0f);
  block.start[0] = a->Vec(kWordStart);
  block.end[0] = a->Vec(kWordEnd);
  block.life[0] = 16;
  block.alive[0] = 1;
  // Growth looks for the first slot that is not alive, so marks left by the block's previous user
  // must be cleared.
  for (int i = 1; i < kSegmentsPerArc; ++i) block.alive[i] = -1;
  if (a->Word(kWordChild) == 0) {
    // A root arc grows 6 to 8 segments beyond its first, a child only 4 or 5.
    a->Word(kWordToGrow) = NextRandom() % 3 + 6;
  } else {
    a->Word(kWordToGrow) = NextRandom() % 2 + 4;
  }
  a->step = kSparkRun;
}

// Grows one segment from the end of the chain; its index, or -1.
int GrowSegment(Actor* a, FlameArcBlock& block) {
  if (a->Word(kWordToGrow) <= 0) return -1;
  int i = 1;
  while (i < kSegmentsPerArc && block.alive[i] == 1) ++i;
  if (i >= kSegmentsPerArc) return -1;
  SetColour(block.colour[i], 1.0f, 1.0f, 1.0f, 1.0f);
  block.start[i] = a->Vec(kWordEnd);
  // The slot before this one must hold the previous link of the chain. It does because growth adds
  // one segment a frame and ends within eight frames, before any 16-frame segment expires and
  // frees a slot.
  const Vec3 along = Vec3Normalize(block.end[i - 1] - block.start[i - 1]);
  const float length = SegmentLength(a->Word(kWordSize));
  const Matrix bend = BendRotation(50, 20);
  block.end[i] = block.start[i] + Vec3TransformNormal(along * length, bend);
  // The end word holds the tip of the chain, where the next segment or a branch starts.
  a->SetVec(kWordEnd, block.end[i]);
  block.life[i] = 16;
  block.alive[i] = 1;
  a->Word(kWordToGrow) -= 1;
  return i;
}

// A root arc branches while it is still growing.
void MaybeBranch(Actor* a, const FlameArcBlock& block, int grown) {
  const int toGrow = a->Word(kWordToGrow);
  // The count has already been lowered by this frame's growth. A root that began with 6 can branch
  // at 5, 4 and 3, each with one chance in four; children never branch, which keeps the number of
  // arcs bounded.
  if (a->Word(kWordChild) != 0 || toGrow < 3 || toGrow > 8 || grown < 0) return;
  if (NextRandom() % 4 != 0) return;
  Actor* owner = a->Word(kWordOwner);
  Actor* child = SpawnActor(&FlameArcType, a->position.x, a->position.y, a->position.z, nullptr, owner);
  if (child == nullptr) return;
  child->Word(kWordOwner) = owner;
  // The owner may already be cleared, so the child needs the anchor to know where to draw.
  child->SetVec(kWordAnchor, a->Vec(kWordAnchor));
  const Vec3 start = a->Vec(kWordEnd);
  const Vec3 along = Vec3Normalize(block.end[grown] - block.start[grown]);
  const float length = SegmentLength(a->Word(kWordSize));
  const Matrix bend = BendRotation(60, 30);
  child->SetVec(kWordStart, start);
  child->SetVec(kWordEnd, start + Vec3TransformNormal(along * length, bend));
  child->Word(kWordSize) = a->Word(kWordSize);
  child->Word(kWordChild) = 1;
  RememberEffectOwner(child);
}

void RunArc(Actor* a) {
  FlameArcBlock& block = gFlameArcBlocks[a->Word(kWordArcBlock)];
  // An owner whose slot was freed or taken by another actor counts as gone;
  // the anchor then holds where it was last seen.
  if (a->Word(kWordOwner) != nullptr && !EffectOwnerPresent(a)) a->Word(kWordOwner) = nullptr;
  const Actor* owner = a->Word(kWordOwner);
  // Segments are stored as offsets from this point, so the whole arc moves with its owner.
  const Vec3 base = owner != nullptr ? owner->position : a->Vec(kWordAnchor);
  if (owner != nullptr) {
    a->SetVec(kWordAnchor, owner->position);
    // An owner without hit points still places the arc this frame; from the next one the arc stays
    // at the anchor.
    if (owner->hitPoints <= 0) a->Word(kWordOwner) = nullptr;
  }
  const int grown = GrowSegment(a, block);
  int live = 0;
  for (int i = 0; i < kSegmentsPerArc; ++i) {
    if (block.alive[i] != 1) continue;
    block.life[i] -= 1;
    if (block.life[i] <= 0) {
      block.alive[i] = -1;
      continue;
    }
    // Blue is left alone, so white turns to deep blue: after ten frames red is about 0.09 and
    // green 0.06.
    block.colour[i][0] *= 0.79f;
    block.colour[i][1] *= 0.75f;
    if (gEffectLevel < 4) QueueLine(block.colour[i], base + block.start[i], base + block.end[i]);
    ++live;
  }
  if (live == 0) a->step = kSparkRelease;
  MaybeBranch(a, block, grown);
}

}  // namespace

// ---- Pools ------------------------------------------------------------------

void ResetSparkBlocks() {
  // Frees blocks without telling the actors that hold them, so a running effect could then share
  // its block with a new one.
  for (SparkBlock& block : gSparkBlocks) {
    block.inUse = 0;
    for (int32_t& alive : block.alive) alive = -1;
  }
}

void ResetFlameArcBlocks() {
  for (FlameArcBlock& block : gFlameArcBlocks) {
    block.inUse = 0;
    for (int32_t& alive : block.alive) alive = -1;
  }
}

int AllocSparkBlock() { return TakeFirstFree(gSparkBlocks); }

int AllocFlameArcBlock() { return TakeFirstFree(gFlameArcBlocks); }

// ---- Spawners -----------------------------------------------------------------

Actor* SpawnSparkSpray(float x, float y, float z, float minR, float minG, float minB, float speed, int life, int count,
                       float driftX, float driftY, float driftZ, float damping, int boost) {
  Actor* a = SpawnActor(&SparkSprayType, x, y, z, nullptr, nullptr);
  if (a == nullptr) return nullptr;
  a->SetVec(kWordMinColor, {minR, minG, minB});
  // A boosted spray starts twice as fast but slows sooner: speed 1 with damping 0.9 becomes 2 with
  // 0.81.
  a->Word(kWordSpeed) = boost != 0 ? speed * 2.0f : speed;
  a->Word(kWordLife) = life;
  a->Word(kWordSparkCount) = count;
  a->SetVec(kWordDrift, {driftX, driftY, driftZ});
  a->Word(kWordDamping) = boost != 0 ? damping * 0.9f : damping;
  return a;
}

void SpawnFlameArc(Actor* owner, float size) {
  // Size 0 asks for a default from the owner's radius, 2 for a radius of 8. The owner is read at
  // once, so it must not be null.
  if (size == 0.0f) size = owner->sphereRadius / 4.0f;
  Actor* a = SpawnActor(&FlameArcType, owner->position.x, owner->position.y, owner->position.z, nullptr, owner);
  if (a == nullptr) return;
  a->Word(kWordOwner) = owner;
  RememberEffectOwner(a);
  a->SetVec(kWordAnchor, owner->position);
  const float r = owner->sphereRadius;
  const Matrix first = RandomRotation();
  // The first segment starts half a radius from the owner's centre in a random direction and runs
  // a third of a radius in another.
  const Vec3 start = Vec3TransformNormal({r / 2.0f, 0.0f, 0.0f}, first);
  a->SetVec(kWordStart, start);
  const Matrix second = RandomRotation();
  a->SetVec(kWordEnd, start + Vec3TransformNormal({r / 3.0f, 0.0f, 0.0f}, second));
  a->Word(kWordSize) = size;
  a->Word(kWordChild) = 0;
  // At least 59 frames must pass between arc sounds. The unsigned difference stays right when the
  // frame counter wraps.
  if (gFrameCounter - gFlameArcSoundFrame >= 59u) {
    PlaySoundEffect(kFlameArcSound);
    gFlameArcSoundFrame = gFrameCounter;
  }
}

// ---- Handlers -------------------------------------------------------------------

void UpdateSparkSpray() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kSparkSetUp:
      StartSpray(a);
      // After a failed set-up the block index is negative, so running would index outside the
      // pool. After a good one the spray runs and draws in the same turn.
      if (a->step != kSparkRun) return;
      [[fallthrough]];
    case kSparkRun:
      RunSpray(a);
      break;
    case kSparkRelease:
      EndBlockEffect(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void UpdateChargeUpEffect() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kSparkSetUp:
      StartChargeUp(a);
      if (a->step != kSparkRun) return;
      [[fallthrough]];
    case kSparkRun:
      RunChargeUp(a);
      break;
    case kSparkRelease:
      EndBlockEffect(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void UpdateFlameArc() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kSparkSetUp:
      StartArc(a);
      if (a->step != kSparkRun) return;
      [[fallthrough]];
    case kSparkRun:
      RunArc(a);
      break;
    case kSparkRelease:
      // Arcs have their own pool, so they cannot use EndBlockEffect, which would free a spark
      // block with the same index.
      gFlameArcBlocks[a->Word(kWordArcBlock)].inUse = 0;
      a->state = kActorRelease;
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}
