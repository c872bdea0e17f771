/*
 * Flies a chained boss, a head that pulls twenty bodies and a tail, through its build-up, fight,
 * death and departure. The tests spawn the head, let its own turns build the chain, then write hit
 * points, ages and counters straight into its words and run a few frames to see the effect. Parts
 * are linked by their leader word, and many checks rest on a state passing from leader to follower
 * along those links. Both head types are covered: with the first, a death ends the stage, with the
 * return type the stage plays on and a shield item drops.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/actor_types.h"
#include "game/bosses/heavy_boss.h"
#include "game/bosses/serpent_boss.h"
#include "game/bosses/stage_boss.h"
#include "game/effects/sparks.h"
#include "game/hud.h"
#include "game/play_scene.h"
#include "game/stage_script.h"
#include "tests/game/bosses/stage_boss_fixture.h"

using namespace boss_words;
using namespace serpent_words;

namespace {

class SerpentTest : public StageBossTest {
 protected:
  // The one frame run here is the head's set-up turn, so the whole chain already exists when this
  // returns.
  Actor* SpawnHead(const ActorType* type = &SerpentHeadType) {
    Actor* h = SpawnAt(type, 10, {0.0f, 0.0f, 0.0f});
    RunFrames(1);
    return h;
  }

  // The chain behind the head, in order.
  static std::vector<Actor*> Chain(Actor* head) {
    // The live parts are gathered in slot order first, then sorted by following the leader links
    // from the head. A broken link leaves the result shorter than the number of parts, so tests
    // that index into it check for 21 entries first.
    std::vector<Actor*> parts;
    for (Actor& a : gActors) {
      if (a.state == kActorLive && (a.type == &SerpentBodyType || a.type == &SerpentTailType)) parts.push_back(&a);
    }
    std::vector<Actor*> ordered;
    const Actor* leader = head;
    for (size_t n = 0; n < parts.size(); ++n) {
      for (Actor* p : parts) {
        if (p->Word(kWordLeader) == leader) {
          ordered.push_back(p);
          leader = p;
          break;
        }
      }
    }
    return ordered;
  }

  // Spawns the head and flies it until it has opened its gauge.
  Actor* SpawnVulnerable(const ActorType* type = &SerpentHeadType) {
    Actor* h = SpawnHead(type);
    // A failure here doesn't stop the test, because the fatal gtest checks can't be used in a
    // function that returns a value.
    EXPECT_GT(RunUntil([&] { return h->Word(kWordVulnerable) == 1; }, 2000), 0);
    return h;
  }

  static int LiveFlameArcs() {
    int n = 0;
    for (const FlameArcBlock& b : gFlameArcBlocks) n += b.inUse ? 1 : 0;
    return n;
  }
};

TEST_F(SerpentTest, FirstFrameBuildsTwentyBodiesAndATailInSlotOrder) {
  Actor* h = SpawnHead();
  EXPECT_EQ(gWaveHold, 1);
  EXPECT_EQ(h->hitPoints, -1);
  EXPECT_FLOAT_EQ(h->position.z, rig->position.z - 325.0f - 100.0f);
  EXPECT_EQ(h->Word(kWordChain), 21);
  EXPECT_EQ(CountActorsOfType(&SerpentBodyType), 20);
  EXPECT_EQ(CountActorsOfType(&SerpentTailType), 1);
  const std::vector<Actor*> chain = Chain(h);
  ASSERT_EQ(chain.size(), 21u);
  const Actor* leader = h;
  for (int k = 0; k < 21; ++k) {
    const Actor* s = chain[k];
    EXPECT_EQ(s->type, k < 20 ? &SerpentBodyType : &SerpentTailType) << k;
    // The word counts the parts still behind: 21 on the head, 20 on the first body, 0 on the tail.
    EXPECT_EQ(s->Word(kWordChain), 20 - k) << k;
    EXPECT_EQ(s->Word(kWordLeader), leader) << k;
    // Rising slots matter: a follower that takes its turn after its leader sees the leader's state
    // of the same frame, which is how a roar reaches the tail at once.
    EXPECT_GT(ActorSlot(s), ActorSlot(leader)) << k;
    EXPECT_EQ(s->step, kSegmentFollow) << k;  // the set-up ran its follow step too
    ASSERT_NE(s->Word(kWordShadow), nullptr);
    EXPECT_EQ(s->Word(kWordShadow)->Word(kWordOwner), s);
    leader = s;
  }
  // Twenty bodies and their shadows fill the body model's forty uses.
  EXPECT_EQ(CacheEntry("model\\boss2_b.x")->useCount, 40);
  // The tail and its shadow.
  EXPECT_EQ(CacheEntry("model\\boss2_t.x")->useCount, 2);
}

TEST_F(SerpentTest, SegmentsTrailTheirLeaderAtTwentyFive) {
  Actor* h = SpawnHead();
  RunFrames(40);
  for (Actor* s : Chain(h)) {
    const Actor* l = s->Word(kWordLeader);
    const Vec3 d = s->position - l->position;
    // The spacing is measured on the ground plane; height is left out.
    EXPECT_NEAR(Vec3Length({d.x, 0.0f, d.z}), 25.0f, 1e-3f);
  }
}

TEST_F(SerpentTest, HeadIsInvulnerableUntilItPassesTheRigLessFifty) {
  Actor* h = SpawnHead();
  while (h->Word(kWordVulnerable) == 0) {
    ASSERT_LE(h->position.z, rig->position.z - 50.0f + 5.0f);
    EXPECT_EQ(h->hitPoints, -1);
    EXPECT_EQ(CountActorsOfType(&BossGaugeType), 0);
    RunFrames(1);
    // Ends the loop with a failure if the head never opens up, instead of hanging.
    ASSERT_LT(h->age, 2000);
  }
  EXPECT_GT(h->position.z, rig->position.z - 50.0f - 5.0f);
  EXPECT_EQ(h->hitPoints, 40000);
  EXPECT_FALSE(h->flags & kFlagNoDamageTint);
  const Actor* gauge = FindActorByType(&BossGaugeType);
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->Word(kWordOwner), h);
  EXPECT_EQ(gauge->Word(hud_words::kWordMaxHitPoints), 40000);
}

TEST_F(SerpentTest, SmokeAndFlamesStartAtTheirShareOfHitPoints) {
  struct Case {
    int hitPoints;
    int age;
    bool smoke;
    bool flame;
    float thrust;
  };
  // Smoke starts at exactly half of the 40000 hit points. Flames need 14000 or less and also a
  // fitting age: 10 burns, while 11 and 70 don't. Thrust steps up with each stage of damage.
  const Case cases[] = {
      {20001, 1, false, false, 0.1f}, {20000, 1, true, false, 0.18f},  {14001, 10, true, false, 0.18f},
      {14000, 10, true, true, 0.24f}, {14000, 70, true, false, 0.18f}, {14000, 11, true, false, 0.18f},
  };
  for (const Case& c : cases) {
    // Each case needs an empty field, and the reset drops the player and the rig too, so both are
    // spawned again and the globals pointed at them before the head flies.
    ResetActors(nullptr);
    sprites.ResetSprites();
    ResetFlameArcBlocks();
    gPlayerActor = SpawnActor(&playerType, 0.0f, 60.0f, 0.0f, nullptr, &gActors[kActorCount - 1]);
    rig = SpawnActor(&rigType, 0.0f, 0.0f, -100.0f, nullptr, &gActors[kActorCount - 3]);
    gCameraRig = rig;
    Actor* h = SpawnVulnerable();
    h->hitPoints = c.hitPoints;
    // Without this the drop from 40000 would count as damage taken in one frame, which is enough
    // to set off a roar.
    h->Word(kWordLastHitPoints) = c.hitPoints;
    h->age = c.age;  // not a multiple of 30: no steering this frame
    RunFrames(1);
    EXPECT_EQ(h->Word(kWordPartSmoke) != nullptr, c.smoke) << c.hitPoints << " " << c.age;
    EXPECT_EQ(h->Word(kWordFlame) == 1, c.flame) << c.hitPoints << " " << c.age;
    EXPECT_EQ(LiveFlameArcs() > 0, c.flame) << c.hitPoints << " " << c.age;
    EXPECT_FLOAT_EQ(h->Word(kWordThrust), c.thrust) << c.hitPoints << " " << c.age;
  }
}

TEST_F(SerpentTest, ARoarNeedsMoreThanFiftyLostInOneFrameAndRunsDownTheChain) {
  Actor* h = SpawnVulnerable();
  RunFrames(1);
  ASSERT_EQ(h->Word(kWordRoar), 0);
  h->hitPoints -= 50;
  RunFrames(1);
  EXPECT_EQ(h->Word(kWordRoar), 0);
  // The loss is compared frame by frame, so the 50 of the frame before doesn't add to these 51.
  h->hitPoints -= 51;
  RunFrames(1);
  EXPECT_EQ(h->Word(kWordRoar), 30);
  for (const Actor* s : Chain(h)) EXPECT_EQ(s->Word(kWordRoar), 30);
  // Thirty quiet frames follow, whatever the damage.
  h->hitPoints -= 1000;
  RunFrames(1);
  // One less than 30: the loss of 1000 has not restarted the count.
  EXPECT_EQ(h->Word(kWordRoar), 29);
}

class SerpentDeathTest : public SerpentTest, public testing::WithParamInterface<const ActorType*> {};

TEST_P(SerpentDeathTest, ExplodesNearTheRigThenTheChainExplodesBackToTheTail) {
  const bool primary = GetParam() == &SerpentHeadType;
  Actor* h = SpawnVulnerable(GetParam());
  const std::vector<Actor*> chain = Chain(h);
  ASSERT_EQ(chain.size(), 21u);
  h->Word(kWordMultiplier) = 2;
  h->hitPoints = 0;
  // One frame short of the explosion. The head is also placed above the rig with no velocity, so
  // that the next frame still counts as near.
  h->Word(kWordNearFrames) = 240;
  h->position = rig->position + Vec3{0.0f, 60.0f, 0.0f};
  h->velocity = {};
  // Index 0 is the head and 1 to 21 the chain; -1 means not yet.
  int explodedAt[22];
  int releasedAt[22];
  for (int k = 0; k < 22; ++k) explodedAt[k] = releasedAt[k] = -1;
  int paid = 0;
  std::vector<float> middleY;
  for (int f = 1; f <= 250; ++f) {
    const int before = PopupPoints();
    RunFrames(1);
    if (PopupPoints() != before) {
      ++paid;
      int multiplier = 0;
      EXPECT_EQ(PopupPoints(&multiplier), 1600000);
      EXPECT_EQ(multiplier, 2);
    }
    for (int k = 0; k < 22; ++k) {
      Actor* part = k == 0 ? h : chain[k - 1];
      // A part that has gone isn't looked at again, since its slot may be taken by another actor.
      if (releasedAt[k] >= 0) continue;
      if (Gone(part)) {
        releasedAt[k] = f;
      } else if (explodedAt[k] < 0 && part->Word(kWordDying) == 1) {
        explodedAt[k] = f;
      }
    }
    // Records the height of part 10 from the head's explosion until its own, about 70 frames.
    if (explodedAt[0] > 0 && explodedAt[10] < 0) middleY.push_back(chain[9]->position.y);
    if (primary) {
      EXPECT_EQ(gStageBossDown, 1);
    }
  }
  EXPECT_EQ(paid, 1);
  const int f0 = explodedAt[0];
  ASSERT_GT(f0, 0);
  EXPECT_EQ(f0, 2);  // the 241st frame near the rig, then the explosion step
  for (int k = 0; k < 22; ++k) {
    // The tail, k = 21, blows up at frame 2 + 147 = 149 and is gone at 160, well inside the 250
    // frames run.
    EXPECT_EQ(explodedAt[k], f0 + 7 * k) << k;
    EXPECT_EQ(releasedAt[k], explodedAt[k] + 11) << k;
  }
  // A segment whose leader has blown up drops 0.49 a frame until its turn.
  ASSERT_GT(middleY.size(), 10u);
  for (size_t i = 1; i + 1 < middleY.size(); ++i) {
    // Heights from 59 up are skipped, as the fall may not have begun there.
    if (middleY[i - 1] < 59.0f) {
      EXPECT_NEAR(middleY[i - 1] - middleY[i], 0.49f, 1e-4f) << i;
    }
  }
  if (primary) {
    EXPECT_EQ(gStageState, kStageEnding);
    EXPECT_EQ(CountActorsOfType(&ShieldItemType), 0);
  } else {
    EXPECT_EQ(gStageState, kStagePlaying);
    EXPECT_EQ(gWaveHold, 0);
    const Actor* item = FindActorByType(&ShieldItemType);
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(item->position.z, gPlayfieldCorners[0].z - 200.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(BothAppearances, SerpentDeathTest, testing::Values(&SerpentHeadType, &SerpentHeadReturnType),
                         ActorTypeParamName);

TEST_F(SerpentTest, ADyingHeadThatNeverStaysNearTheRigNeverExplodes) {
  Actor* h = SpawnVulnerable();
  h->hitPoints = 0;
  for (int f = 0; f < 400; ++f) {
    // Put back 200 behind the rig before each frame, so the near count never gets going.
    h->position = rig->position + Vec3{0.0f, 60.0f, -200.0f};
    RunFrames(1);
  }
  EXPECT_EQ(h->step, kHeadFlight);
  EXPECT_EQ(h->Word(kWordNearFrames), 0);
  EXPECT_EQ(gStageBossDown, 1);
}

TEST_F(SerpentTest, TheReportSendsTheWholeChainAwayWithoutScore) {
  Actor* h = SpawnVulnerable();
  // Collected while all parts live, because the search skips those that have gone.
  std::vector<Actor*> parts = Chain(h);
  parts.insert(parts.begin(), h);
  gStageState = kStageReport;
  RunFrames(1);
  EXPECT_EQ(h->hitPoints, -1);
  EXPECT_EQ(h->Word(kWordScore), 0);
  EXPECT_EQ(h->Word(kWordEscape), 1);
  // The rig stands still here: move the far edge up to the head instead.
  gPlayfieldCorners[0].z = h->position.z + 1250.0f;
  RunFrames(1);
  ASSERT_EQ(h->Word(kWordEscape), 2);
  std::vector<int> released(parts.size(), -1);
  for (int f = 1; f <= 40; ++f) {
    RunFrames(1);
    for (size_t k = 0; k < parts.size(); ++k) {
      if (released[k] < 0 && Gone(parts[k])) released[k] = f;
    }
  }
  for (size_t k = 0; k < parts.size(); ++k) {
    // Each part copies the 2 the frame its leader holds it and leaves 11
    // frames later; the head and the chain behind it in slot order go together.
    EXPECT_EQ(released[k], 11) << k;
  }
  EXPECT_EQ(PopupPoints(), 0);
  EXPECT_EQ(gStageState, kStageReport);
}

TEST_F(SerpentTest, AReturnHeadLeavesAtThirtySixHundredWithoutItemUnlessDying) {
  // Alive: it leaves, and the chain with it, without an item.
  Actor* h = SpawnVulnerable(&SerpentHeadReturnType);
  h->age = 3600;
  RunFrames(1);
  EXPECT_EQ(h->Word(kWordEscape), 1);
  EXPECT_EQ(h->hitPoints, -1);
  // The wave hold is given up as soon as the escape starts, not when the head has left.
  EXPECT_EQ(gWaveHold, 0);
  gPlayfieldCorners[0].z = h->position.z + 1250.0f;
  RunFrames(30);
  EXPECT_TRUE(Gone(h));
  EXPECT_EQ(CountActorsOfType(&SerpentBodyType), 0);
  EXPECT_EQ(CountActorsOfType(&ShieldItemType), 0);

  // Dying when its time runs out: it keeps its dive, its score and its item.
  ResetActors(nullptr);
  sprites.ResetSprites();
  // The first half moved the far edge, so it is set back by hand along with the wave hold.
  gPlayfieldCorners[0].z = -600.0f;
  gWaveHold = 0;
  gPlayerActor = SpawnActor(&playerType, 0.0f, 60.0f, 0.0f, nullptr, &gActors[kActorCount - 1]);
  rig = SpawnActor(&rigType, 0.0f, 0.0f, -100.0f, nullptr, &gActors[kActorCount - 3]);
  gCameraRig = rig;
  h = SpawnVulnerable(&SerpentHeadReturnType);
  h->hitPoints = 0;
  h->age = 3600;
  // The time limit and the last near frame fall together here, and the dive has to win.
  h->Word(kWordNearFrames) = 240;
  h->position = rig->position + Vec3{0.0f, 60.0f, 0.0f};
  RunFrames(1);
  EXPECT_EQ(h->Word(kWordEscape), 0);
  EXPECT_EQ(h->Word(kWordScore), 1600000);
  RunFrames(20);
  EXPECT_EQ(PopupPoints(), 1600000);
  EXPECT_EQ(CountActorsOfType(&ShieldItemType), 1);
}

}  // namespace
