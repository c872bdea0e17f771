// Each stage played whole, from its set-up to the end of its boss, held
// against a trace kept in tests/game/golden_runs/whole_stage*: after every
// frame the stage clock, the score, the damage, the random draws, the live
// actors and a digest of every actor's state, bit for bit, with sums beside
// them that name the actor and the fields that broke (tests/game/
// stage_trace.h). A boss that moves one bit differently shows on the first
// frame it does.
//
// The real game runs headless with its logic alone (no pixel is judged).
// A pilot flies the fighter. The first weaves and fires, and on alternate
// stretches of each boss's fight closes in on it (less near the last boss);
// each boss's strength is worn down through its fight, so that it shows
// every attack, and most are brought down at the end of it; mid-boss 2 and
// the returning bosses of stage 3 keep a share and leave by themselves. The
// second flies at the nearest enemy and away from it by turns and brings
// every boss down soon, and its stages are kept in stretches of the clock.
// The first pilot's stages 2 and 3 are kept in stretches too, which the
// sanitizer build holds instead of those stages whole.
// The second also flies a stretch of stage 1 in the top view, whose field
// is laid out apart, and one of stage 2 charging its salvos twice as often.
// The fighter's shield is kept full.
// KORVAN_WRITE_GOLDEN_RUNS=1 writes the traces anew instead of checking them.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input.h"
#include "engine/system/frame_state.h"
#include "engine/system/settings_values.h"
#include "frontend/title.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/bosses/last_boss.h"
#include "game/bosses/stage_boss.h"
#include "game/collision.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/stage_script.h"
#include "tests/game/kept_trace.h"
#include "tests/game/stage_run_helpers.h"
#include "tests/game/stage_trace.h"
#include "tests/harness/harness.h"

namespace {

using namespace stage_run;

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

// The weave, closing in on each boss on alternate stretches of its fight.
InputWord WeaveAndCloseIn(int frame) {
  return WeaveOrCloseIn(frame, FindActorByType(&LastBossType) != nullptr ? kLastBossCloseInGap : kCloseInGap);
}

// The second pilot's bosses each fall 1200 frames after their gauge opens,
// the returns of stage 3 and mid-boss 2 too: with the waves held for less of
// each stage, its wave generators reach the later rows of their schedules
// before the stage boss.
constexpr WearDown kQuickFalls[] = {
    {&MidBoss1Type, 1200, 0},          {&MidBoss2Type, 1200, 0},         {&BattleshipType, 1200, 0},
    {&Stage1BossType, 1200, 0},        {&Stage1BossReturnType, 1200, 0}, {&SerpentHeadType, 1200, 0},
    {&SerpentHeadReturnType, 1200, 0}, {&LastBossType, 1200, 0},
};

// The stage clocks at which the second pilot's stretches of each stage
// begin: each is played from the stage's set-up, flies ahead to its start
// once the fighter has flown in and ends where the next begins, the last at
// the report, so that no one run is long (the busier stages 2 and 3 in
// shorter stretches). A generator flown ahead catches up its schedule one
// row a frame, so a row due at the stretch's start comes in the catch-up
// whatever its exact age: stage 3's sixth runs on past the row at 7200
// (small enemies of the first kind let in again), so that it meets it in
// flight, with the burst of its own catch-up shot down.
constexpr int32_t kStage1Stretches[] = {0, 2400, 4800, 7200, 8900};
constexpr int32_t kStage2Stretches[] = {0, 1200, 2400, 3600, 4800, 6000, 7200, 8400, 8900};
constexpr int32_t kStage3Stretches[] = {0, 1200, 2400, 3600, 4800, 6000, 7300, 8400, 9600, 10800, 12000, 13200, 14300};
// The top view's stretch of stage 1: the last clock ends it, not the stage.
constexpr int32_t kTopViewStretches[] = {0, 2400};
// The clock at which a stretch flies ahead: the fighter has flown in.
constexpr int32_t kFlyAheadClock = 300;

// How the fighter is flown, how the bosses are worn down, and the traces it
// is held to: whole_stage<stage><traces>.txt and .sums, or for a stage played
// in stretches, whole_stage<stage><traces>_<stretch>. The last boss's charge
// is held by the pilot that draws it.
struct Pilot {
  const char* traces;
  InputWord (*steer)(int frame);
  std::span<const WearDown> wearDowns;
  bool drawsLastBossCharge;
  std::span<const int32_t> stretches[kStageCount];  // none: the stage whole
  int32_t view = kView3D;
  // The last clock of a stage's stretches starts the stretch to its report;
  // when not, it only ends the one before.
  bool toTheReport = true;
  // A stage without stretches is flown whole; when not, it is not flown.
  bool wholeStages = true;
  // The same flight in stretches: under the sanitizers, a stage it flies in
  // stretches is held by them alone.
  const Pilot* inStretches = nullptr;
};
// The first pilot's stages 2 and 3 also in stretches of about the same
// work: in stage 2 the waves before mid-boss 2, then it and the serpent; in
// stage 3 the battleship and the returning stage-1 boss, the serpent's
// return, and the last waves and the last boss. Under the sanitizers these
// stages whole take longest of all the runs, so there their stretches hold
// them, and the optimised build holds them whole (.ci/run).
constexpr int32_t kFirstPilotStage2Stretches[] = {0, 4800};
constexpr int32_t kFirstPilotStage3Stretches[] = {0, 7300, 12000};
constexpr Pilot kWeaveAndCloseInInStretches = {
    .traces = "",
    .steer = WeaveAndCloseIn,
    .wearDowns = kWearDowns,
    .drawsLastBossCharge = true,
    .stretches = {{}, kFirstPilotStage2Stretches, kFirstPilotStage3Stretches},
    .wholeStages = false};
constexpr Pilot kWeaveAndCloseIn = {.traces = "",
                                    .steer = WeaveAndCloseIn,
                                    .wearDowns = kWearDowns,
                                    .drawsLastBossCharge = true,
                                    .stretches = {},
                                    .inStretches = &kWeaveAndCloseInInStretches};
// The second pilot flies at the nearest enemy and away from it by turns, so
// that enemies meet the fighter at every range, inside the ranges at which
// they hold their fire too, and charges full salvos in both patterns.
constexpr Pilot kCloseInAndStandOff = {
    "_hunter", CloseInAndStandOff, kQuickFalls, false, {kStage1Stretches, kStage2Stretches, kStage3Stretches}};
// The second pilot in the top view, whose field has its own corners and
// camera, so the fighter's bounds and what counts as well on screen differ.
constexpr Pilot kCloseInAndStandOffFromAbove = {
    "_hunter_top", CloseInAndStandOff, kQuickFalls, false, {kTopViewStretches, {}, {}}, kViewTop, false, false};

// The second pilot charging a full salvo twice a stretch, over the waves of
// stage 2 before mid-boss 2. A ground vehicle goes down past the floor only
// when a blast above it destroys it and throws it down, as a full salvo's
// bursting among the flying enemies does; here such a blast leaves a small
// enemy of the third kind, going down, as the only enemy nearer the fighter
// than a helicopter of the second kind as it tries to fire (clock 5320).
InputWord CloseInAndStandOffChargingTwice(int f) { return CloseInAndStandOffCharging(f, f % 240 < 120); }
constexpr int32_t kSalvoStretches[] = {4380, 5400};
constexpr Pilot kCloseInAndStandOffChargingTwice = {.traces = "_hunter_salvos",
                                                    .steer = CloseInAndStandOffChargingTwice,
                                                    .wearDowns = kQuickFalls,
                                                    .drawsLastBossCharge = false,
                                                    .stretches = {{}, kSalvoStretches, {}},
                                                    .toTheReport = false,
                                                    .wholeStages = false};

struct TraceCase {
  int stage;
  const Pilot* pilot;
  int stretch;  // of the pilot's stretches of the stage, if it has any
};
bool Whole(const TraceCase& c) { return c.pilot->stretches[c.stage].empty(); }
// The clock at which the case's run begins, and at which it ends (-1: at the
// report).
int32_t From(const TraceCase& c) { return Whole(c) ? 0 : c.pilot->stretches[c.stage][c.stretch]; }
int32_t Until(const TraceCase& c) {
  const std::span<const int32_t> stretches = c.pilot->stretches[c.stage];
  return Whole(c) || c.stretch + 1 == static_cast<int>(stretches.size()) ? -1 : stretches[c.stretch + 1];
}
// A stage whole that the sanitizer build holds in the same flight's
// stretches instead.
bool HeldInStretches(const TraceCase& c) {
  return Whole(c) && c.pilot->inStretches != nullptr && !c.pilot->inStretches->stretches[c.stage].empty();
}

// Whether the case's run meets `fighter`: one of its stage's, and a boss
// whose script row falls in the run, or a set piece of the wave generators
// when the run starts the stage.
bool Meets(const TraceCase& c, const ActorType* fighter) {
  const std::vector<const ActorType*>& fighters = Fighters(c.stage);
  if (std::find(fighters.begin(), fighters.end(), fighter) == fighters.end()) return false;
  for (const StageEvent* e = StageScriptFor(c.stage); e->frame != -1; ++e) {
    if (e->type == fighter) return e->frame >= From(c) && (Until(c) < 0 || e->frame < Until(c));
  }
  return From(c) == 0;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderSanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderSanitizers = true;
#else
constexpr bool kUnderSanitizers = false;
#endif
#else
constexpr bool kUnderSanitizers = false;
#endif
// A case by its name, in the test's name and where gtest shows its value:
// Stage1 holds whole_stage1.txt, Stage3_hunter_2 whole_stage3_hunter_2.txt.
std::string Suffix(const TraceCase& c) {
  const std::string stage = std::to_string(c.stage + 1) + c.pilot->traces;
  return Whole(c) ? stage : stage + "_" + std::to_string(c.stretch + 1);
}
std::string TraceName(const TraceCase& c) { return "whole_stage" + Suffix(c); }
std::string CaseName(const TraceCase& c) { return "Stage" + Suffix(c); }
void PrintTo(const TraceCase& c, std::ostream* os) { *os << CaseName(c); }

class WholeStageTraceTest : public StageRunTest, public ::testing::WithParamInterface<TraceCase> {
 protected:
  void SetUp() override {
    StageRunTest::SetUp();
    harness::LogicWithoutDrawing();
  }
  void TearDown() override {
    StageRunTest::TearDown();
    gViewMode = kView3D;
  }

  // Plays the stage from its set-up until its report starts, or the case's
  // stretch of it, tracing each frame in `trace`.
  void RunStage(const TraceCase& c, stage_trace::Run* trace) {
    const Pilot& pilot = *c.pilot;
    const int32_t from = From(c);
    until = Until(c);
    // As the title's menu starts a game at the start-stage setting.
    gStartStage = c.stage;
    gStageIndex = c.stage;
    gViewMode = pilot.view;
    harness::EnterScene(kScenePlay, kSceneTitle);
    const int limit = gStageTimeLimits[c.stage] + 600;
    for (int f = 0; f < limit; ++f) {
      harness::HoldInput(pilot.steer(f));
      harness::RunFrames(1);
      if (gCurrentScene != kScenePlay) break;
      if (gSceneStep == kPlayFrame) {
        GiveUnlimitedShield();
        WearDownBosses(pilot.wearDowns);
        NoteFighters();
        NoteLastBoss();
        if (gStageState == kStagePlaying && gStageClock >= kFlyAheadClock && gStageClock < from) FlyAheadTo(from);
      }
      trace->AddFrame(f);
      if (gStageState == kStageReport || (until >= 0 && gStageClock >= until)) break;
    }
    harness::HoldInput(0);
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
  int32_t until = -1;  // the clock at which the stretch ends, or -1
};

TEST_P(WholeStageTraceTest, TheStageToItsBossesEndRepeatsTheKeptTrace) {
  const int stage = GetParam().stage;
  const std::string name = TraceName(GetParam());
  const bool writing = kept_trace::Writing();
  std::string why;
  stage_trace::Kept kept;
  if (!writing) {
    kept = stage_trace::Read(name, &why);
    ASSERT_FALSE(kept.lines.empty()) << why;
  }
  stage_trace::Run trace = writing ? stage_trace::Run() : stage_trace::Run(std::move(kept), why);
  RunStage(GetParam(), &trace);

  // The run reached what it is kept for: every boss it meets fought, the
  // stage boss fell, and the report started (a stretch before the last: its
  // end was reached). Which fighters come and what the last boss does hang
  // on the random stream: their checks say where the run's draws left the
  // kept trace's.
  const TraceCase& c = GetParam();
  const std::string where =
      "stage " + std::to_string(stage + 1) + (Whole(c) ? "" : ", stretch " + std::to_string(c.stretch + 1));
  for (const ActorType* t : Fighters(stage)) {
    if (!Meets(c, t)) continue;
    EXPECT_NE(std::find(fought.begin(), fought.end(), t), fought.end())
        << where << ": " << t->name << " never fought " << trace.RandomStreamNote();
  }
  EXPECT_EQ(gStageIndex, stage);
  if (until < 0) {
    EXPECT_EQ(gStageState, kStageReport) << where;
    EXPECT_EQ(gStageBossDown, 1) << where;
  } else {
    EXPECT_GE(gStageClock, until) << where;
  }
  // The last boss's fight shows its charge and the hold's cruise back after
  // one; a fight without them would let either change unseen.
  if (c.pilot->drawsLastBossCharge && Meets(c, &LastBossType)) {
    EXPECT_GT(lastBossCharges, 0) << where << ": the last boss never charged " << trace.RandomStreamNote();
    EXPECT_GT(lastBossFarHolds, 0) << where << ": the last boss never held beyond 100 units "
                                   << trace.RandomStreamNote();
  }

  if (writing) {
    ASSERT_TRUE(stage_trace::Write(name, trace.Traced())) << name;
    GTEST_SKIP() << "wrote " << name;
  }
  EXPECT_TRUE(trace.SameAsKept(where));
}

std::vector<TraceCase> AllCases() {
  std::vector<TraceCase> cases;
  for (const Pilot* pilot : {&kWeaveAndCloseIn, &kWeaveAndCloseInInStretches, &kCloseInAndStandOff,
                             &kCloseInAndStandOffFromAbove, &kCloseInAndStandOffChargingTwice}) {
    for (int stage = 0; stage < kStageCount; ++stage) {
      const int stretches = static_cast<int>(pilot->stretches[stage].size());
      if (stretches == 0 && !pilot->wholeStages) continue;
      const int flown = stretches == 0 ? 1 : pilot->toTheReport ? stretches : stretches - 1;
      for (int i = 0; i < flown; ++i) {
        const TraceCase c = {stage, pilot, i};
        if (kUnderSanitizers && HeldInStretches(c) && !kept_trace::Writing()) continue;
        cases.push_back(c);
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Stages, WholeStageTraceTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<TraceCase>& info) { return CaseName(info.param); });

}  // namespace
