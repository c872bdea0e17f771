// Explosions, their fragments, debris and the ending barrage.
#include <cmath>

#include "game/effects/explosions.h"
#include "tests/game/effects/effects_fixture.h"

using namespace explosion_words;

namespace {

// Steps explosions, debris and the ending barrage one frame at a time and checks the random draws,
// billboards, particle sets and camera shake they leave. A test spawns an actor, writes its
// parameters, and only then runs Frame, because the first update already reads them and takes a
// particle set. The particles live in the set named by the actor's word, not in the actor. Where
// one test runs several scenes, the shared pools are emptied between them, and a reference
// generator replays the game's draws to predict the results.
class ExplosionsTest : public EffectsTest {
 protected:
  Actor* Explode(float x, float y, float z, const ExplosionParams& p) {
    Actor* e = SpawnActor(&ExplosionType, x, y, z, nullptr, nullptr);
    EXPECT_NE(e, nullptr);
    if (e != nullptr) WriteExplosionParams(e, p);
    return e;
  }
  // Here fireCount is the number of emission frames and perFrame the particles thrown on each.
  // Rise follows size, and any field not written here, such as flashVariant, is left for the test
  // to set.
  static ExplosionParams Params(float size, int fireCount, int perFrame, float smokeFraction, int fragments = 0) {
    ExplosionParams p;
    p.size = size;
    p.rise = size;
    p.fireCount = fireCount;
    p.fragmentCount = fragments;
    p.particleScale = 1.0f;
    p.perFrame = perFrame;
    p.smokeFraction = smokeFraction;
    p.fragmentScale = 1.0f;
    p.fireTexture = 1;
    return p;
  }
  // Tells sprites apart by the address of their frame table. The state test keeps out free
  // billboards, whatever table they still point to.
  static int CountWithFrames(const AnimFrame* frames) {
    int n = 0;
    for (const Billboard& b : gBillboardList->billboards) n += b.state != kAnimFree && b.frames == frames;
    return n;
  }
};

// The draws of every particle in order: the kind (fire phase only), then
// rotation and speed (fire) or tint, rotation and speed (smoke), then pitch,
// yaw and the radius jitter.
TEST_F(ExplosionsTest, EveryEmissionFrameDrawsInTheOrderOfItsParticles) {
  // The products cut down to the last fire-phase frame. For 2 * 0.98 = 1.96 it is 1, so both
  // frames are in the phase; for 4 * 0.25 it is 1, so frames 2 and 3 give smoke only; with 1.0
  // every frame is in it. The last case has perFrame 0, which still throws one particle.
  struct Case {
    int fireCount, perFrame;
    float smokeFraction;
  } cases[] = {{2, 6, 0.98f}, {4, 3, 0.25f}, {3, 2, 1.0f}, {2, 0, 0.5f}};
  for (const Case& c : cases) {
    ResetActors(nullptr);
    ResetParticleSets();
    gBillboardList->ResetBillboards();
    ReseedRandom();
    ReferenceRandom ref;
    Explode(0.0f, 10.0f, 0.0f, Params(20.0f, c.fireCount, c.perFrame, c.smokeFraction));
    const int lastFire = static_cast<int>(static_cast<float>(c.fireCount) * c.smokeFraction);
    int expectedDraws = 0, expectedFire = 0, expectedSmoke = 0;
    for (int k = 0; k < c.fireCount; ++k) {
      for (int n = 0; n < (c.perFrame > 0 ? c.perFrame : 1); ++n) {
        bool fire = false;
        if (k <= lastFire) {
          // The draw stands left of the || so that it is consumed even when a fraction of 1.0
          // forces fire. Otherwise five of the eight remainders, 3 to 7, give fire.
          fire = ref.Next() % 8 >= 3 || c.smokeFraction == 1.0f;
          ++expectedDraws;
        }
        const int own = fire ? 2 : 3;
        // With the kind draw counted, a fire particle costs 1 + 2 + 3 = 6 draws and a smoke
        // particle of the fire phase 1 + 3 + 3 = 7. Smoke after that phase has no kind draw and
        // costs 6.
        for (int d = 0; d < own + 3; ++d) ref.Next();
        expectedDraws += own + 3;
        (fire ? expectedFire : expectedSmoke) += 1;
      }
      Frame();
      EXPECT_EQ(gRandomCallCount, expectedDraws) << c.fireCount << " " << c.smokeFraction << " frame " << k;
    }
    // These counts match only while no particle has been freed, so they are taken right after the
    // last emission frame.
    EXPECT_EQ(CountWithFrames(gEffectSprites[kSpriteFireA].frames), expectedFire) << c.fireCount;
    EXPECT_EQ(CountWithFrames(gEffectSprites[kSpriteSmoke].frames), expectedSmoke) << c.fireCount;
    if (c.smokeFraction == 1.0f) {
      EXPECT_EQ(expectedSmoke, 0);
    }
    // The emission is over: no further draws while the particles fade.
    Frames(5);
    EXPECT_EQ(gRandomCallCount, expectedDraws);
  }
}

TEST_F(ExplosionsTest, ParticlesFireAndSmokeLookAsThrown) {
  Actor* e = Explode(5.0f, 10.0f, -5.0f, Params(24.0f, 2, 4, 0.5f));
  Frame();
  // The set index is valid only after the first Frame, when the explosion has taken its set.
  const ParticleSet& set = gParticleSets[e->Word(kWordSet)];
  int seen = 0;
  // Slot 0 is for the ground ring and slot 1 for the flash, so the four particles of the first
  // frame fill slots 2 to 5 and slot 6 is still empty.
  for (int i = 2; i < 6; ++i) {
    const Billboard& b = At(set.billboards[i]);
    ASSERT_NE(b.state, kAnimFree);
    // The owner is the actor's address kept as an integer. It tells an explosion's particles from
    // those of fragments in the same set.
    EXPECT_EQ(set.owners[i], reinterpret_cast<intptr_t>(e));
    const bool fire = b.frames == gEffectSprites[kSpriteFireA].frames;
    EXPECT_EQ(b.texture, nullptr);  // no texture cache here
    EXPECT_EQ(b.destBlend, fire ? 2 : 6);
    EXPECT_EQ(b.loop, fire ? 0 : 1);
    EXPECT_FLOAT_EQ(set.valuesD[i], 0.45f);  // 0.2, grown once
    EXPECT_FLOAT_EQ(b.scaleX, 0.45f);
    EXPECT_FLOAT_EQ(b.a, fire ? 1.0f : 0.79f);
    if (fire) {
      EXPECT_FLOAT_EQ(b.g, 0.018f);
      // The thrown speed of 0.4 to 0.8 has been damped once by 0.98, giving 0.392 to 0.784.
      EXPECT_GE(set.valuesE[i], 0.4f * 0.98f - 1e-5f);
      EXPECT_LE(set.valuesE[i], 0.8f * 0.98f + 1e-5f);
    } else {
      EXPECT_FLOAT_EQ(b.r, b.g);
      EXPECT_GE(set.valuesA[i], 0.2f - 1e-6f);
      EXPECT_LE(set.valuesA[i], 0.6f + 1e-6f);
    }
    // Within the first frame's radius jitter of the centre, pushed on by its speed.
    EXPECT_LE(Vec3Length(b.position - Vec3{5.0f, 10.0f, -5.0f}), 2.5f + 0.8f + 1e-3f);
    ++seen;
  }
  EXPECT_EQ(seen, 4);
  EXPECT_EQ(set.billboards[6], -1);
  // The flash sits toward the camera.
  const Billboard& flash = At(set.billboards[1]);
  EXPECT_EQ(flash.frames, gEffectSprites[kSpriteFlash].frames);
  EXPECT_FLOAT_EQ(flash.b, 0.6f);
  // One fade step: 0.8 - 0.025 = 0.775.
  EXPECT_FLOAT_EQ(flash.a, 0.775f);
  EXPECT_NEAR(flash.scaleX, 24.0f * 0.82f - 0.05f, 1e-4f);
  EXPECT_GT(flash.position.z, -5.0f);
}

TEST_F(ExplosionsTest, FlashOnlyRingOnlyNearTheGroundAndEndsWhenAllHasFaded) {
  // No emission frames: only the flash, which fades from 0.8 by 0.025.
  Actor* e = Explode(0.0f, 50.0f, 0.0f, Params(20.0f, 0, 4, 0.5f));
  Frame();
  const int set = e->Word(kWordSet);
  EXPECT_EQ(gBillboardList->CountBillboards(), 1);
  EXPECT_NE(gParticleSets[set].billboards[1], -1);
  EXPECT_EQ(gRandomCallCount, 0);
  // The Frame above is added to the count. Fading 0.8 by 0.025 takes 32 steps; the bounds 33 and
  // 35 leave room for rounding and for the frame that frees the actor.
  const int frames = 1 + FramesUntilFree(e, 60);
  EXPECT_GE(frames, 33);
  EXPECT_LE(frames, 35);
  EXPECT_EQ(gParticleSets[set].inUse, 0);
  // Getting the same index back shows that the set can be used again. The call also claims it, so
  // the mark is cleared by hand afterwards.
  EXPECT_EQ(AllocParticleSet(), set);
  gParticleSets[set].inUse = 0;

  struct Case {
    float y;
    // The limit is strict: 4.9 has a ring, 5.0 has none, and a height below the ground still
    // counts as near it.
    bool ring;
  } cases[] = {{4.9f, true}, {5.0f, false}, {-3.0f, true}};
  for (const Case& c : cases) {
    ResetActors(nullptr);
    ResetParticleSets();
    gBillboardList->ResetBillboards();
    Actor* x = Explode(7.0f, c.y, 9.0f, Params(32.0f, 3, 2, 0.5f));
    // With three emission frames the ring must still be missing after two.
    Frames(2);
    const ParticleSet& ps = gParticleSets[x->Word(kWordSet)];
    EXPECT_EQ(ps.billboards[0], -1) << c.y;
    Frame();  // the last emission frame
    // Must be fatal, because slot 0 is used as a billboard index below and -1 is not one.
    ASSERT_EQ(ps.billboards[0] != -1, c.ring) << c.y;
    if (!c.ring) continue;
    const Billboard& ring = At(ps.billboards[0]);
    // The ring takes x and z from the explosion but lies at height 2, whatever the explosion's own
    // height. Its direction points straight up, so it lies flat.
    EXPECT_EQ(ring.position, (Vec3{7.0f, 2.0f, 9.0f}));
    EXPECT_EQ(ring.orientation, kBillboardFaceDirection);
    EXPECT_EQ(ring.direction, (Vec3{0.0f, 10.0f, 0.0f}));
    EXPECT_FLOAT_EQ(ring.scaleX, 0.1f + 2.0f);
    EXPECT_FLOAT_EQ(ring.a, 0.49f);
    // Below the ground every particle is thrown upward.
    if (c.y < 0.0f) {
      for (int i = 2; i < kParticlesPerSet; ++i) {
        if (ps.billboards[i] != -1) {
          EXPECT_GT(At(ps.billboards[i]).position.y, c.y) << i;
        }
      }
    }
  }
}

TEST_F(ExplosionsTest, FragmentsShareTheSetWhichIsFreedOnlyWhenEverySlotIsEmpty) {
  Actor* e = Explode(0.0f, 20.0f, 0.0f, Params(10.0f, 4, 3, 0.5f, 3));
  Frame();
  const int set = e->Word(kWordSet);
  std::vector<Actor*> fragments;
  for (Actor& a : gActors) {
    if (a.state == kActorLive && a.type == &ExplosionFragmentType) fragments.push_back(&a);
  }
  ASSERT_EQ(fragments.size(), 3u);
  for (Actor* f : fragments) {
    EXPECT_EQ(f->Word(kWordSet), set);
    EXPECT_GE(f->Word(kWordSize), 10.0f * 2.5f - 1e-4f);
    EXPECT_LE(f->Word(kWordSize), 10.0f * 3.2f + 1e-4f);
    // Bigger fragments burn for more frames: size 25 gives 4 * 2.5 = 10, and size 32 gives 4 * 3.2
    // = 12.8, cut to 12.
    EXPECT_EQ(f->Word(kWordFireCount), static_cast<int>(4.0f * (f->Word(kWordSize) / 10.0f)));
    const Vec3 dir = f->Vec(kWordDirection);
    EXPECT_NEAR(Vec3Length(dir), 1.0f, 1e-5f);
    EXPECT_GT(dir.y, 0.0f);  // below 45 a fragment is thrown upward
  }
  bool fragmentFireSeen = false;
  int frames = 1;
  // The explosion actor outlives its own emission, since it holds the set for its fragments too.
  // The limit of 400 ends the loop if the set never empties.
  while (e->state != kActorFree && frames < 400) {
    Frame();
    ++frames;
    for (Actor* f : fragments) {
      if (f->state == kActorLive && !OwnedBillboards(set, f).empty()) fragmentFireSeen = true;
      if (f->state == kActorLive) {
        EXPECT_GE(f->position.y, 0.0f);
      }
    }
    if (e->state != kActorFree) {
      EXPECT_EQ(gParticleSets[set].inUse, 1);
    }
  }
  EXPECT_TRUE(fragmentFireSeen);
  EXPECT_EQ(e->state, kActorFree);
  EXPECT_EQ(gParticleSets[set].inUse, 0);
  for (int i = 0; i < kParticlesPerSet; ++i) EXPECT_EQ(gParticleSets[set].billboards[i], -1);
}

TEST_F(ExplosionsTest, WithoutASetNothingIsShownAndAFullPoolStopsTheFragments) {
  // Marks every set as taken, so the explosion's first update finds none and the actor ends there
  // without a draw.
  for (ParticleSet& s : gParticleSets) s.inUse = 1;
  Actor* e = Explode(0.0f, 20.0f, 0.0f, Params(10.0f, 4, 3, 0.5f, 3));
  e->Word(kWordFlashVariant) = 2;
  Frame();
  EXPECT_EQ(e->state, kActorFree);
  EXPECT_EQ(gRandomCallCount, 0);
  EXPECT_EQ(gCameraShake.x, 0.0f);
  EXPECT_EQ(gBillboardList->CountBillboards(), 0);

  ResetParticleSets();
  e = Explode(0.0f, 20.0f, 0.0f, Params(10.0f, 4, 3, 0.5f, 3));
  // Filled after the explosion has its own slot, so only the fragments find no room.
  FillPool();
  Frame();
  EXPECT_EQ(CountActorsOfType(&ExplosionFragmentType), 0);
  EXPECT_NE(e->state, kActorFree);
}

TEST_F(ExplosionsTest, GroundShakeAlternatesWithOneExplosionAndHoldsWithTwo) {
  ExplosionParams p = Params(20.0f, 4, 5, 0.9f);
  p.flashVariant = 2;
  Explode(0.0f, 0.0f, 0.0f, p);
  Frame();  // frame 0: set to 5, then flipped on the even frame
  EXPECT_EQ(gCameraShake.x, -5.0f);
  Frame();  // odd
  EXPECT_EQ(gCameraShake.x, -5.0f);
  Frame();
  EXPECT_EQ(gCameraShake.x, 5.0f);

  ResetActors(nullptr);
  ResetParticleSets();
  gBillboardList->ResetBillboards();
  gCameraShake = {};
  gFrameCounter = 0;
  // Two explosions flip the sign twice on an even frame, so -5 goes to 5 and back to -5, and the
  // shake does not alternate. The frame counter was set to 0 above because the flip depends on its
  // parity.
  Explode(0.0f, 0.0f, 0.0f, p);
  Explode(50.0f, 0.0f, 0.0f, p);
  Frame();  // 5 and flipped, then 5 again (it was not above 0) and flipped
  EXPECT_EQ(gCameraShake.x, -5.0f);
  Frame();
  Frame();
  EXPECT_EQ(gCameraShake.x, -5.0f);
}

TEST_F(ExplosionsTest, DebrisTumblesBouncesAndEndsAfterNinetyFrames) {
  ModelCacheEntry* one = AddCacheEntry(0, "model\\hahen1.x", 300);
  ModelCacheEntry* two = AddCacheEntry(1, "model\\hahen2.x", 300);
  for (const int level : {0, 3}) {
    ResetActors(nullptr);
    one->useCount = two->useCount = 0;
    ReseedRandom();
    gEffectLevel = level;
    ReferenceRandom ref;
    SpawnDebris(0.0f, 1.0f, 0.0f, 2.0f, 0.0f, -1.0f, 0.0f, 10.0f, 0.0f, -4.0f);
    // The kind is the first draw, and the three scales follow in the order x, y, z. Each scale is
    // 1 to 2.995, for example a remainder of 100 gives 100 / 200 + 1 = 1.5.
    const bool odd = ref.Next() % 2 != 0;
    Actor* d = FindActorByType(odd ? &Debris1Type : &Debris2Type);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(gRandomCallCount, 4);
    for (float s : {d->scale.x, d->scale.y, d->scale.z})
      EXPECT_FLOAT_EQ(s, static_cast<float>(ref.Next() % 400) / 200.0f + 1.0f);
    Frame();
    // Down 2 and onto the ground: back up at half the fall speed.
    EXPECT_EQ(d->position.y, 0.0f);
    EXPECT_FLOAT_EQ(d->Word(kWordDebrisDirection.Y()), 1.0f);
    EXPECT_FLOAT_EQ(d->Word(kWordDebrisFall), 0.08166667f / 2.0f);
    EXPECT_EQ(d->rotation, (Vec3{10.0f, 0.0f, -4.0f}));
    EXPECT_EQ((d->flags & kFlagHidden) != 0, level >= 3);
    const int frames = 1 + FramesUntilFree(d, 200);
    EXPECT_EQ(frames, 92);
  }
  // A full pool: the kind is drawn, the scales are not.
  ReseedRandom();
  FillPool();
  // Only the kind has been drawn when the spawn fails, hence one draw and not four.
  SpawnDebris(0, 0, 0, 1, 0, 1, 0, 0, 0, 0);
  EXPECT_EQ(gRandomCallCount, 1);
}

TEST_F(ExplosionsTest, BarrageWaitsThenSweepsWithVolleysGrowingToTen) {
  AddCacheEntry(0, "model\\hahen1.x", 3000);
  AddCacheEntry(1, "model\\hahen2.x", 3000);
  Actor* barrage = SpawnActor(&EndingBarrageType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  Frames(340);
  EXPECT_EQ(CountActorsOfType(&ExplosionType), 0);
  EXPECT_EQ(gRandomCallCount, 0);
  Frame();
  EXPECT_EQ(gBarrageCount == 1 || gBarrageCount == 2, true);
  EXPECT_FLOAT_EQ(barrage->position.z, 100.0f - 4.0f);
  std::vector<int> sizes;
  int last = gBarrageCount;
  for (int f = 0; f < 400 && sizes.size() < 12; ++f) {
    const int before = CountActorsOfType(&ExplosionType);
    const int counted = gRandomCallCount;
    Frame();
    // The count moves on after a volley, so the value before the frame is the volley's size: a
    // step from 3 to 4 records 3. At 10 the count stands still, and a rise in live explosions is
    // the sign instead.
    if (gBarrageCount != last || (last == 10 && CountActorsOfType(&ExplosionType) > before)) {
      sizes.push_back(last);
      // The counter has already moved on when Frame returns, so an even value here means an odd
      // frame was run.
      EXPECT_EQ(gFrameCounter % 2, 0u);  // the volley came on an odd frame
      EXPECT_GT(gRandomCallCount, counted);
    }
    last = gBarrageCount;
    // It sweeps ahead at 4 a frame until 400 ahead of the rig.
    EXPECT_GE(barrage->position.z, -400.0f - 4.0f);
  }
  ASSERT_GE(sizes.size(), 10u);
  for (size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(sizes[i], i < 10 ? static_cast<int>(i) + 1 : 10) << i;
  Frames(150);
  EXPECT_FLOAT_EQ(barrage->position.z, -400.0f);
}

}  // namespace
