// Engine glows, ribbon trails, smoke emitters and shadows riding on an owner.
#include "game/effects/attached_effects.h"
#include "tests/game/effects/effects_fixture.h"

using namespace attached_words;

namespace {

class AttachedEffectsTest : public EffectsTest {};

TEST_F(AttachedEffectsTest, TrailOfSevenKeepsSixQuadsFadingAlongItsLengthThenFadesOut) {
  Actor* owner = SpawnOwner(0.0f, 10.0f, 0.0f);
  // One unit per frame towards -z, so neighbouring edges of the ribbon end up one unit apart.
  owner->velocity = {0.0f, 0.0f, -1.0f};
  Actor* trail = SpawnTrail(owner, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 7, 0.2f, 0.4f, 0.8f);
  ASSERT_NE(trail, nullptr);
  // The higher slot gives the trail its turn after the owner's, so its newest edge can match the
  // owner's position of the same frame.
  EXPECT_GT(ActorSlot(trail), ActorSlot(owner));

  Frame();
  EXPECT_TRUE(OwnedBillboards(trail->Word(kWordTrailSet), trail).empty());  // one point is no ribbon yet
  Frames(9);
  const TrailRecord& rec = gTrailRecords[trail->Word(kWordRecord)];
  // Ten frames have run, but the history stops at its length of 7. Seven edges bound six quads.
  EXPECT_EQ(rec.current, 7);
  const std::vector<int> quads = OwnedBillboards(trail->Word(kWordTrailSet), trail);
  ASSERT_EQ(quads.size(), 6u);
  for (int j = 0; j < 6; ++j) {
    const Billboard& b = At(quads[j]);
    // Quad 0 is opaque and quad 5 has 1 - 5/7, about 0.29.
    EXPECT_FLOAT_EQ(b.a, 1.0f - static_cast<float>(j) / 7.0f) << j;
    EXPECT_EQ(b.flags & kBillboardWorldCorners, kBillboardWorldCorners);
    EXPECT_EQ(b.destBlend, 2);
    EXPECT_EQ(b.texture, nullptr);
    EXPECT_EQ(b.state, kAnimPlaying);
    EXPECT_FLOAT_EQ(b.b, 0.8f);
    // Corners 2 and 3 use the next older edge, which is also the start of quad j + 1, so the
    // ribbon has no gaps.
    EXPECT_EQ(b.corners[0], rec.hist1[j]);
    EXPECT_EQ(b.corners[1], rec.hist2[j]);
    EXPECT_EQ(b.corners[2], rec.hist1[j + 1]);
    EXPECT_EQ(b.corners[3], rec.hist2[j + 1]);
  }
  // The newest edge is where the owner is now; older ones lie behind it.
  EXPECT_EQ(rec.hist1[0], (Vec3{-1.0f, 10.0f, owner->position.z}));
  EXPECT_FLOAT_EQ(rec.hist1[1].z - rec.hist1[0].z, 1.0f);

  // Stopped: the ribbon is no longer rebuilt and fades 0.04 a frame.
  trail->Word(kWordStopRequest) = 1;
  // Both indices are read now because they are needed after the trail's slot has been freed.
  const int set = trail->Word(kWordTrailSet);
  const int record = trail->Word(kWordRecord);
  Frames(2);
  // Two frames give only one step of fading: the first takes the trail out of rebuilding. From
  // 0.96 the brightest quad needs 24 more steps of 0.04, hence the bounds below.
  EXPECT_FLOAT_EQ(At(quads[0]).a, 0.96f);
  EXPECT_EQ(OwnedBillboards(set, trail).size(), 6u);
  const int more = FramesUntilFree(trail, 40);
  EXPECT_LE(more, 27);
  EXPECT_GE(more, 24);
  EXPECT_EQ(trail->state, kActorFree);
  EXPECT_EQ(gTrailRecords[record].inUse, 0);
  EXPECT_EQ(gParticleSets[set].inUse, 0);
  EXPECT_EQ(gBillboardList->CountBillboards(), 0);
}

TEST_F(AttachedEffectsTest, TrailRefusedDuringTheEntryRunAndReleasedWithoutItsPools) {
  Actor* owner = SpawnOwner(0.0f, 0.0f, 0.0f);
  gRigSpeed = 1.6f;
  EXPECT_EQ(SpawnTrail(owner, 0, 0, 0, 1, 0, 0, 7, 1, 1, 1), nullptr);
  // 1.5 itself still lets a trail start.
  gRigSpeed = 1.5f;

  // No particle set: the trail ends at once and gives its record back.
  for (ParticleSet& s : gParticleSets) s.inUse = 1;
  Actor* trail = SpawnTrail(owner, 0, 0, 0, 1, 0, 0, 7, 1, 1, 1);
  ASSERT_NE(trail, nullptr);
  Frame();
  EXPECT_EQ(trail->state, kActorFree);
  for (const TrailRecord& rec : gTrailRecords) EXPECT_EQ(rec.inUse, 0);

  // No record left: released before it takes a set.
  for (TrailRecord& rec : gTrailRecords) rec.inUse = 1;
  gParticleSets[0].inUse = 0;
  trail = SpawnTrail(owner, 0, 0, 0, 1, 0, 0, 40, 1, 1, 1);
  ASSERT_NE(trail, nullptr);
  Frame();
  EXPECT_EQ(trail->state, kActorFree);
  EXPECT_EQ(gParticleSets[0].inUse, 0);
  EXPECT_EQ(AllocTrailRecord(), -1);
  ResetTrailPool();
  EXPECT_EQ(AllocTrailRecord(), 0);
}

TEST_F(AttachedEffectsTest, ExhaustGlowsLiveTwoFramesAtTheTurnedOffsetWithUncountedJitter) {
  Actor* owner = SpawnOwner(10.0f, 20.0f, 30.0f);
  owner->rotation.y = 90.0f;
  Actor* glow = SpawnExhaustEmitter(owner, 0.0f, 0.0f, 4.0f, 2.0f, 0.5f, 0.0f, 0.0f, 0.2f);
  ASSERT_NE(glow, nullptr);
  ReferenceRandom ref;
  Frame();
  // The jitter is drawn without raising the count, so the reference stream has to be stepped
  // alongside to predict it.
  EXPECT_EQ(gRandomCallCount, 0);
  std::vector<int> shown = OwnedBillboards(glow->Word(kWordSet), glow);
  ASSERT_EQ(shown.size(), 1u);
  const Billboard& b = At(shown[0]);
  // Yaw 90 turns model +z onto world +x; the jitter is within +-0.125 size.
  float jitter[3];
  // Three draws in the order x, y, z. The first value, 41, gives 0.41 x 0.5 - 0.25 = -0.045.
  for (float& j : jitter) j = static_cast<float>(ref.Next() % 101) / 100.0f * 0.5f - 0.25f;
  const Vec3 dir = Vec3TransformNormal({0.0f, 0.0f, 0.2f}, owner->world);
  // Owner x 10 plus the offset of 4 gives 14. The drift of 0.2 is already in, because a new glow
  // also moves in the frame it appears.
  EXPECT_NEAR(b.position.x, 14.0f + jitter[0] + dir.x, 1e-4f);
  EXPECT_NEAR(b.position.y, 20.0f + jitter[1], 1e-4f);
  EXPECT_NEAR(b.position.z, 30.0f + jitter[2], 1e-4f);
  EXPECT_NEAR(dir.x, 0.2f, 1e-6f);
  EXPECT_FLOAT_EQ(b.a, 0.5f);
  EXPECT_EQ(b.destBlend, 2);
  EXPECT_FLOAT_EQ(b.scaleX, 2.0f);
  // The emitter itself sits on the owner; the offset goes only into the billboards.
  EXPECT_EQ(glow->position, owner->position);
  // The uncounted draws advanced the shared stream.
  EXPECT_EQ(NextRandom(), ref.Next());

  Frame();
  shown = OwnedBillboards(glow->Word(kWordSet), glow);
  ASSERT_EQ(shown.size(), 1u);  // the first one faded, a new one took its place
  EXPECT_FLOAT_EQ(At(shown[0]).a, 0.5f);

  const int set = glow->Word(kWordSet);
  StopAttachment(owner, glow);
  EXPECT_LE(FramesUntilFree(glow, 5), 3);
  EXPECT_EQ(gParticleSets[set].inUse, 0);
  EXPECT_EQ(gBillboardList->CountBillboards(), 0);
}

// An owner that leaves without stopping its attachment: the attachment stops
// as if asked, and never follows whoever takes the slot next.
TEST_F(AttachedEffectsTest, AttachmentsStopWhenTheOwnerSlotIsFreedOrTaken) {
  for (const bool reused : {false, true}) {
    ResetActors(nullptr);
    Actor* owner = SpawnOwner(0.0f, 5.0f, 0.0f);
    Actor* glow = SpawnExhaustEmitter(owner, 0, 0, 0, 2.0f, 0.1f, 0, 0, 0);
    Actor* smoke = SpawnSmokeEmitter(owner, 0, 0, 0, 1, 1, 1);
    Actor* trail = SpawnTrail(owner, 0, 0, 0, 1, 0, 0, 7, 1, 1, 1);
    Frames(3);
    FreeActor(owner);
    if (reused) {
      // The newcomer gets the same address as the old owner, so comparing pointers cannot tell
      // them apart. Its x of 500 would show up in any attachment that followed it.
      Actor* other = SpawnActor(&otherType_, 500.0f, 0.0f, 0.0f, nullptr, nullptr);
      ASSERT_EQ(other, owner);
    }
    Frame();
    for (Actor* a : {glow, smoke, trail}) {
      EXPECT_NE(a->position.x, 500.0f) << reused;
      // A trail answers by changing its step, the two emitters by setting their own stop request.
      if (a->type == &TrailType) {
        EXPECT_EQ(a->step, kTrailFade) << reused;
      } else {
        EXPECT_EQ(a->Word(kWordStopRequest), 1) << reused;
      }
    }
    for (Actor* a : {glow, smoke, trail}) EXPECT_LT(FramesUntilFree(a, 80), 80) << reused;
  }
}

TEST_F(AttachedEffectsTest, StopRequestsReachOnlyAnAttachmentOfThatOwner) {
  Actor* owner = SpawnOwner(0.0f, 0.0f, 0.0f);
  Actor* glow = SpawnExhaustEmitter(owner, 0, 0, 0, 2.0f, 0.5f, 0, 0, 0);
  Frame();
  // The glow's slot taken by another owner's glow: the stale reference is left alone.
  Actor* second = SpawnOwner(0.0f, 0.0f, 0.0f);
  // The owner word now names someone else, as it would if the slot had been reused.
  glow->Word(kWordOwner) = second;
  StopAttachment(owner, glow);
  EXPECT_EQ(glow->Word(kWordStopRequest), 0);
  // An actor of another kind in that slot is never written.
  Actor* other = SpawnOwner(0.0f, 0.0f, 0.0f);
  // The owner word matches here, so only the actor's type can hold the write back. The 7 would
  // reveal any write.
  other->Word(kWordOwner) = owner;
  other->Word(kWordStopRequest) = 7;
  StopAttachment(owner, other);
  EXPECT_EQ(other->Word(kWordStopRequest), 7);
  glow->Word(kWordOwner) = owner;
  StopAttachment(owner, glow);
  EXPECT_EQ(glow->Word(kWordStopRequest), 1);
}

TEST_F(AttachedEffectsTest, SmokeStopsOnlyForADestroyedOrReleasedOwner) {
  struct Case {
    const char* what;
    int32_t hitPoints;
    bool releasing;
    bool partOfAnother;
    bool stops;
  } cases[] = {{"releasing", 10, true, false, true},
               {"destroyed", 0, false, false, true},
               {"destroyed part", 0, false, true, false},
               {"alive", 10, false, false, false}};
  for (const Case& c : cases) {
    // Clears what the previous case left, such as an emitter that was not stopped, before slots
    // and sets are handed out again.
    ResetActors(nullptr);
    ResetParticleSets();
    gBillboardList->ResetBillboards();
    Actor* owner = SpawnOwner(0.0f, 10.0f, 0.0f);
    Actor* smoke = SpawnSmokeEmitter(owner, 0.0f, 0.0f, 0.0f, 0.3f, 0.3f, 0.3f);
    ASSERT_NE(smoke, nullptr);
    Frames(17);  // puffs at ages 0, 8 and 16
    const int set = smoke->Word(kWordSet);
    std::vector<int> puffs = OwnedBillboards(set, smoke);
    ASSERT_EQ(puffs.size(), 3u) << c.what;
    // The first puff has been stepped 17 times, its birth frame included: opacity 0.5 - 0.17 =
    // 0.33 and size 5 + 3.4 = 8.4.
    EXPECT_NEAR(At(puffs[0]).a, 0.5f - 17 * 0.01f, 1e-5f);
    EXPECT_NEAR(At(puffs[0]).scaleX, 5.0f + 17 * 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(At(puffs[0]).r, 0.3f);

    owner->hitPoints = c.hitPoints;
    // Any non-null source marks the owner as part of another actor; pointing at itself is enough
    // here.
    if (c.partOfAnother) owner->drawModeSource = owner;
    // An owner released by another actor is still in its slot for one turn.
    gTestTurn = [&](Actor* a) {
      if (c.releasing) a->state = kActorRelease;
    };
    owner->state = c.releasing ? kActorRelease : kActorLive;
    Frame();
    // The function refers to this loop's locals, so it must not stay installed after them.
    gTestTurn = nullptr;
    EXPECT_EQ(smoke->Word(kWordStopRequest), c.stops ? 1 : 0) << c.what;
    if (c.stops) {
      // The puffs left fade out; the last one was born at age 16.
      const int left = FramesUntilFree(smoke, 60);
      // A puff lasts about 50 frames. The last one has had two of them by now, which leaves about
      // 48 and some room for the release.
      EXPECT_GE(left, 47) << c.what;
      EXPECT_LE(left, 51) << c.what;
      EXPECT_EQ(gParticleSets[set].inUse, 0) << c.what;
    } else {
      // Brings the run to 25 frames, so the emitter reaches age 24 and adds a fourth puff, while
      // the oldest is only halfway through its fade.
      Frames(7);
      EXPECT_EQ(OwnedBillboards(set, smoke).size(), 4u) << c.what;
    }
  }
}

TEST_F(AttachedEffectsTest, PuffsLiveFiftyFramesRisingFromTheJitteredOffset) {
  Actor* owner = SpawnOwner(0.0f, 10.0f, 0.0f);
  Actor* smoke = SpawnSmokeEmitter(owner, 0.0f, 2.0f, 0.0f, 1, 1, 1);
  ReferenceRandom ref;
  Frame();
  const int first = OwnedBillboards(smoke->Word(kWordSet), smoke)[0];
  float jitter[3];
  // The range is -5 to 4.9: the first value, 41, gives 4.1 - 5 = -0.9. The 0.5 added to y below is
  // the first frame's rise.
  for (float& j : jitter) j = static_cast<float>(ref.Next() % 100) / 10.0f - 5.0f;
  EXPECT_NEAR(At(first).position.x, jitter[0], 1e-5f);
  EXPECT_NEAR(At(first).position.y, 12.0f + jitter[1] + 0.5f, 1e-5f);
  EXPECT_NEAR(At(first).position.z, jitter[2], 1e-5f);
  EXPECT_EQ(gRandomCallCount, 0);
  // Stopping now keeps later puffs from being born, so the watched billboard cannot be handed to a
  // new one when it is freed.
  smoke->Word(kWordStopRequest) = 1;
  // Starts at 1 because the frame that made the puff is already part of its life.
  int frames = 1;
  while (At(first).state != kAnimFree && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_NEAR(frames, 50, 1);
}

TEST_F(AttachedEffectsTest, RisingSmokeLiesFlatAtHeightTwo) {
  Actor* owner = SpawnOwner(0.0f, 30.0f, 0.0f);
  Actor* smoke = SpawnRisingSmokeEmitter(owner, 0.0f, 0.0f, 0.0f, 1, 1, 1);
  Frame();
  const std::vector<int> puffs = OwnedBillboards(smoke->Word(kWordSet), smoke);
  ASSERT_EQ(puffs.size(), 1u);
  const Billboard& b = At(puffs[0]);
  // The height is 2 plus one rise of 0.5, although the owner is at 30. The upward direction
  // checked below is what lays the sprite flat.
  EXPECT_FLOAT_EQ(b.position.y, 2.5f);
  EXPECT_EQ(b.orientation, kBillboardFaceDirection);
  EXPECT_EQ(b.direction, (Vec3{0.0f, 10.0f, 0.0f}));
  EXPECT_FLOAT_EQ(b.scaleX, 15.2f);
  EXPECT_EQ(b.frames, gEffectSprites[kSpriteGroundRing].frames);
  // A destroyed owner does not stop it.
  owner->hitPoints = 0;
  Frame();
  EXPECT_EQ(smoke->Word(kWordStopRequest), 0);
}

class ShadowTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    // The entry must exist before a shadow is spawned with this model name; its useCount then
    // shows whether shadows give the model back.
    entry_ = AddCacheEntry(0, "model\\owner.x", 4);
    gAfterimage = 1;
  }
  Actor* SpawnShadow(Actor* owner) {
    Actor* shadow = SpawnActor(&ShadowType, owner->position.x, 0.1f, owner->position.z, "model\\owner.x", nullptr);
    EXPECT_NE(shadow, nullptr);
    // The owner is filled in after the spawn but before the shadow's first turn, which needs it.
    shadow->Word(kWordOwner) = owner;
    return shadow;
  }
  ModelCacheEntry* entry_ = nullptr;
};

TEST_F(ShadowTest, FollowsTheOwnerOffsetByItsHeightAndFlickersAtTheFullRate) {
  Actor* owner = SpawnOwner(10.0f, 40.0f, -20.0f);
  owner->rotation = {5.0f, 30.0f, 10.0f};
  Actor* shadow = SpawnShadow(owner);
  struct Case {
    int32_t frameRate;
    int32_t cooldown;
    bool hiddenEven, hiddenOdd;
  } cases[] = {
      {60, 0, false, true}, {30, 0, false, false}, {15, 0, false, false}, {30, 5, true, true}, {60, 5, true, true}};
  for (const Case& c : cases) {
    gFrameRate = c.frameRate;
    gBombCooldown = c.cooldown;
    for (const uint32_t frame : {100u, 101u}) {
      // Set by hand instead of through Frame, because the flicker depends on whether the counter
      // is odd. At rate 60 the odd frames are hidden, at 30 and 15 none, and a running
      // gBombCooldown hides both.
      gFrameCounter = frame;
      UpdateActors();
      EXPECT_EQ((shadow->flags & kFlagHidden) != 0, frame % 2 == 0 ? c.hiddenEven : c.hiddenOdd)
          << c.frameRate << " " << c.cooldown << " " << frame;
    }
  }
  // The shadow moves by a quarter of the owner's height: 10 + 40/4 = 20 on x and -20 - 40/4 = -30
  // on z. Its own height stays at 0.1.
  EXPECT_EQ(shadow->position, (Vec3{20.0f, 0.1f, -30.0f}));
  EXPECT_EQ(shadow->rotation, owner->rotation);
  EXPECT_FLOAT_EQ(shadow->scale.y, 0.01f);
  EXPECT_EQ(entry_->useCount, 1);

  // Detached: released in its next turn, giving its model use back.
  DetachShadow(owner, shadow);
  EXPECT_EQ(shadow->Word(kWordOwner), nullptr);
  UpdateActors();
  // Leaving takes two passes: the shadow is still live after the first, and the second frees the
  // slot and returns the model use.
  EXPECT_EQ(shadow->state, kActorLive);
  UpdateActors();
  EXPECT_EQ(shadow->state, kActorFree);
  EXPECT_EQ(entry_->useCount, 0);
}

TEST_F(ShadowTest, WithShadowsOffItFollowsWithoutAModel) {
  gShadow = 0;
  Actor* owner = SpawnOwner(0.0f, 8.0f, 0.0f);
  Actor* shadow = SpawnShadow(owner);
  // The spawn takes a model use even with shadows off; the first turn gives it back and carries on
  // without a mesh.
  EXPECT_EQ(entry_->useCount, 1);
  Frame();
  EXPECT_EQ(shadow->mesh, nullptr);
  EXPECT_EQ(entry_->useCount, 0);
  owner->position.x = 4.0f;
  Frame();
  // 4 + 8/4 = 6, the same quarter of the height as with a model.
  EXPECT_FLOAT_EQ(shadow->position.x, 6.0f);
  // An owner that vanished without detaching ends the shadow too.
  FreeActor(owner);
  Frames(2);
  EXPECT_EQ(shadow->state, kActorFree);
}

}  // namespace
