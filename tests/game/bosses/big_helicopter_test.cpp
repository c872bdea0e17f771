/*
 * Checks the big helicopter alone and with its rotor, shadow and wave generator: set-up, range
 * modes, firing sweep, both ways of dying and the hand-over of a reused slot. Tests place it at a
 * chosen offset from the fighter, run single frames and compare its words, the random draws and
 * the actors it made. Thrust, firing and the break-away follow from that offset, so a test that
 * needs one mode for long pins the position again before each frame.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/system/random.h"
#include "game/bosses/big_helicopter.h"
#include "game/enemies/enemy_kit.h"
#include "tests/game/bosses/boss_fixture.h"

using namespace enemy_words;
using namespace big_helicopter_words;

namespace {

// The rotor ends up in a lower slot than this, so it runs before its helicopter and follows the
// position left by the previous frame.
constexpr int kHeliSlot = 10;

class BigHelicopterTest : public BossFieldTest {
 protected:
  void SetUp() override {
    BossFieldTest::SetUp();
    StandIn("model\\bzako1.x", 10, 5.0f);
    StandIn("model\\bzako1c.x", 10, 5.0f);
    gPlayerActor->position = {0.0f, 60.0f, 0.0f};
    gRigSpeed = 1.0f;
  }
  void TearDown() override {
    // A global that outlives the test, so it is put back for whichever test runs next.
    gRigSpeed = 0.0f;
    BossFieldTest::TearDown();
  }

  // A helicopter past its set-up at (x, 60, z), facing the fighter (yaw 180).
  Actor* SpawnFlying(float x, float z) {
    // The height passed is 0; the set-up frame lifts the helicopter to 60.
    Actor* h = SpawnAt(&BigHelicopterType, kHeliSlot, {x, 0.0f, z});
    RunFrames(1);
    return h;
  }

  // Matches by the owner's address, which a later helicopter in the same slot shares, so after a
  // reuse it is to be asked only once the old rotor has gone. Gives null when there is none.
  static Actor* RotorOf(const Actor* h) {
    for (Actor& a : gActors) {
      if (a.state == kActorLive && a.type == &BigHelicopterRotorType && a.Word(kWordOwner) == h) return &a;
    }
    return nullptr;
  }
};

TEST_F(BigHelicopterTest, SetUpMakesItsShadowAndRotorAndDrawsTheSweepDirection) {
  Actor* h = SpawnAt(&BigHelicopterType, kHeliSlot, {20.0f, 0.0f, -300.0f});
  const int draws = gRandomCallCount;
  RunFrames(1);
  EXPECT_EQ(gRandomCallCount - draws, 1);  // the coin for the sweep direction
  EXPECT_EQ(abs(h->Word(kWordSweep)), 1);
  EXPECT_FLOAT_EQ(h->position.y, 60.0f);
  EXPECT_EQ(h->hitPoints, 150);
  EXPECT_EQ(h->Word(kWordScore), 20000);
  EXPECT_FLOAT_EQ(h->Word(kWordSpeedFactor), 1.0f);
  ASSERT_NE(h->Word(kWordShadow), nullptr);
  EXPECT_EQ(h->Word(kWordShadow)->Word(kWordOwner), h);
  Actor* rotor = RotorOf(h);
  ASSERT_NE(rotor, nullptr);
  RunFrames(1);
  EXPECT_FLOAT_EQ(rotor->scale.x, 1.3f);
  EXPECT_FLOAT_EQ(rotor->scale.z, 1.3f);
  // The rotor's slot comes first, so it had no turn in the set-up frame. Its first turn gives 20
  // degrees and its second 40.
  EXPECT_FLOAT_EQ(rotor->rotation.y, 20.0f);
  const Vec3 at = h->position;
  RunFrames(1);
  EXPECT_FLOAT_EQ(rotor->rotation.y, 40.0f);
  EXPECT_EQ(rotor->position.z, at.z);    // where the helicopter was before its move
  EXPECT_FLOAT_EQ(h->rotation.z, 0.0f);  // it never banks
}

TEST_F(BigHelicopterTest, TheRangeModeSetsThrustFireModeAndTheBreakAwayCoin) {
  struct Case {
    const char* name;
    Vec3 at;  // relative to the fighter
    int firing;
    float thrust;
    int draws;  // the break-away coin
  };
  const Case cases[] = {
      {"level with the fighter", {130.0f, 0.0f, -30.0f}, 0, 0.12f, 1},
      {"far", {0.0f, 0.0f, -200.0f}, 0, 0.16f, 0},
      {"close", {0.0f, 0.0f, -100.0f}, 0, 0.12f, 1},
      {"in range", {0.0f, 0.0f, -150.0f}, 1, 0.14f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetField({0.0f, 60.0f, 0.0f});
    StandIn("model\\bzako1.x", 10, 5.0f);
    StandIn("model\\bzako1c.x", 10, 5.0f);
    Actor* h = SpawnFlying(c.at.x, c.at.z);
    // A starting value of 2 tells the outcomes apart: a break-away sets the count to 4, while the
    // other modes leave it at 2.
    h->Word(kWordShots) = 2;
    const int draws = gRandomCallCount;
    RunFrames(1);
    EXPECT_EQ(gRandomCallCount - draws, c.draws);
    EXPECT_EQ(h->Word(kWordFiring), c.firing);
    EXPECT_FLOAT_EQ(h->Word(kWordThrust), c.thrust);
    EXPECT_EQ(h->Word(kWordShots), c.draws == 1 ? 4 : 2);
    // Hovering while it fires: the speed factor falls by 0.3 a frame;
    // otherwise it stays at 1.
    EXPECT_FLOAT_EQ(h->Word(kWordSpeedFactor), c.firing == 1 ? 0.3f : 1.0f);
  }
}

// Both runs reverse at a count of nine. A break-away starts the count at 4, so five more shots are
// enough: 4 + 5 = 9.
TEST_F(BigHelicopterTest, TheSweepReversesAfterNineShotsOrFiveAfterABreakAway) {
  for (const bool afterBreakAway : {false, true}) {
    SCOPED_TRACE(afterBreakAway ? "after a break-away" : "straight into range");
    ResetField({0.0f, 60.0f, 0.0f});
    StandIn("model\\bzako1.x", 10, 5.0f);
    StandIn("model\\bzako1c.x", 10, 5.0f);
    gRigSpeed = 1.0f;
    Actor* h = SpawnFlying(0.0f, afterBreakAway ? -100.0f : -150.0f);
    LookAt(h->position);
    if (afterBreakAway) {
      RunFrames(1);
      ASSERT_EQ(h->Word(kWordShots), 4);
    }
    const int sweep = h->Word(kWordSweep);
    int shots = 0;
    int reversedAfter = 0;
    // Nine shots seven frames apart need about 63 frames, so 200 is only a stop for a sweep that
    // never reverses.
    for (int f = 0; f < 200 && reversedAfter == 0; ++f) {
      // Held in range and facing the fighter.
      h->position = {0.0f, 60.0f, -150.0f};
      h->velocity = {};
      h->spin = {};
      h->rotation.y = 180.0f;
      const int bullets = CountActorsOfType(&BulletType);
      // Taken before the frame advances it; shots fall on multiples of 7.
      const int age = h->age;
      RunFrames(1);
      if (CountActorsOfType(&BulletType) > bullets) {
        ++shots;
        EXPECT_EQ(age % 7, 0);
        // The yaw is set back to 180 before each frame, so the 16 degrees do not add up: 196 for a
        // sweep of 1, 164 for -1. The shot that reverses the sweep still turns by the old sign,
        // which is why the saved value is used.
        EXPECT_FLOAT_EQ(h->rotation.y, 180.0f + 16.0f * static_cast<float>(sweep));
        if (h->Word(kWordSweep) != sweep) reversedAfter = shots;
      }
    }
    EXPECT_EQ(reversedAfter, afterBreakAway ? 5 : 9);
    EXPECT_EQ(h->Word(kWordShots), 0);
    const Actor* bullet = FindActorByType(&BulletType);
    ASSERT_NE(bullet, nullptr);
  }
}

TEST_F(BigHelicopterTest, AtTheReportItBlowsUpWithoutScoreAndItsRotorLeaves) {
  Actor* h = SpawnFlying(0.0f, -300.0f);
  RunFrames(1);
  Actor* rotor = RotorOf(h);
  ASSERT_NE(rotor, nullptr);
  gStageState = kStageReport;
  RunFrames(1);
  EXPECT_EQ(h->hitPoints, 0);
  EXPECT_EQ(h->Word(kWordDying), 1);
  // The score is cleared before the death is paid, which keeps the popup at 0 to the end.
  EXPECT_EQ(h->Word(kWordScore), 0);
  EXPECT_GE(CountActorsOfType(&ExplosionType), 1);
  const int frames = RunUntilGone(h, &BigHelicopterType, 20);
  EXPECT_EQ(frames, 6);  // five frames of blinking wreck, then the release
  // Either condition may fail, since the freed slot can already hold another actor.
  EXPECT_FALSE(rotor->state == kActorLive && rotor->type == &BigHelicopterRotorType);
  EXPECT_EQ(PopupPoints(), 0);
}

TEST_F(BigHelicopterTest, ShotDownItPaysOnceAndADeathFrameDrawsItsShower) {
  WatchTurnOf(kHeliSlot);
  Actor* h = SpawnFlying(0.0f, -300.0f);
  h->Word(kWordMultiplier) = 2;
  h->hitPoints = 0;
  RunFrames(1);
  // Far from the fighter: no coin; the explosion's spin, then five pieces of
  // seven draws and one inside SpawnDebris each.
  EXPECT_EQ(TurnDraws(), 1 + 5 * 8);
  int multiplier = 0;
  // The points are not yet multiplied: 20000 is the plain score, and the 2 is handed over beside
  // it.
  EXPECT_EQ(PopupPoints(&multiplier), 20000);
  EXPECT_EQ(multiplier, 2);
  RunUntilGone(h, &BigHelicopterType, 20);
  EXPECT_EQ(PopupPoints(), 20000);
}

TEST_F(BigHelicopterTest, ARotorLeavesWhenItsHelicoptersSlotIsTakenByAnother) {
  Actor* first = SpawnFlying(0.0f, -300.0f);
  RunFrames(1);
  Actor* rotor = RotorOf(first);
  ASSERT_NE(rotor, nullptr);
  ASSERT_LT(ActorSlot(rotor), kHeliSlot);  // it turns before its helicopter
  // The rotor has had its turn by the time the helicopter releases itself in this pass, so it has
  // not yet seen its owner go.
  first->step = kRelease;
  RunFrames(1);
  ASSERT_NE(first->state, kActorLive);
  // A new big helicopter takes the slot before the old rotor's next turn.
  Actor* second = SpawnAt(&BigHelicopterType, kHeliSlot, {50.0f, 0.0f, -250.0f});
  // Address and type are both those of the old helicopter, so neither can tell the rotor that its
  // owner has changed.
  ASSERT_EQ(second, first);
  const Vec3 before = rotor->position;
  RunFrames(1);
  // Riding the newcomer would have moved the rotor towards x = 50.
  EXPECT_EQ(rotor->position.x, before.x);  // it did not ride the newcomer
  EXPECT_EQ(rotor->step, kRotorRelease);
  RunFrames(2);
  // A live rotor found in this slot must be a riding one; the old rotor on its way out would have
  // another step.
  EXPECT_FALSE(rotor->state == kActorLive && rotor->type == &BigHelicopterRotorType && rotor->step != kRotorRide);
  Actor* own = RotorOf(second);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, rotor);
  EXPECT_EQ(CountActorsOfType(&BigHelicopterRotorType), 1);
}

TEST_F(BigHelicopterTest, TheFirstStageGeneratorKeepsOneOnTheFieldAtATime) {
  gStageIndex = 0;
  Actor* generator = SpawnActor(&BigHelicopterWaveType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  // The generator gets its first turn before its age, which drives the schedule, is moved forward.
  RunFrames(1);
  generator->age = 900;  // the schedule's first row with room for one
  int spawned = 0;
  Actor* current = nullptr;
  for (int f = 0; f < 1200; ++f) {
    RunFrames(1);
    ASSERT_LE(CountActorsOfType(&BigHelicopterType), 1) << f;
    Actor* h = FindActorByType(&BigHelicopterType);
    if (h != nullptr && h != current) {
      ++spawned;
      current = h;
    }
    if (h != nullptr && h->age == 60) h->hitPoints = 0;  // shot down a second in
    // A successor can get the same slot and so the same pointer; forgetting the old one while the
    // field is empty lets it count as new.
    if (h == nullptr) current = nullptr;
  }
  EXPECT_GE(spawned, 2);
}

}  // namespace
