#include <gtest/gtest.h>

#include <vector>

#include "engine/system/random.h"
#include "game/actor_types.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/formation.h"
#include "tests/game/enemies/play_field_fixture.h"

using namespace enemy_words;
using namespace formation_words;

namespace {

class FormationTest : public PlayFieldTest {
 protected:
  // The spawner sits high in the pool so that the fighters it spawns from
  // the pool start are seen before their first turn.
  Actor* Spawner() { return SpawnAt(&FormationSpawnerType, 1000, {}); }

  static std::vector<Actor*> Fighters() {
    std::vector<Actor*> out;
    for (Actor& a : gActors) {
      if (a.state == kActorLive && a.type == &FormationFighterType) out.push_back(&a);
    }
    return out;
  }

  // Leader to follower along drawModeSource and word 87.
  static void ExpectChain(const std::vector<Actor*>& chain) {
    for (size_t i = 0; i < chain.size(); ++i) {
      EXPECT_EQ(chain[i]->drawModeSource, i == 0 ? nullptr : chain[i - 1]) << i;
      EXPECT_EQ(chain[i]->Word(kWordFollower), i + 1 == chain.size() ? nullptr : chain[i + 1]) << i;
    }
  }
};

TEST_F(FormationTest, AWholeChainComesInOneFrameAtOnePointAndNoNewOneWhileAnyLives) {
  Spawner();
  const int draws = gRandomCallCount;
  RunFrames(1);
  EXPECT_EQ(gRandomCallCount - draws, 3);  // two for the entry point, one for the yaw
  const std::vector<Actor*> chain = Fighters();
  ASSERT_EQ(chain.size(), 5u);  // the first stage's first length
  for (const Actor* f : chain) {
    EXPECT_EQ(f->step, kFighterSetUp);
    EXPECT_FLOAT_EQ(f->position.x, chain[0]->position.x);
    EXPECT_FLOAT_EQ(f->position.z, chain[0]->position.z);
    EXPECT_FLOAT_EQ(f->rotation.y, chain[0]->rotation.y);
  }
  EXPECT_GE(chain[0]->rotation.y, 135.0f);
  EXPECT_LE(chain[0]->rotation.y, 224.0f);
  ExpectChain(chain);

  RunFrames(1);
  // All at one point: the followers crawl, the head flies at full speed.
  EXPECT_FLOAT_EQ(chain[0]->Word(kWordThrust), 0.2f);
  EXPECT_FLOAT_EQ(chain[0]->Word(kWordSpeedFactor), 1.0f);
  for (size_t i = 1; i < chain.size(); ++i) {
    EXPECT_FLOAT_EQ(chain[i]->Word(kWordThrust), 0.2f);
    EXPECT_FLOAT_EQ(chain[i]->Word(kWordSpeedFactor), 0.6f);  // 0.5, eased by 0.1
  }
  chain[0]->hitPoints = 0;
  RunFrames(20);
  EXPECT_EQ(Fighters().size(), 4u);
}

TEST_F(FormationTest, ADestroyedFighterHandsItsFollowerToItsLeader) {
  struct Case {
    int killed;
    std::vector<int> remaining;  // chain order afterwards, by spawn index
  } cases[] = {{2, {0, 1, 3, 4}}, {0, {1, 2, 3, 4}}, {4, {0, 1, 2, 3}}};
  for (const Case& c : cases) {
    ResetActors(nullptr);
    ReseedRandom();
    Spawner();
    RunFrames(1);
    const std::vector<Actor*> chain = Fighters();
    ASSERT_EQ(chain.size(), 5u);
    chain[c.killed]->hitPoints = 0;
    RunFrames(1);
    EXPECT_EQ(chain[c.killed]->Word(kWordDying), 1);
    std::vector<Actor*> rest;
    for (int i : c.remaining) rest.push_back(chain[i]);
    ExpectChain(rest);
  }
}

TEST_F(FormationTest, AFullPoolInterruptsAChainThatGoesOnFromTheSamePointAndYaw) {
  ActorType filler = MakeTestType();
  std::vector<Actor*> fillers;
  while (Actor* a = SpawnActor(&filler, 0.0f, 0.0f, 0.0f, nullptr, nullptr)) fillers.push_back(a);
  // The spawner's slot and two low ones free: two fighters.
  FreeActor(fillers[1000]);
  Spawner();
  for (int i = 0; i < 2; ++i) FreeActor(fillers[i]);
  RunFrames(1);
  std::vector<Actor*> first = Fighters();
  ASSERT_EQ(first.size(), 2u);
  const Vec3 entry = first[0]->position;
  const float yaw = first[0]->rotation.y;
  for (int i = 2; i < 30; ++i) FreeActor(fillers[i]);
  RunFrames(1);
  std::vector<Actor*> all = Fighters();
  ASSERT_EQ(all.size(), 5u);
  int resumed = 0;
  for (Actor* f : all) {
    if (f == first[0] || f == first[1]) continue;
    ++resumed;
    EXPECT_FLOAT_EQ(f->position.x, entry.x);
    EXPECT_FLOAT_EQ(f->position.z, entry.z);
    EXPECT_FLOAT_EQ(f->rotation.y, yaw);
  }
  EXPECT_EQ(resumed, 3);
  // The first of the resumed fighters follows the last one spawned before.
  int followers = 0;
  for (Actor* f : all) followers += f->drawModeSource == first[1] ? 1 : 0;
  EXPECT_EQ(followers, 1);
}

TEST_F(FormationTest, ThirdStageWaitsForAge900AndTheHoldStopsTheSpawnersClock) {
  gStageIndex = 2;
  Actor* s = Spawner();
  RunFrames(500);
  gWaveHold = 1;
  RunFrames(300);
  gWaveHold = 0;
  RunFrames(399);
  EXPECT_EQ(Fighters().size(), 0u);
  EXPECT_EQ(s->age, 899);
  RunFrames(2);
  EXPECT_EQ(Fighters().size(), 5u);
}

TEST_F(FormationTest, SecondStageSendsNoChains) {
  gStageIndex = 1;
  Spawner();
  RunFrames(13000);
  EXPECT_EQ(Fighters().size(), 0u);
}

TEST_F(FormationTest, AFollowerWhoseLeaderLeftCarriesOnAsHeadAndTouchesNoStrangerSlot) {
  Spawner();
  RunFrames(2);
  const std::vector<Actor*> chain = Fighters();
  ASSERT_EQ(chain.size(), 5u);
  // The head leaves past the near edge, which hands nothing on.
  chain[0]->position.z = gPlayfieldCorners[2].z + 200.0f;
  RunFrames(1);
  ASSERT_EQ(chain[0]->step, kFighterRelease);
  EXPECT_EQ(chain[1]->drawModeSource, chain[0]);
  // Its slot is freed and a stranger takes it before the follower runs.
  FreeActor(chain[0]);
  ActorType stranger = MakeTestType(kCategoryNone);
  Actor* other = SpawnActor(&stranger, 0.0f, 0.0f, 0.0f, nullptr, chain[0]);
  ASSERT_EQ(other, chain[0]);
  Actor* sentinel = &gActors[1500];
  other->Word(kWordFollower) = sentinel;
  other->drawModeSource = chain[1];
  // The new head is shot: the stale link is dropped, the stranger untouched.
  chain[1]->hitPoints = 0;
  RunFrames(1);
  EXPECT_EQ(other->Word(kWordFollower), sentinel);
  EXPECT_EQ(chain[2]->drawModeSource, nullptr);
  EXPECT_EQ(chain[1]->Word(kWordFollower), nullptr);
}

}  // namespace
