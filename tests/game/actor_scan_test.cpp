// The pool's scans (collision queries, the search and count by type) walk only
// the slots that can match: across spawns, frees, reuse of slots, releases and
// the no-collision flag they must give exactly what a walk over every slot
// gives, in the same order, with the cursor left where that walk leaves it.
#include <vector>

#include "game/collision.h"
#include "tests/game/actor_fixture.h"

namespace {

using ActorScanTest = ActorPoolTest;

const ActorType kTypes[] = {
    MakeTestType(kCategoryEnemy),       MakeTestType(kCategoryEnemy),
    MakeTestType(kCategoryEnemyBullet), MakeTestType(kCategoryPlayerShot),
    MakeTestType(kCategoryPlayerShip),  MakeTestType(kCategoryNone),
    MakeTestType(kCategoryShadow),      MakeTestType(kCategoryEnemy | kCategoryDebris),
};
constexpr int kTypeCount = sizeof kTypes / sizeof kTypes[0];
const uint32_t kMasks[] = {kCategoryEnemy,
                           kCategoryEnemyBullet | kCategoryPlayerShip,
                           kCategoryDebris,
                           kCategoryPlayerShot | kCategoryEnemy | kCategoryShadow,
                           0,
                           0xFFFFFFFFu};

// The game's own generator, so that the sequence is the same on every run.
struct Lcg {
  uint32_t state = 12345;
  uint32_t Next(uint32_t bound) {
    state = state * 214013u + 2531011u;
    return ((state >> 16) & 0x7FFF) % bound;
  }
};

void Place(Actor* a, Lcg& rng) {
  a->position = {static_cast<float>(rng.Next(60)), 0.0f, static_cast<float>(rng.Next(60))};
  a->world = MatrixTranslation(a->position.x, a->position.y, a->position.z);
  a->sphereRadius = static_cast<float>(1 + rng.Next(6));
}

// Every slot in order, as the scans once were.
std::vector<int> WalkAll(const Actor* self, uint32_t mask, int* endCursor) {
  std::vector<int> hits;
  *endCursor = 0;
  if ((self->flags & kFlagNoCollision) != 0 || self->sphereRadius <= 0.0f) return hits;
  const Vec3 centre = {self->world.m[3][0], self->world.m[3][1], self->world.m[3][2]};
  const float selfRadius = 0.8f * self->sphereRadius;
  int slot = 0;
  for (; slot < kActorCount; ++slot) {
    const Actor& other = gActors[slot];
    if (other.flags & kFlagNoCollision) continue;
    if (other.state != kActorLive || &other == self) continue;
    if ((other.type->category & mask) == 0) continue;
    if (other.sphereRadius <= 0.0f) continue;
    const Vec3 c = {other.world.m[3][0], other.world.m[3][1], other.world.m[3][2]};
    if (Vec3Length(c - centre) <= selfRadius + 0.8f * other.sphereRadius) hits.push_back(slot);
  }
  *endCursor = slot;
  return hits;
}

std::vector<int> WalkQueries(const Actor* self, uint32_t mask, int* endCursor) {
  std::vector<int> hits;
  int cursor = 0;
  while (Actor* hit = FindCollision(self, mask, &cursor)) {
    EXPECT_EQ(ActorSlot(hit), cursor);
    hits.push_back(cursor);
    ++cursor;
  }
  *endCursor = cursor;
  return hits;
}

void ExpectScansMatchAFullWalk(int round) {
  for (const ActorType& type : kTypes) {
    const Actor* first = nullptr;
    int count = 0;
    for (const Actor& a : gActors) {
      if (a.state != kActorLive || a.type != &type) continue;
      if (first == nullptr) first = &a;
      ++count;
    }
    ASSERT_EQ(FindActorByType(&type), first) << "round " << round;
    ASSERT_EQ(CountActorsOfType(&type), count) << "round " << round;
  }
  for (int s = 0; s < kActorCount; s += 97) {
    const Actor* self = &gActors[s];
    if (self->state != kActorLive) continue;
    for (uint32_t mask : kMasks) {
      int fullEnd = 0, queryEnd = 0;
      const std::vector<int> expected = WalkAll(self, mask, &fullEnd);
      ASSERT_EQ(WalkQueries(self, mask, &queryEnd), expected) << "round " << round << " slot " << s;
      ASSERT_EQ(queryEnd, fullEnd);
    }
  }
}

TEST_F(ActorScanTest, ScansMatchAWalkOverEverySlotThroughSpawnsFreesAndReuse) {
  Lcg rng;
  std::vector<Actor*> live;
  for (int round = 0; round < 60; ++round) {
    // Fill towards the pool's end, then thin out: slots are freed and taken
    // again by actors of other categories.
    const int spawns = round < 30 ? 60 : 20;
    for (int i = 0; i < spawns; ++i) {
      Actor* from = rng.Next(4) == 0 ? &gActors[rng.Next(kActorCount)] : nullptr;
      Actor* a = SpawnActor(&kTypes[rng.Next(kTypeCount)], 0.0f, 0.0f, 0.0f, nullptr, from);
      if (a == nullptr) continue;
      Place(a, rng);
      live.push_back(a);
    }
    for (int i = 0; i < 25 && !live.empty(); ++i) {
      const size_t k = rng.Next(static_cast<uint32_t>(live.size()));
      Actor* a = live[k];
      switch (rng.Next(4)) {
        case 0:  // released, not yet freed: skipped but still in its slot
          a->state = kActorRelease;
          break;
        case 1:
          a->flags ^= kFlagNoCollision;
          break;
        default:
          FreeActor(a);
          live.erase(live.begin() + static_cast<long>(k));
          break;
      }
    }
    ExpectScansMatchAFullWalk(round);
    if (HasFatalFailure()) return;
  }
  // A walk that frees each hit and spawns into its slot as it goes, as
  // shots and explosions do, sees what a full walk sees at each step.
  Actor* self = live.front();
  self->state = kActorLive;
  self->flags &= ~static_cast<uint32_t>(kFlagNoCollision);
  self->sphereRadius = 40.0f;
  int cursor = 0;
  while (Actor* hit = FindCollision(self, kCategoryEnemy, &cursor)) {
    int expectedCursor = 0;
    int from = cursor;
    std::vector<int> rest = WalkAll(self, kCategoryEnemy, &expectedCursor);
    std::erase_if(rest, [from](int slot) { return slot < from; });
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.front(), cursor);
    FreeActor(hit);
    Actor* bullet = SpawnActor(&kTypes[2], 0.0f, 0.0f, 0.0f, nullptr, hit);
    ASSERT_EQ(bullet, hit);
    Place(bullet, rng);
    ++cursor;
  }
  int fullEnd = 0;
  EXPECT_TRUE(WalkAll(self, kCategoryEnemy, &fullEnd).empty());
  EXPECT_EQ(cursor, fullEnd);
}

TEST_F(ActorScanTest, CursorAtOrPastThePoolEndFindsNothing) {
  Actor* self = SpawnActor(&kTypes[0], 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  self->sphereRadius = 5.0f;
  Actor* last = SpawnActor(&kTypes[0], 0.0f, 0.0f, 0.0f, nullptr, &gActors[kActorCount - 1]);
  ASSERT_EQ(ActorSlot(last), kActorCount - 1);
  last->sphereRadius = 5.0f;
  int cursor = kActorCount - 1;
  EXPECT_EQ(FindCollision(self, kCategoryEnemy, &cursor), last);
  cursor = kActorCount;
  EXPECT_EQ(FindCollision(self, kCategoryEnemy, &cursor), nullptr);
  EXPECT_EQ(cursor, kActorCount);
  EXPECT_EQ(CountActorsOfType(&kTypes[0]), 2);
  FreeActor(last);
  EXPECT_EQ(CountActorsOfType(&kTypes[0]), 1);
  EXPECT_EQ(FindActorByType(&kTypes[1]), nullptr);
}

}  // namespace
