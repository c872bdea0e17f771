// Test-only stand-ins for a skilled player in runs of whole stages: the
// fighter's shield never runs out, bosses are brought down a while after
// their gauge opens, and the stretches of waves between the bosses can be
// skipped. Each reads only the game's own state, so a replay of a run gets
// them on the same frames as the run itself.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "engine/input/input.h"
#include "engine/system/settings_values.h"
#include "frontend/title.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/hud.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/stage_script.h"
#include "platform/maths.h"
#include "tests/game/actor_type_printer.h"
#include "tests/harness/harness.h"

namespace stage_run {

// Keeps the fighter's shield full.
inline void GiveUnlimitedShield() {
  if (gShieldGauge != nullptr && gShieldGauge->state == kActorLive) gShieldGauge->hitPoints = kShieldSegments;
}

// A boss whose gauge has been open `frames` frames loses its last hit points,
// when `brought` is null or says yes to its type. Returns the boss brought
// down, if any.
inline Actor* BringDownBosses(int frames, bool (*brought)(const ActorType*) = nullptr) {
  for (Actor& g : gActors) {
    if (g.state != kActorLive || g.type != &BossGaugeType || g.age < frames) continue;
    Actor* boss = g.Word(kWordOwner);
    if (boss == nullptr || boss->state != kActorLive || boss->hitPoints <= 0) continue;
    if (brought != nullptr && !brought(boss->type)) continue;
    boss->hitPoints = 0;
    return boss;
  }
  return nullptr;
}

// A boss's strength worn down through its fight: from the gauge's opening
// its hit points fall in a straight line to `floorPercent` of the gauge's
// full strength at gauge age `frames` (to 0, when the floor is 0, which
// brings it down), while the fighter's hits take theirs as well. So the
// fight passes every share of strength at which a boss changes its attacks,
// smokes and burns.
struct WearDown {
  const ActorType* type;
  int32_t frames;
  int32_t floorPercent;
};

inline void WearDownBosses(std::span<const WearDown> rows) {
  for (const Actor& g : gActors) {
    if (g.state != kActorLive || g.type != &BossGaugeType) continue;
    Actor* boss = g.Word(kWordOwner);
    if (boss == nullptr || boss->state != kActorLive || boss->hitPoints <= 0) continue;
    for (const WearDown& w : rows) {
      if (w.type != boss->type) continue;
      const int64_t full = g.Word(hud_words::kWordMaxHitPoints);
      const int64_t floor = full * w.floorPercent / 100;
      const int64_t left = std::max<int64_t>(w.frames - g.age, 0);
      const int64_t strength = floor + (full - floor) * left / w.frames;
      if (strength < boss->hitPoints) boss->hitPoints = static_cast<int32_t>(strength);
    }
  }
}

// The stretches of waves between the bosses are skipped by moving the stage
// clock on, with the schedule's cursor past the rows in between. Each stage
// jumps once its fighter has flown in and, in stage 3, again once each
// returning boss is gone.
struct Skip {
  int32_t stage;
  int32_t from;           // the jump is taken at this clock or later...
  const ActorType* gone;  // ... once no actor of this type is left
  int32_t to;
};
inline constexpr Skip kSkips[] = {
    {0, 300, nullptr, 8600},
    {1, 300, nullptr, 8600},
    {2, 300, nullptr, 3500},
    {2, 3700, &Stage1BossReturnType, 8900},
    {2, 9100, &SerpentHeadReturnType, 14000},
};

// Moves the stage clock on to `to`, with the schedule's cursor past the rows
// in between.
inline void JumpStageClock(int32_t to) {
  gStageClock = to;
  while (gStageScript[gStageEventIndex].frame != -1 && gStageScript[gStageEventIndex].frame < to) {
    gStageEventIndex += 1;
  }
}

inline void SkipWaves() {
  if (gStageState != kStagePlaying) return;
  for (const Skip& s : kSkips) {
    if (s.stage != gStageIndex || gStageClock < s.from || gStageClock >= s.to) continue;
    if (s.gone != nullptr && FindActorByType(s.gone) != nullptr) continue;
    JumpStageClock(s.to);
    return;
  }
}

// The stage clock moved on to `to` as though the stretch in between had been
// flown with no wave held: the wave generators and the formation spawner,
// which go through their schedules by their own age, are as much older.
inline void FlyAheadTo(int32_t to) {
  const int32_t span = to - gStageClock;
  for (Actor& a : gActors) {
    if (a.state != kActorLive) continue;
    if (a.type->handler == UpdateWaveGenerator || a.type == &FormationSpawnerType) a.age += span;
  }
  JumpStageClock(to);
}

// The three stage bosses and their returns in stage 3.
inline bool IsStageBoss(const ActorType* t) {
  return t == &Stage1BossType || t == &Stage1BossReturnType || t == &SerpentHeadType || t == &SerpentHeadReturnType ||
         t == &LastBossType;
}

// Weaves left and right, climbs and dives, and now and then drops a bomb;
// the fighter fires by itself.
inline InputWord Weave(int f) {
  InputWord word = (f / 45 % 2 == 0) ? kInputLeft : kInputRight;
  if (f / 30 % 3 == 0) word |= kInputUp;
  if (f / 30 % 3 == 2) word |= kInputDown;
  if (f % 240 < 3) word |= gButtonMasks.masks[kButtonA];
  return word;
}

// The whole game started for a run of play: the default buttons, no replay,
// the title's menu closed at its first row, the first stage, and one drawn
// frame a second (the runs are about the logic, and the software renderer
// would take most of the time).
class StageRunTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    SetDefaultButtonMasks();
    gReplayPlayback = 0;
    gTitleMenuOpen = 0;
    gTitleMenuCursor = 0;
    gStartStage = 0;
    gFrameRate = 1;
  }
  void TearDown() override {
    harness::GameTest::TearDown();
    gTitleMenuOpen = 0;
    gStartStage = 0;
    gStageReached = 0;
  }
};

// The fighter's moves toward the point `d` from it, to `gap` units short of
// it along the rig's heading, with a dead band of 4 units each way. The
// fighter moves along the rows of its yaw's rotation: forward is against the
// third, to the right along the first.
inline InputWord Toward(const Vec3& d, float gap) {
  const Matrix m = MatrixRotationY(gPlayerActor->rotation.y * kDegreesToRadians);
  const float across = d.x * m.m[0][0] + d.z * m.m[0][2];
  const float along = -(d.x * m.m[2][0] + d.z * m.m[2][2]) - gap;
  InputWord word = 0;
  if (across > 4.0f) word |= kInputRight;
  if (across < -4.0f) word |= kInputLeft;
  if (along > 4.0f) word |= kInputUp;
  if (along < -4.0f) word |= kInputDown;
  return word;
}

// Weave, except that on every other stretch of 240 frames of a boss's fight
// (counted by its gauge) the fighter flies at the boss, to `gap` units short
// of it along the rig's heading: close enough for what a boss does near the
// fighter, and passing every distance on the way in and out.
inline InputWord WeaveOrCloseIn(int f, float gap) {
  const Actor* boss = nullptr;
  for (const Actor& g : gActors) {
    if (g.state != kActorLive || g.type != &BossGaugeType || g.age / 240 % 2 == 0) continue;
    const Actor* owner = g.Word(kWordOwner);
    if (owner != nullptr && owner->state == kActorLive && owner->hitPoints > 0) boss = owner;
    break;
  }
  if (boss == nullptr || gPlayerActor == nullptr || gPlayerActor->state != kActorLive) return Weave(f);
  return (Weave(f) & gButtonMasks.masks[kButtonA]) | Toward(boss->position - gPlayerActor->position, gap);
}

// The live enemy nearest the fighter that can still be hit, or null.
inline const Actor* NearestEnemy() {
  const Actor* nearest = nullptr;
  float best = 0.0f;
  for (const Actor& a : gActors) {
    if (a.state != kActorLive || a.type->category != kCategoryEnemy || a.hitPoints <= 0) continue;
    if ((a.flags & (kFlagHidden | kFlagOutsideActiveArea)) != 0) continue;
    const Vec3 d = a.position - gPlayerActor->position;
    const float reach = d.x * d.x + d.z * d.z;
    if (nearest == nullptr || reach < best) {
      nearest = &a;
      best = reach;
    }
  }
  return nearest;
}

// A second pilot, who meets the field at every range: on the first half of
// each stretch of 480 frames the fighter flies straight at the nearest enemy
// (boss or not), through the ranges at which enemies hold their fire and
// into contact; on the second half it flies away from it and stands off at
// the far side of the field. It holds A for a full charge on the frames
// `charging` says and turns the bombs' angle with B every other stretch, so
// that full salvos fall in both patterns; the fighter fires by itself between.
inline InputWord CloseInAndStandOffCharging(int f, bool charging) {
  InputWord buttons = 0;
  if (charging) buttons |= gButtonMasks.masks[kButtonA];
  if (f % 960 == 400) buttons |= gButtonMasks.masks[kButtonB];
  const bool flying = gPlayerActor != nullptr && gPlayerActor->state == kActorLive;
  const Actor* enemy = flying ? NearestEnemy() : nullptr;
  if (enemy == nullptr) return buttons | (Weave(f) & ~gButtonMasks.masks[kButtonA]);
  const Vec3 d = enemy->position - gPlayerActor->position;
  return buttons | Toward(f % 480 < 240 ? d : Vec3{-d.x, -d.y, -d.z}, 0.0f);
}

// The second pilot as it flies its kept runs: one full charge a stretch.
inline InputWord CloseInAndStandOff(int f) { return CloseInAndStandOffCharging(f, f % 480 >= 120 && f % 480 < 240); }

}  // namespace stage_run
