#include <cmath>
#include <utility>
#include <vector>

#include "engine/system/tasks.h"
#include "tests/game/actor_fixture.h"

namespace {

using ActorTest = ActorPoolTest;

// A word of no family, for the tests of the pool itself.
constexpr IntWord kSomeWord{61};

struct Turn {
  int frame;
  int slot;
  bool operator==(const Turn&) const = default;
};

// Fills slots 0..count-1 with live actors of `type`.
void FillSlots(const ActorType* type, int count) {
  for (int i = 0; i < count; ++i) ASSERT_NE(SpawnActor(type, 0, 0, 0, nullptr, nullptr), nullptr);
}

TEST_F(ActorTest, SlotOrderDecidesWhenSpawnedAndReleasedActorsRun) {
  const ActorType logged = MakeTestType();
  const ActorType spawner = MakeTestType();
  std::vector<Turn> turns;
  int frame = 0;
  Actor* releasedByOther = nullptr;
  int freeSeenBySlot7 = -1;

  // Slots 0..9 are filled and slots 0..1 freed again; one spawner takes slot
  // 0 and releases itself, the other sits in slot 10 with slot 1 free before
  // it.
  FillSlots(&logged, 10);
  FreeActor(&gActors[0]);
  FreeActor(&gActors[1]);
  Actor* self = SpawnActor(&spawner, 0, 0, 0, nullptr, nullptr);  // slot 0
  ASSERT_EQ(ActorSlot(self), 0);
  Actor* parent = SpawnActor(&spawner, 0, 0, 0, nullptr, &gActors[10]);
  ASSERT_EQ(ActorSlot(parent), 10);

  gTestTurn = [&](Actor* a) {
    turns.push_back({frame, ActorSlot(a)});
    if (a == parent && frame == 0) {
      // One child after the parent in slot order, one before it.
      EXPECT_EQ(ActorSlot(SpawnActor(&logged, 0, 0, 0, nullptr, a)), 11);
      // Slot 0 was freed by its own release earlier in this pass.
      EXPECT_EQ(ActorSlot(SpawnActor(&logged, 0, 0, 0, nullptr, nullptr)), 0);
    }
    if (a == self && frame == 0) a->state = kActorRelease;
    if (ActorSlot(a) == 7 && frame == 0) {
      // Slot 0 released itself earlier in this pass: its slot is free already.
      freeSeenBySlot7 = gActors[0].state;
      releasedByOther = &gActors[3];
      releasedByOther->state = kActorRelease;
      // A releasing actor is no longer found.
      EXPECT_EQ(FindActorByType(&logged), &gActors[2]);
    }
  };

  for (frame = 0; frame < 3; ++frame) UpdateActors();

  EXPECT_EQ(freeSeenBySlot7, kActorFree);
  const std::vector<Turn> expected = {
      {0, 0},
      {0, 2},
      {0, 3},
      {0, 4},
      {0, 5},
      {0, 6},
      {0, 7},
      {0, 8},
      {0, 9},
      {0, 10},
      {0, 11},
      // The child in slot 0, before its spawner, has its first turn next
      // frame; slot 3, released by slot 7, runs once more and is then freed.
      {1, 0},
      {1, 2},
      {1, 3},
      {1, 4},
      {1, 5},
      {1, 6},
      {1, 7},
      {1, 8},
      {1, 9},
      {1, 10},
      {1, 11},
      {2, 0},
      {2, 2},
      {2, 4},
      {2, 5},
      {2, 6},
      {2, 7},
      {2, 8},
      {2, 9},
      {2, 10},
      {2, 11},
  };
  EXPECT_EQ(turns, expected);
  EXPECT_EQ(gActors[3].state, kActorFree);
}

TEST_F(ActorTest, FullPoolAndLastSlotSearch) {
  const ActorType t = MakeTestType();
  FillSlots(&t, kActorCount);
  EXPECT_EQ(SpawnActor(&t, 0, 0, 0, nullptr, nullptr), nullptr);

  // With lower slots free, a search that starts on a live last slot fails.
  FreeActor(&gActors[5]);
  EXPECT_EQ(SpawnActor(&t, 0, 0, 0, nullptr, &gActors[kActorCount - 1]), nullptr);
  EXPECT_EQ(SpawnActor(&t, 0, 0, 0, nullptr, nullptr), &gActors[5]);
  EXPECT_EQ(CountActorsOfType(&t), kActorCount);
  EXPECT_EQ(SpawnActor(nullptr, 0, 0, 0, nullptr, nullptr), nullptr);
}

TEST_F(ActorTest, SpawnStartsFromAClearedRecord) {
  const ActorType t = MakeTestType(kCategoryEnemy, 25, nullptr, kFlagHidden);
  Actor* a = SpawnActor(&t, 1, 2, 3, nullptr, nullptr);
  a->Word(kSomeWord) = 7;
  a->step = 4;
  a->velocity = {1, 1, 1};
  a->scale = {2, 2, 2};
  a->drawModeSource = a;
  FreeActor(a);
  Actor* b = SpawnActor(&t, 4, 5, 6, nullptr, nullptr);
  ASSERT_EQ(a, b);
  EXPECT_EQ(b->state, kActorLive);
  EXPECT_EQ(b->Word(kSomeWord), 0);
  EXPECT_EQ(b->Word(kWordOwner), nullptr);
  EXPECT_EQ(b->step, kActorSetUp);
  EXPECT_EQ(b->flags, kFlagHidden);
  EXPECT_EQ(b->hitPoints, 25);
  EXPECT_EQ(b->position, Vec3(4, 5, 6));
  EXPECT_EQ(b->velocity, Vec3());
  EXPECT_EQ(b->scale, Vec3(1, 1, 1));
  EXPECT_EQ(b->drawModeSource, nullptr);
  EXPECT_EQ(b->world, Matrix::Identity());
}

struct FixUpCase {
  const char* name;
  uint32_t category;
  int32_t typeHitPoints;
  int32_t handlerHitPoints;  // what the handler writes
  int32_t flashBefore;
  int32_t hitPointsAfter;
  int32_t flashAfter;
};

TEST_F(ActorTest, PostTurnFixUps) {
  const FixUpCase cases[] = {
      {"indestructible forced back", kCategoryEnemy, -1, 5, 0, -1, 0},
      {"destroyed stops flashing", kCategoryEnemy, 10, 0, 10, 0, 0},
      {"damaged counts down", kCategoryEnemy, 10, 3, 10, 3, 9},
      {"flash never below zero", kCategoryEnemy, 10, 3, 0, 3, 0},
      {"fighter counts down at -1", kCategoryPlayerShip, -1, -1, 60, -1, 59},
      {"other -1 keeps its timer", kCategoryEnemy, -1, -1, 7, -1, 7},
      {"fighter flag tested by equality", kCategoryPlayerShip | kCategoryPlayerShot, -1, -1, 7, -1, 7},
  };
  for (const FixUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ActorType t = MakeTestType(c.category, c.typeHitPoints);
    Actor* a = SpawnActor(&t, 0, 0, 0, nullptr, nullptr);
    a->flashTimer = c.flashBefore;
    gTestTurn = [&](Actor* self) { self->hitPoints = c.handlerHitPoints; };
    UpdateActors();
    EXPECT_EQ(a->hitPoints, c.hitPointsAfter);
    EXPECT_EQ(a->flashTimer, c.flashAfter);
    EXPECT_EQ(a->age, 1);
    FreeActor(a);
  }
}

TEST_F(ActorTest, LifetimeReleasesAfterItsLastTurn) {
  ActorType t = MakeTestType();
  t.lifetime = 3;
  Actor* a = SpawnActor(&t, 0, 0, 0, nullptr, nullptr);
  int turns = 0;
  gTestTurn = [&](Actor*) { ++turns; };
  for (int i = 0; i < 5; ++i) UpdateActors();
  EXPECT_EQ(turns, 3);
  EXPECT_EQ(a->state, kActorFree);
}

TEST_F(ActorTest, OutsideActiveAreaOnlyForEnemies) {
  gPlayfieldCorners[0] = {-160, 0, -110, 1};
  gPlayfieldCorners[1] = {160, 0, -110, 1};
  gPlayfieldCorners[2] = {-65, 0, 110, 1};
  gPlayfieldCorners[3] = {65, 0, 110, 1};
  struct Case {
    uint32_t category;
    Vec3 position;
    bool outside;
  };
  const Case cases[] = {
      {kCategoryEnemy, {0, 0, -611}, true},
      {kCategoryEnemy, {0, 0, -609}, false},
      {kCategoryEnemy, {0, 0, 211}, true},
      {kCategoryEnemy, {0, 0, 209}, false},
      {kCategoryEnemy, {-361, 0, 0}, true},
      {kCategoryEnemy, {359, 0, 0}, false},
      {kCategoryEnemy, {361, 0, 0}, true},
      {kCategoryEnemyBullet, {0, 0, -5000}, true},
      {kCategoryEnemy | kCategoryEnemyBullet, {0, 0, -5000}, true},
  };
  for (const Case& c : cases) {
    const ActorType t = MakeTestType(c.category, 1);
    // The test runs on the position after this frame's velocity.
    Actor* a = SpawnActor(&t, c.position.x, c.position.y, c.position.z - 1.0f, nullptr, nullptr);
    a->velocity = {0, 0, 1};
    const bool enemy = c.category == kCategoryEnemy;
    if (enemy && !c.outside) a->flags |= kFlagOutsideActiveArea;  // cleared again when inside
    UpdateActors();
    EXPECT_EQ((a->flags & kFlagOutsideActiveArea) != 0, enemy && c.outside) << c.position.x << " " << c.position.z;
    FreeActor(a);
  }
}

void ExpectMatrixNear(const Matrix& got, const Matrix& want) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-5f) << r << "," << c;
  }
}

TEST_F(ActorTest, WorldMatrixScalesThenRotatesExceptForShadows) {
  constexpr float kRad = 0.017453292f;
  // Scale, then roll, pitch and yaw, in that order for row vectors.
  const Matrix s = MatrixScaling(1, 2, 3);
  const Matrix r = MatrixMultiply(MatrixMultiply(MatrixRotationZ(30 * kRad), MatrixRotationX(10 * kRad)),
                                  MatrixRotationY(20 * kRad));
  for (uint32_t category : {kCategoryEnemy, kCategoryShadow}) {
    const ActorType t = MakeTestType(category);
    Actor* a = SpawnActor(&t, 5, 6, 7, nullptr, nullptr);
    a->rotation = {10, 20, 25};
    a->spin = {0, 0, 5};
    a->scale = {1, 2, 3};
    a->velocity = {1, 0, 0};
    UpdateActors();
    Matrix want = category == kCategoryShadow ? MatrixMultiply(r, s) : MatrixMultiply(s, r);
    want.m[3][0] = 6;
    want.m[3][1] = 6;
    want.m[3][2] = 7;
    ExpectMatrixNear(a->world, want);
    EXPECT_EQ(a->framePosition, Vec3(6, 6, 7));
    FreeActor(a);
  }
}

TEST_F(ActorTest, OwnMatrixIsLeftToTheHandler) {
  const ActorType t = MakeTestType(0, 0, nullptr, kFlagOwnMatrix);
  Actor* a = SpawnActor(&t, 0, 0, 0, nullptr, nullptr);
  a->world.m[1][1] = 4;
  a->rotation = {0, 90, 0};
  UpdateActors();
  EXPECT_EQ(a->world.m[1][1], 4);
  EXPECT_EQ(a->world.m[0][0], 1);
}

TEST_F(ActorTest, OrientActorBuildsAnUnscaledBasis) {
  const ActorType t = MakeTestType(0, 0, nullptr, kFlagOwnMatrix);
  Actor* a = SpawnActor(&t, 3, 4, 5, nullptr, nullptr);
  a->scale = {9, 9, 9};
  OrientActor(a, {0, 1, 0}, {0, 0, -2});
  Matrix want = Matrix::Identity();
  want.m[0][0] = -1;
  want.m[2][2] = -1;
  want.m[3][0] = 3;
  want.m[3][1] = 4;
  want.m[3][2] = 5;
  ExpectMatrixNear(a->world, want);

  // A zero direction gives zero rows, never NaN.
  OrientActor(a, {0, 1, 0}, {0, 0, 0});
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(a->world.m[r][c], 0.0f);
  }
  EXPECT_EQ(a->world.m[3][3], 1.0f);
}

TEST_F(ActorTest, SharedModelCapacityCapsLiveActors) {
  AddCacheEntry(0, "model\\a.x", 1);
  ModelCacheEntry* b = AddCacheEntry(1, "model\\b.x", 30, 3.0f);
  b->boxMax = {1, 2, 3};
  const ActorType t = MakeTestType(kCategoryEnemy, 1, "model\\b.x", kFlagSharedModel);
  std::vector<Actor*> held;
  for (int i = 0; i < 30; ++i) held.push_back(SpawnActor(&t, 0, 0, 0, nullptr, nullptr));
  for (Actor* a : held) ASSERT_NE(a, nullptr);
  EXPECT_EQ(b->useCount, 30);
  EXPECT_EQ(held[0]->sphereRadius, 3.0f);
  EXPECT_EQ(held[0]->boxMax, Vec3(1, 2, 3));
  EXPECT_EQ(held[0]->cacheUseCount, &b->useCount);

  // The 31st fails and leaves its slot free.
  EXPECT_EQ(SpawnActor(&t, 0, 0, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(gActors[30].state, kActorFree);
  EXPECT_EQ(CountActorsOfType(&t), 30);

  FreeActor(held[4]);
  EXPECT_EQ(b->useCount, 29);
  EXPECT_EQ(held[4]->cacheUseCount, nullptr);
  EXPECT_NE(SpawnActor(&t, 0, 0, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(b->useCount, 30);

  // Giving the model back keeps the actor live without a mesh.
  ReleaseActorModel(held[0]);
  EXPECT_EQ(b->useCount, 29);
  EXPECT_EQ(held[0]->state, kActorLive);
  EXPECT_EQ(held[0]->mesh, nullptr);
  FreeActor(held[0]);
  EXPECT_EQ(b->useCount, 29);

  FreeAllActors();
  EXPECT_EQ(b->useCount, 0);
  EXPECT_EQ(gModelCache[0].useCount, 0);
}

TEST_F(ActorTest, SharedModelSearchFollowsEntryOrder) {
  AddCacheEntry(0, "model\\a.x", 1);
  AddCacheEntry(1, "model\\a.x", 1);
  AddCacheEntry(2, "model\\c.x", 1);
  AddCacheEntry(3, "model\\a.x", 5);  // cut off by the entry before it
  AddCacheEntry(4, "model\\d.x", 1);
  gModelCache[4].mesh = nullptr;  // a row whose model failed to load
  const ActorType a = MakeTestType(0, 0, "model\\a.x", kFlagSharedModel);
  const ActorType upper = MakeTestType(0, 0, "MODEL\\A.X", kFlagSharedModel);
  const ActorType d = MakeTestType(0, 0, "model\\d.x", kFlagSharedModel);
  const ActorType shadow = MakeTestType(kCategoryShadow, 0, nullptr, kFlagSharedModel);

  EXPECT_EQ(SpawnActor(&upper, 0, 0, 0, nullptr, nullptr), nullptr);
  EXPECT_NE(SpawnActor(&a, 0, 0, 0, nullptr, nullptr), nullptr);
  EXPECT_NE(SpawnActor(&a, 0, 0, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(SpawnActor(&a, 0, 0, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(gModelCache[3].useCount, 0);
  EXPECT_EQ(SpawnActor(&d, 0, 0, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(gModelCache[4].useCount, 0);
  // A shadow borrows the model named by its override.
  Actor* s = SpawnActor(&shadow, 0, 0, 0, "model\\c.x", nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(gModelCache[2].useCount, 1);

  ResetActors(nullptr);
  for (const ModelCacheEntry& e : gModelCache) EXPECT_EQ(e.useCount, 0);
}

TEST_F(ActorTest, SphereOverrideAndFailedPrivateModel) {
  const ActorType big = MakeTestType(kCategoryEnemy, 1);
  Actor* a = SpawnActor(&big, 0, 0, 0, nullptr, nullptr);
  a->sphereRadius = 9;
  a->boxMax = {4, 4, 4};
  FreeActor(a);

  // A private model that cannot be loaded leaves no bounds at all, not the
  // previous occupant's.
  const ActorType privateModel = MakeTestType(kCategoryEnemy, 1, "model\\missing.x");
  Actor* b = SpawnActor(&privateModel, 0, 0, 0, nullptr, nullptr);
  ASSERT_EQ(a, b);
  EXPECT_EQ(b->state, kActorLive);
  EXPECT_EQ(b->mesh, nullptr);
  EXPECT_EQ(b->sphereRadius, 0.0f);
  EXPECT_EQ(b->boxMax, Vec3());

  // An override radius gives even a model-less actor a sphere.
  ActorType withSphere = MakeTestType(kCategoryEnemyBullet, 1);
  withSphere.sphereCenter = {0, 1, 0};
  withSphere.sphereRadius = 2.5f;
  Actor* c = SpawnActor(&withSphere, 0, 0, 0, nullptr, nullptr);
  EXPECT_EQ(c->sphereRadius, 2.5f);
  EXPECT_EQ(c->sphereCenter, Vec3(0, 1, 0));
}

TEST_F(ActorTest, ActorTaskCountsItsStartAndRunsThePass) {
  const ActorType t = MakeTestType();
  Actor* a = SpawnActor(&t, 0, 0, 0, nullptr, nullptr);
  Task task{};
  RunActorTask(&task);
  EXPECT_EQ(task.step, kActorTaskRun);
  EXPECT_EQ(task.counter, 1);
  EXPECT_EQ(a->age, 1);
  RunActorTask(&task);
  EXPECT_EQ(task.counter, 1);
  EXPECT_EQ(a->age, 2);
}

TEST_F(ActorTest, FindAndCountSeeOnlyLiveActorsOfTheRecord) {
  const ActorType one = MakeTestType();
  const ActorType twin = one;  // equal values, another record
  SpawnActor(&twin, 0, 0, 0, nullptr, nullptr);
  Actor* first = SpawnActor(&one, 0, 0, 0, nullptr, nullptr);
  Actor* second = SpawnActor(&one, 0, 0, 0, nullptr, nullptr);
  EXPECT_EQ(FindActorByType(&one), first);
  EXPECT_EQ(CountActorsOfType(&one), 2);
  first->state = kActorRelease;
  EXPECT_EQ(FindActorByType(&one), second);
  EXPECT_EQ(CountActorsOfType(&one), 1);
  EXPECT_EQ(CountActorsOfType(&twin), 1);
}

// The report of an unknown step names the actor's slot, its type and the
// step; a type made without a name (as the tests' own) is said to be one.
TEST_F(ActorTest, AnUnknownStepIsReportedWithTheSlotTheTypeAndTheStep) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ActorType named = MakeTestType();
  named.name = "TestTurretType";
  const ActorType unnamed = MakeTestType();
  Actor* first = SpawnActor(&named, 0, 0, 0, nullptr, nullptr);
  Actor* second = SpawnActor(&unnamed, 0, 0, 0, nullptr, nullptr);
  ASSERT_NE(second, nullptr);
  first->step = 7;
  second->step = 12;
  EXPECT_DEBUG_DEATH(ReportUnknownStep(first),
                     "actor 0 \\(TestTurretType\\) is at step 7, which its handler does not know");
  EXPECT_DEBUG_DEATH(ReportUnknownStep(second), "actor 1 \\(an unnamed type\\) is at step 12");
}

}  // namespace
