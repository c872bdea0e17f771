/*
 * Keeps enemies of one kind coming by running a generator actor against a fixed table.
 * UpdateWaveGenerator finds the table row by the actor's type, sets up the work words on the first
 * turn and then runs every turn. A run takes the maximum due at the actor's age, moves the
 * countdown, recounts the living enemies and lets SpawnWaves fill the gap, so the count must be
 * fresh before spawning. gWaveHold stops spawning and holds the schedule back.
 */
#include "game/enemies/wave_generators.h"

#include "engine/system/random.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/stage_script.h"

using namespace wave_words;

namespace {

// A generator sets up, then spawns its waves for the rest of the stage.
enum GeneratorStep {
  kGeneratorSetUp = 0,
  kGeneratorRun = 1,
};

constexpr int kSmallEnemy4Variant = 4;
constexpr int32_t kSmallEnemy4Wait = 300;

// The terminator comes first, so no row falls due and the maximum stays at the 0 given in set-up.
constexpr int32_t kEmpty[] = {-1};
constexpr int32_t kNoMaximum[] = {-1};
// Thresholds pair by index with the maximums. With kSmallEnemy1Stage1, age 3600 reaches row 3 and
// raises the maximum to 2. Both lists must have the same number of rows before -1.
constexpr int32_t kUsual[] = {0, 900, 1800, 3600, 5400, 7200, 9000, 12000, -1};
constexpr int32_t kShort[] = {0, 900, 1800, 3600, 5400, 7200, 9000, 10800, -1};
constexpr int32_t kRockRows[] = {0, 900, 1800, 4800, 5400, 7200, 9000, 12000, -1};
constexpr int32_t kNone[] = {0, 0, 0, 0, 0, 0, 0, 0, -1};

constexpr int32_t kSmallEnemy1Stage1[] = {1, 1, 1, 2, 2, 2, 3, 4, -1};
constexpr int32_t kSmallEnemy1Stage2[] = {10, 8, 6, 4, 2, 0, 0, 3, -1};
constexpr int32_t kSmallEnemy1Stage3[] = {8, 8, 8, 4, 0, 4, 4, 4, -1};
constexpr int32_t kSmallEnemy2Stage1[] = {0, 0, 2, 3, 4, 3, 3, 4, -1};
constexpr int32_t kSmallEnemy2Stage3[] = {4, 1, 2, 3, 8, 4, 4, 4, -1};
constexpr int32_t kSmallEnemy3Stage1[] = {0, 0, 0, 1, 2, 2, 2, 3, -1};
constexpr int32_t kSmallEnemy3Stage2[] = {0, 0, 1, 1, 0, 0, 0, 0, -1};
constexpr int32_t kSmallEnemy3Stage3[] = {0, 0, 0, 1, 2, 3, 3, 3, -1};
constexpr int32_t kSmallEnemy4Stage1[] = {0, 1, 1, 1, 2, 2, 2, 2, -1};
constexpr int32_t kSmallEnemy4Stage3[] = {0, 0, 1, 1, 2, 3, 3, 3, -1};
constexpr int32_t kTankStage2[] = {0, 0, 0, 2, 2, 0, 0, 0, -1};
constexpr int32_t kSnakeStage2[] = {0, 0, 0, 0, 2, 3, 4, 4, -1};
constexpr int32_t kSnakeStage3[] = {0, 0, 3, 4, 0, 0, 0, 0, -1};
constexpr int32_t kHelicopter1Stage2[] = {2, 0, 0, 2, 0, 0, 0, 0, -1};
constexpr int32_t kHelicopter2Stage2[] = {3, 5, 4, 3, 0, 0, 0, 0, -1};
constexpr int32_t kBigHelicopterStage1[] = {0, 1, 1, 0, 0, 0, 2, 0, -1};
constexpr int32_t kBigHelicopterStage3[] = {1, 2, 3, 3, 3, 3, 3, 3, -1};
constexpr int32_t kRockStage2[] = {1, 8, 12, 0, 0, 0, 0, 0, -1};

constexpr WaveSchedule kNever = {kEmpty, kNoMaximum};

const WaveGeneratorKind* KindOf(const ActorType* generator) {
  for (const WaveGeneratorKind& k : gWaveGenerators) {
    if (k.generator == generator) return &k;
  }
  return nullptr;
}

// kWordAlive is left out because RunGenerator recounts it before it is read. The maximum of 0
// blocks spawning until a row takes effect.
void SetUpGenerator(Actor* a, const WaveGeneratorKind& kind) {
  a->Word(kWordGeneratorVariant) = kind.variant;
  a->Word(kWordWait) = kind.wait;
  // A stage index from outside 0..2 follows the first stage, as the stage
  // schedules do.
  a->Word(kWordStage) = gStageIndex == 1 || gStageIndex == 2 ? gStageIndex : 0;
  a->Word(kWordMaximum) = 0;
  a->Word(kWordCountdown) = 0;
  a->Word(kWordWaiting) = 0;
  a->Word(kWordNextRow) = 0;
  a->step = kGeneratorRun;
}

// Each pass either arms a wait or spawns, and arming returns, so a call makes at most one enemy.
// With a wait of 30, an enemy spawned while there is still room arms the next wait in the same
// call, and the next enemy comes 30 turns later.
void SpawnWaves(Actor* a, const WaveGeneratorKind& kind) {
  for (;;) {
    if (a->Word(kWordAlive) >= a->Word(kWordMaximum) || gStageState != kStagePlaying || gWaveHold != 0) return;
    if (a->Word(kWordWaiting) == 0) {
      a->Word(kWordCountdown) = a->Word(kWordWait);
      a->Word(kWordWaiting) = 1;
      return;
    }
    if (a->Word(kWordCountdown) != 0) return;
    Vec3 p;
    PickWaveEntryPoint(&p);
    Actor* enemy = SpawnActor(kind.enemy, p.x, p.y, p.z, nullptr, nullptr);
    // The waiting flag stays set and the countdown stays 0, so a failed spawn is tried again on
    // the next turn.
    if (enemy == nullptr) return;
    // A draw of 0 gives yaw 135 and a draw of 89 gives 224, a spread around 180.
    const int turn = NextRandom() % 90;
    enemy->rotation.y = static_cast<float>(180 + (turn - 45));
    a->Word(kWordAlive) += 1;
    a->Word(kWordWaiting) = 0;
  }
}

void RunGenerator(Actor* a, const WaveGeneratorKind& kind) {
  // Rows fall due by age, so taking a frame off on each held turn offsets the ageing and keeps the
  // schedule from running on.
  if (gWaveHold != 0) a->age -= 1;
  const WaveSchedule& schedule = kind.stages[a->Word(kWordStage)];
  const int row = a->Word(kWordNextRow);
  // At most one row is taken per turn. The -1 test also keeps kWordNextRow on the terminator, so
  // neither list is read past its end.
  if (schedule.thresholds[row] != -1 && schedule.thresholds[row] <= a->age) {
    a->Word(kWordMaximum) = schedule.maximums[row];
    a->Word(kWordNextRow) = row + 1;
  }
  if (a->Word(kWordWaiting) != 0 && a->Word(kWordCountdown) > 0) a->Word(kWordCountdown) -= 1;
  // Counting afresh each turn lets a destroyed enemy free its place without having to report to
  // the generator.
  a->Word(kWordAlive) = CountActorsOfType(kind.enemy);
  SpawnWaves(a, kind);
  // Set after spawning, so it applies to the next wait armed. When the maximum goes from 0 to 1
  // the first enemy is armed with the old wait of 0, and its replacements wait 300.
  if (kind.variant == kSmallEnemy4Variant) a->Word(kWordWait) = a->Word(kWordMaximum) == 1 ? kSmallEnemy4Wait : 0;
}

}  // namespace

// clang-format off
const WaveGeneratorKind gWaveGenerators[kWaveGeneratorCount] = {
    {.generator = &SmallEnemy1WaveType, .variant = 1, .enemy = &SmallEnemy1Type, .wait = 0,
     .stages = {{kUsual, kSmallEnemy1Stage1}, {kUsual, kSmallEnemy1Stage2}, {kUsual, kSmallEnemy1Stage3}}},
    {.generator = &SmallEnemy2WaveType, .variant = 2, .enemy = &SmallEnemy2Type, .wait = 0,
     .stages = {{kUsual, kSmallEnemy2Stage1}, kNever, {kUsual, kSmallEnemy2Stage3}}},
    {.generator = &SmallEnemy3WaveType, .variant = 3, .enemy = &SmallEnemy3Type, .wait = 0,
     .stages = {{kShort, kSmallEnemy3Stage1}, {kUsual, kSmallEnemy3Stage2}, {kShort, kSmallEnemy3Stage3}}},
    {.generator = &SmallEnemy4WaveType, .variant = 4, .enemy = &SmallEnemy4Type, .wait = kSmallEnemy4Wait,
     .stages = {{kUsual, kSmallEnemy4Stage1}, {kUsual, kNone}, {kUsual, kSmallEnemy4Stage3}}},
    {.generator = &TankWaveType, .variant = 5, .enemy = &TankType, .wait = 0,
     .stages = {{kUsual, kNone}, {kUsual, kTankStage2}, {kUsual, kNone}}},
    {.generator = &SnakeWaveType, .variant = 10, .enemy = &SnakeHeadType, .wait = 30,
     .stages = {{kShort, kNone}, {kUsual, kSnakeStage2}, {kShort, kSnakeStage3}}},
    {.generator = &Helicopter1WaveType, .variant = 20, .enemy = &Helicopter1Type, .wait = 0,
     .stages = {{kUsual, kNone}, {kUsual, kHelicopter1Stage2}, {kUsual, kNone}}},
    {.generator = &Helicopter2WaveType, .variant = 21, .enemy = &Helicopter2Type, .wait = 0,
     .stages = {{kUsual, kNone}, {kUsual, kHelicopter2Stage2}, {kUsual, kNone}}},
    {.generator = &BigHelicopterWaveType, .variant = 30, .enemy = &BigHelicopterType, .wait = 0,
     .stages = {{kUsual, kBigHelicopterStage1}, kNever, {kUsual, kBigHelicopterStage3}}},
    {.generator = &RockWaveType, .variant = 40, .enemy = &RockType, .wait = 0,
     .stages = {kNever, {kRockRows, kRockStage2}, kNever}},
};
// clang-format on

void PickWaveEntryPoint(Vec3* out) {
  // Without a camera rig the point is taken from the origin with identity axes, which puts it at z
  // -500.
  const Matrix rig = gCameraRig != nullptr ? gCameraRig->world : Matrix::Identity();
  const Vec3 rigPosition = gCameraRig != nullptr ? gCameraRig->position : Vec3{};
  const Vec3 f = Vec3Normalize({rig.m[2][0], rig.m[2][1], rig.m[2][2]});
  const int reach = NextRandom() % 10;
  // The cross product with the up axis gives a level sideways direction; reach 0 to 9 makes 0 to
  // 135 units.
  const Vec3 s = Vec3Normalize(Vec3Cross({0.0f, 1.0f, 0.0f}, f)) * (15.0f * static_cast<float>(reach));
  const int side = NextRandom();
  Vec3 p = (side & 1) != 0 ? rigPosition + s : rigPosition - s;
  // Ahead of the rig is against its z axis, hence the subtraction.
  p -= f * 500.0f;
  *out = p;
}

void UpdateWaveGenerator() {
  Actor* a = gCurrentActor;
  const WaveGeneratorKind* kind = KindOf(a->type);
  // An actor whose type has no table row cannot be run and releases itself.
  if (kind == nullptr) {
    a->state = kActorRelease;
    return;
  }
  switch (a->step) {
    case kGeneratorSetUp:
      SetUpGenerator(a, *kind);
      [[fallthrough]];
    case kGeneratorRun:
      RunGenerator(a, *kind);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}
