/*
 * Checks which draw mode an actor gets and whether choosing it used random numbers. Each table row
 * sets up one actor, reseeds the effect stream, asks ChooseDrawMode and then lets EffectDrawsTaken
 * measure how far the stream moved. The reseed has to come directly before the call, and the
 * measurement after it, because measuring takes a value itself. The last test checks that the
 * counted stream stays where it was.
 */
#include "app/app.h"
#include "engine/system/random.h"
#include "game/model_cache.h"
#include "tests/game/actor_fixture.h"

namespace {

using DrawModeTest = ActorPoolTest;

// How many effect-stream values a call took, read from the value that comes
// next (the stream from its seed gives 2438, 4619, 12972, ...).
int EffectDrawsTaken() {
  // If the next value is 4619, index 1, the call took one value. A result of -1 means that the
  // value is not among the first four.
  const int next = NextEffectRandom();
  const int sequence[] = {2438, 4619, 12972, 5945};
  for (int i = 0; i < 4; ++i) {
    if (sequence[i] == next) return i;
  }
  return -1;
}

struct ModeCase {
  const char* name;
  uint32_t category;
  int32_t typeHitPoints;
  int32_t hitPoints;
  int32_t flashTimer;
  int32_t age;
  uint32_t flags;
  int32_t sourceMode;  // -1: no source
  int32_t frameRate;
  int mode;
  int effectDraws;
};

TEST_F(DrawModeTest, FirstRuleThatAppliesChoosesTheMode) {
  const uint32_t keep = kFlagKeepColorsWhenDestroyed;
  // The order of the rules shows where two could apply: a row with 0 hit points and
  // kFlagNoDamageTint keeps its own colours instead of the wreck's. The flash rows have 5 of 10
  // hit points, exactly half, so the blink rule adds no draw. Rows that do ask the stream get
  // 2438, which does not blink, so only effectDraws tells them from rows that never asked.
  const ModeCase cases[] = {
      {"copies its source", kCategoryNone, -1, -1, 0, 0, 0, kDrawHitFlash, 60, kDrawHitFlash, 0},
      {"source ignored", kCategoryEnemy, 10, 10, 0, 0, kFlagIgnoreDrawModeSource, kDrawWreck, 60, kDrawOwn, 0},
      {"source mode out of range", kCategoryEnemy, 10, 10, 0, 0, 0, 7, 60, kDrawOwn, 0},
      {"no tint beats the wreck", kCategoryEnemy, 10, 0, 0, 0, kFlagNoDamageTint, -1, 60, kDrawOwn, 0},
      {"destroyed enemy", kCategoryEnemy, 10, 0, 0, 0, 0, -1, 60, kDrawWreck, 0},
      {"category compared whole", kCategoryEnemy | kCategoryPlayerShot, 0, 0, 0, 0, 0, -1, 60, kDrawOwn, 0},
      {"kept colours may blink", kCategoryEnemy, 50000, 0, 0, 0, keep, -1, 60, kDrawOwn, 1},
      {"shadow", kCategoryShadow, 0, 0, 0, 0, 0, -1, 60, kDrawShadow, 0},
      {"debris", kCategoryDebris, 0, 0, 0, 0, 0, -1, 60, kDrawDebris, 0},
      {"flash on an odd frame", kCategoryEnemy, 10, 5, 10, 1, 0, -1, 60, kDrawHitFlash, 0},
      {"flash off every second frame", kCategoryEnemy, 10, 5, 10, 2, 0, -1, 60, kDrawOwn, 0},
      {"at 30 frames off every third", kCategoryEnemy, 10, 5, 10, 3, 0, -1, 30, kDrawOwn, 0},
      {"at 30 frames on between", kCategoryEnemy, 10, 5, 10, 4, 0, -1, 30, kDrawHitFlash, 0},
      {"low hit points ask the stream", kCategoryEnemy, 100, 40, 0, 65, 0, -1, 60, kDrawOwn, 1},
      {"past the blinking part", kCategoryEnemy, 100, 40, 0, 74, 0, -1, 60, kDrawOwn, 0},
      {"half or more: no blink", kCategoryEnemy, 100, 50, 0, 0, 0, -1, 60, kDrawOwn, 0},
      {"escaping with a timer", kCategoryEnemy, 10000, -1, 5, 0, 0, -1, 60, kDrawOwn, 1},
      {"fighter never blinks", kCategoryPlayerShip, -1, -1, 60, 0, 0, -1, 60, kDrawOwn, 0},
  };
  const int32_t savedRate = gFrameRate;
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    gFrameRate = c.frameRate;
    const ActorType t = MakeTestType(c.category, c.typeHitPoints);
    const ActorType sourceType = MakeTestType();
    Actor* source = SpawnActor(&sourceType, 0, 0, 0, nullptr, nullptr);
    Actor* a = SpawnActor(&t, 0, 0, 0, nullptr, nullptr);
    a->hitPoints = c.hitPoints;
    a->flashTimer = c.flashTimer;
    a->age = c.age;
    // Replaces the whole flag word, so a row's flags are the only ones in effect.
    a->flags = c.flags;
    if (c.sourceMode >= 0) {
      source->drawMode = c.sourceMode;
      a->drawModeSource = source;
    }
    ReseedEffectRandom();
    EXPECT_EQ(ChooseDrawMode(a), c.mode);
    EXPECT_EQ(EffectDrawsTaken(), c.effectDraws);
    // Both actors were spawned from types local to this pass of the loop, so they go before those
    // types do.
    FreeActor(a);
    FreeActor(source);
  }
  gFrameRate = savedRate;
}

TEST_F(DrawModeTest, BlinkComesWithEveryThirdDrawOnAverage) {
  const ActorType t = MakeTestType(kCategoryEnemy, 100);
  Actor* a = SpawnActor(&t, 0, 0, 0, nullptr, nullptr);
  a->hitPoints = 1;
  ReseedEffectRandom();
  // 2438 and 4619 leave 2 over three; 12972 leaves none.
  EXPECT_EQ(ChooseDrawMode(a), kDrawOwn);
  EXPECT_EQ(ChooseDrawMode(a), kDrawOwn);
  EXPECT_EQ(ChooseDrawMode(a), kDrawLowHpBlink);
}

TEST_F(DrawModeTest, ChoosingNeverTouchesTheCountedStream) {
  const ActorType t = MakeTestType(kCategoryEnemy, 100);
  Actor* a = SpawnActor(&t, 0, 0, 0, nullptr, nullptr);
  a->hitPoints = 1;
  ReseedRandom();
  for (int i = 0; i < 100; ++i) {
    a->age = i;
    ChooseDrawMode(a);
  }
  // The count alone would miss a draw that is not counted. The second check catches that, since 41
  // is the first value from the seed.
  EXPECT_EQ(gRandomCallCount, 0);
  EXPECT_EQ(NextRandom(), 41);
}

}  // namespace
