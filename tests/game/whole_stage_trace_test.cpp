// Each stage played whole, from its set-up to the end of its boss, held
// against a trace kept in tests/game/golden_runs/whole_stage*.txt: after
// every frame the stage clock, the score, the damage, the random draws, the
// live actors and a digest of every actor's state (its slot, its type's row
// in a fixed table, its step, hit points, age, flags, position, rotation,
// velocity, spin and scale, bit for bit). A boss that moves one bit
// differently shows on the first frame it does, and the failure names the
// stage and that frame.
//
// The real game runs headless with its logic alone (no pixel is judged).
// The fighter weaves and fires, and on alternate stretches of each boss's
// fight closes in on it (less near the last boss); its shield is kept full.
// Each boss's strength is worn down through its fight, so that it shows
// every attack, and most are brought down at the end of it; mid-boss 2 and
// the returning bosses of stage 3 keep a share and leave by themselves.
// KORVAN_WRITE_GOLDEN_RUNS=1 writes the traces anew instead of checking them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "engine/system/settings_values.h"
#include "frontend/title.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/bosses/last_boss.h"
#include "game/bosses/stage_boss.h"
#include "game/collision.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "tests/game/kept_trace.h"
#include "tests/game/stage_run_helpers.h"
#include "tests/harness/harness.h"

namespace {

using namespace stage_run;

// Every actor type of play in a fixed order: the digest names a type by its
// row here, never by its address.
const ActorType* const kTraceTypes[] = {&CameraRigType,
                                        &ShieldGaugeType,
                                        &BossGaugeType,
                                        &BossWarningType,
                                        &PlayerShip1Type,
                                        &PlayerShip2Type,
                                        &PlayerShip3Type,
                                        &PlayerShotType,
                                        &ChargeBombType,
                                        &ChargeGlowType,
                                        &Missile1Type,
                                        &Missile2Type,
                                        &Bullet2Type,
                                        &BulletType,
                                        &LaserBeamType,
                                        &LastBossLaserBeamType,
                                        &LaserBoltType,
                                        &ExhaustEmitterType,
                                        &TrailType,
                                        &ShadowType,
                                        &SmokeEmitterType,
                                        &RisingSmokeEmitterType,
                                        &SparkSprayType,
                                        &ChargeUpEffectType,
                                        &FlameArcType,
                                        &EndingBarrageType,
                                        &ExplosionType,
                                        &ExplosionFragmentType,
                                        &Debris1Type,
                                        &Debris2Type,
                                        &SmallEnemy1Type,
                                        &SmallEnemy2Type,
                                        &SmallEnemy3Type,
                                        &SmallEnemy4Type,
                                        &TankType,
                                        &SmallEnemy1WaveType,
                                        &SmallEnemy2WaveType,
                                        &SmallEnemy3WaveType,
                                        &SmallEnemy4WaveType,
                                        &TankWaveType,
                                        &SnakeWaveType,
                                        &Helicopter1WaveType,
                                        &Helicopter2WaveType,
                                        &BigHelicopterWaveType,
                                        &RockWaveType,
                                        &Helicopter1Type,
                                        &Helicopter2Type,
                                        &FormationFighterType,
                                        &FormationSpawnerType,
                                        &SnakeHeadType,
                                        &SnakeBodyType,
                                        &SnakeTailType,
                                        &TankTurretType,
                                        &RockType,
                                        &ShieldItemType,
                                        &MidBoss1Type,
                                        &MidBoss2Type,
                                        &BattleshipType,
                                        &BattleshipTurretType,
                                        &BattleshipLaserTurretType,
                                        &Stage1BossType,
                                        &Stage1BossReturnType,
                                        &SerpentHeadType,
                                        &SerpentHeadReturnType,
                                        &SerpentBodyType,
                                        &SerpentTailType,
                                        &LastBossType,
                                        &LastBossTurretType,
                                        &BigHelicopterType,
                                        &BigHelicopterRotorType};
constexpr uint32_t kTraceTypeCount = sizeof kTraceTypes / sizeof kTraceTypes[0];

uint32_t TypeRow(const ActorType* type) {
  for (uint32_t i = 0; i < kTraceTypeCount; ++i) {
    if (kTraceTypes[i] == type) return i;
  }
  return kTraceTypeCount;
}

// FNV-1a over the bytes of whole numbers and the bits of floats.
struct Digest {
  uint32_t value = 2166136261u;
  void Add(uint32_t word) {
    for (int i = 0; i < 4; ++i) {
      value ^= (word >> (8 * i)) & 0xFFu;
      value *= 16777619u;
    }
  }
  void Add(int32_t word) { Add(static_cast<uint32_t>(word)); }
  void Add(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    Add(bits);
  }
  void Add(const Vec3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
};

uint32_t DigestOfActors(int* live) {
  Digest d;
  *live = 0;
  for (int slot = 0; slot < kActorCount; ++slot) {
    const Actor& a = gActors[slot];
    if (a.state == kActorFree) continue;
    *live += a.state == kActorLive ? 1 : 0;
    d.Add(static_cast<int32_t>(slot));
    d.Add(TypeRow(a.type));
    d.Add(a.state);
    d.Add(a.step);
    d.Add(a.hitPoints);
    d.Add(a.age);
    d.Add(a.flashTimer);
    d.Add(a.flags);
    d.Add(a.position);
    d.Add(a.rotation);
    d.Add(a.velocity);
    d.Add(a.spin);
    d.Add(a.scale);
  }
  return d.value;
}

// The bosses, mid-bosses and set pieces each stage must bring to a fight (the
// big helicopter flies in stages 1 and 3).
const std::vector<const ActorType*>& Fighters(int stage) {
  static const std::vector<const ActorType*> kFighters[kStageCount] = {
      {&BigHelicopterType, &MidBoss1Type, &Stage1BossType},
      {&MidBoss2Type, &SerpentHeadType},
      {&BigHelicopterType, &BattleshipType, &Stage1BossReturnType, &SerpentHeadReturnType, &LastBossType},
  };
  return kFighters[stage];
}

// How each boss is worn down. The stage bosses, mid-boss 1 and the battleship
// fall at the end of their wearing; mid-boss 2 and the returns of stage 3
// keep a share and leave when their time is up. The stage-1 boss and the
// last boss fight longest and pass each share of strength more slowly, so
// that the stage-1 boss meets the share at which it adds laser bolts in an
// attack and the last boss draws its charges.
constexpr WearDown kWearDowns[] = {
    {&MidBoss1Type, 1200, 0},           {&MidBoss2Type, 1200, 20},         {&BattleshipType, 1200, 0},
    {&Stage1BossType, 2400, 0},         {&Stage1BossReturnType, 2400, 40}, {&SerpentHeadType, 1200, 0},
    {&SerpentHeadReturnType, 2400, 40}, {&LastBossType, 3000, 0},
};

// How near the fighter closes in on a boss, on the rig's heading. It stays
// further off the last boss: at 40 units, its fight drew no charge, and at
// 130 it charges twice, and after a charge holds more than 100 units from
// its point ahead, where its hold cruises back rather than easing in.
constexpr float kCloseInGap = 40.0f;
constexpr float kLastBossCloseInGap = 130.0f;

float CloseInGap() { return FindActorByType(&LastBossType) != nullptr ? kLastBossCloseInGap : kCloseInGap; }

std::string TracePath(int stage) { return kept_trace::PathOf("whole_stage" + std::to_string(stage + 1) + ".txt"); }

constexpr const char* kTraceFields = "frame clock score damage draws actors digest";

class WholeStageTraceTest : public StageRunTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    StageRunTest::SetUp();
    harness::LogicWithoutDrawing();
  }

  // Plays the stage from its set-up until its report starts; one line a frame.
  std::vector<std::string> RunStage(int stage) {
    // As the title's menu starts a game at the start-stage setting.
    gStartStage = stage;
    gStageIndex = stage;
    harness::EnterScene(kScenePlay, kSceneTitle);
    std::vector<std::string> lines;
    const int limit = gStageTimeLimits[stage] + 600;
    for (int f = 0; f < limit; ++f) {
      harness::HoldInput(WeaveOrCloseIn(f, CloseInGap()));
      harness::RunFrames(1);
      if (gCurrentScene != kScenePlay) break;
      if (gSceneStep == kPlayFrame) {
        GiveUnlimitedShield();
        WearDownBosses(kWearDowns);
        NoteFighters();
        NoteLastBoss();
      }
      int live = 0;
      const uint32_t digest = DigestOfActors(&live);
      char line[128];
      std::snprintf(line, sizeof line, "%d %d %d %d %d %d %08x", f, gStageClock, gTotalScore, gShieldDamage,
                    gRandomCallCount, live, digest);
      lines.emplace_back(line);
      if (gStageState == kStageReport) break;
    }
    harness::HoldInput(0);
    return lines;
  }

  // The bosses whose gauge has opened and the set pieces that have flown,
  // in the order first seen.
  void NoteFighters() {
    for (const Actor& a : gActors) {
      if (a.state != kActorLive) continue;
      const Actor* owner = a.type == &BossGaugeType ? a.Word(kWordOwner) : nullptr;
      const ActorType* t = owner != nullptr && owner->state == kActorLive ? owner->type : a.type;
      if (t == &BossGaugeType || (owner == nullptr && t != &BigHelicopterType)) continue;
      if (std::find(fought.begin(), fought.end(), t) == fought.end()) fought.push_back(t);
    }
  }

  // The frames on which the last boss charged, and those on which, after a
  // charge, it held more than 100 units from its point ahead of the rig.
  void NoteLastBoss() {
    const Actor* boss = FindActorByType(&LastBossType);
    if (boss == nullptr || boss->state != kActorLive) return;
    if (boss->step == last_boss_words::kCharge) lastBossCharges += 1;
    if (boss->step != last_boss_words::kHold || lastBossCharges == 0) return;
    const Vec3 ahead = BossPointAhead(100.0f);
    if (DistanceActorToPoint(boss, &ahead) > 100.0f) lastBossFarHolds += 1;
  }

  std::vector<const ActorType*> fought;
  int lastBossCharges = 0;
  int lastBossFarHolds = 0;
};

TEST_P(WholeStageTraceTest, TheStageToItsBossesEndRepeatsTheKeptTrace) {
  const int stage = GetParam();
  const std::vector<std::string> run = RunStage(stage);

  // The run reached what it is kept for: every boss of the stage fought, the
  // stage boss fell, and the report started.
  for (const ActorType* t : Fighters(stage)) {
    EXPECT_NE(std::find(fought.begin(), fought.end(), t), fought.end())
        << "stage " << stage + 1 << ": a fighter of row " << TypeRow(t) << " never fought";
  }
  EXPECT_EQ(gStageIndex, stage);
  EXPECT_EQ(gStageState, kStageReport) << "stage " << stage + 1;
  EXPECT_EQ(gStageBossDown, 1) << "stage " << stage + 1;
  // The last boss's fight shows its charge and the hold's cruise back after
  // one; a fight without them would let either change unseen.
  if (std::find(Fighters(stage).begin(), Fighters(stage).end(), &LastBossType) != Fighters(stage).end()) {
    EXPECT_GT(lastBossCharges, 0) << "stage " << stage + 1 << ": the last boss never charged";
    EXPECT_GT(lastBossFarHolds, 0) << "stage " << stage + 1 << ": the last boss never held beyond 100 units";
  }

  const std::string path = TracePath(stage);
  if (kept_trace::Writing()) {
    ASSERT_TRUE(kept_trace::Write(path, run)) << path;
    GTEST_SKIP() << "wrote " << path;
  }
  const std::vector<std::string> kept = kept_trace::Read(path);
  ASSERT_FALSE(kept.empty()) << path;
  EXPECT_TRUE(kept_trace::SameAsKept(stage, run, kept, kTraceFields));
}

// Named after the traces: Stage1 holds whole_stage1.txt.
INSTANTIATE_TEST_SUITE_P(Stages, WholeStageTraceTest, ::testing::Range(0, kStageCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Stage" + std::to_string(info.param + 1);
                         });

}  // namespace
