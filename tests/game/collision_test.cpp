/*
 * Checks the overlap query between actors and the pushes built on it, with actors placed by hand
 * in the shared pool. SphereAt and BoxAt spawn an actor and write its world matrix directly, so a
 * test moves an actor by replacing world and needs no update pass. Find asks for the first overlap
 * from slot 0, while tests that care where the scan stops pass their own cursor to FindCollision.
 * The push tests then read velocity, spin and the word at kWordPushed, which carries a contact
 * from one call to the next.
 */
#include <cmath>

#include "game/collision.h"
#include "tests/game/actor_fixture.h"

namespace {

using CollisionTest = ActorPoolTest;

// The masses decide the kicks expected below, which fit 2000 divided by the kicked actor's own
// mass: 2 for this type and the fighter, 2000 for a bullet of mass 1.
const ActorType kEnemy = [] {
  ActorType t = MakeTestType(kCategoryEnemy, 10);
  t.mass = 1000.0f;
  return t;
}();
const ActorType kBullet = [] {
  ActorType t = MakeTestType(kCategoryEnemyBullet, 1);
  t.mass = 1.0f;
  return t;
}();
const ActorType kFighter = [] {
  ActorType t = MakeTestType(kCategoryPlayerShip, -1);
  t.mass = 1000.0f;
  return t;
}();
const ActorType kBeam = [] {
  ActorType t = MakeTestType(kCategoryLaserBeam, -1);
  t.mass = 100000.0f;
  return t;
}();

// The query finds a sphere through world, so world has to be written along with the position.
// framePosition equal to position stands for no motion this frame; the spin tests pull the two
// apart.
Actor* SphereAt(const ActorType* type, Vec3 p, float radius) {
  Actor* a = SpawnActor(type, p.x, p.y, p.z, nullptr, nullptr);
  a->sphereRadius = radius;
  a->world = MatrixTranslation(p.x, p.y, p.z);
  a->framePosition = p;
  return a;
}

// The spawn position comes from the translation row of the matrix, which keeps position and world
// in agreement. The box corners stay in the actor's own space and are turned and scaled by world.
Actor* BoxAt(const ActorType* type, const Matrix& world, Vec3 boxMin, Vec3 boxMax) {
  Actor* a = SpawnActor(type, world.m[3][0], world.m[3][1], world.m[3][2], nullptr, nullptr);
  a->flags |= kFlagBoxCollision;
  a->boxMin = boxMin;
  a->boxMax = boxMax;
  a->world = world;
  a->framePosition = a->position;
  return a;
}

// The cursor starts at 0 on each call and is then dropped, so repeated calls do not continue one
// another.
Actor* Find(const Actor* self, uint32_t mask = 0xFFFFFFFF) {
  int cursor = 0;
  return FindCollision(self, mask, &cursor);
}

const Vec3 kUnitMin = {-1, -1, -1};
const Vec3 kUnitMax = {1, 1, 1};

// The reach is 0.8 x (10 + 5) = 12, and a distance of exactly 12 still counts as contact.
TEST_F(CollisionTest, SpheresMeetAtEightTenthsOfTheirRadii) {
  Actor* self = SphereAt(&kEnemy, {0, 0, 0}, 10);
  Actor* other = SphereAt(&kEnemy, {12, 0, 0}, 5);
  EXPECT_EQ(Find(self), other);
  other->world = MatrixTranslation(12.01f, 0, 0);
  EXPECT_EQ(Find(self), nullptr);
  // The radius is not scaled with the actor, but the centre follows world.
  other->sphereCenter = {-1, 0, 0};
  // The centre offset of -1 scales to -3, which puts the sphere at 15.5 - 3 = 12.5, out of reach.
  // With a scaled radius the reach would be 0.8 x (10 + 15) = 20 and this would hit. At 14.9 the
  // centre is at 11.9, inside 12.
  other->world = MatrixMultiply(MatrixScaling(3, 3, 3), MatrixTranslation(15.5f, 0, 0));
  EXPECT_EQ(Find(self), nullptr);
  other->world = MatrixMultiply(MatrixScaling(3, 3, 3), MatrixTranslation(14.9f, 0, 0));
  EXPECT_EQ(Find(self), other);
}

TEST_F(CollisionTest, SphereAgainstBoxIsStrict) {
  Actor* box = BoxAt(&kEnemy, Matrix::Identity(), kUnitMin, kUnitMax);
  Actor* sphere = SphereAt(&kEnemy, {5, 0, 0}, 5);  // 0.8 x 5 = 4: touches the face
  EXPECT_EQ(Find(sphere), nullptr);
  EXPECT_EQ(Find(box), nullptr);
  // The sphere now reaches in to 4.99 - 4 = 0.99, past the face at 1, and the answer is the same
  // whichever of the two asks.
  sphere->world = MatrixTranslation(4.99f, 0, 0);
  EXPECT_EQ(Find(sphere), box);
  EXPECT_EQ(Find(box), sphere);
}

TEST_F(CollisionTest, RotatedAndScaledBox) {
  // Ten units long along its own x, turned so that x points along -z.
  const Matrix world = MatrixMultiply(MatrixScaling(10, 1, 1), MatrixRotationY(90 * 0.017453292f));
  Actor* box = BoxAt(&kEnemy, world, kUnitMin, kUnitMax);
  struct Case {
    Vec3 at;
    bool hit;
  };
  // In the world the box spans -10 to 10 on z and -1 to 1 on x, and each sphere reaches 0.8 x 1.25
  // = 1. A sphere at x 1.5 comes in to 0.5 and hits; at x 2.5 it stops at 1.5, and at z -21 it
  // stops at -20.
  const Case cases[] = {
      {{0, 0, -9.5f}, true}, {{0, 0, 9.5f}, true}, {{0, 0, -21}, false}, {{1.5f, 0, 0}, true}, {{2.5f, 0, 0}, false},
  };
  for (const Case& c : cases) {
    Actor* s = SphereAt(&kEnemy, c.at, 1.25f);
    EXPECT_EQ(Find(s) == box, c.hit) << c.at.x << " " << c.at.z;
    // Leaves the box alone in the pool, so that the next sphere has nothing else to meet.
    FreeActor(s);
  }
}

TEST_F(CollisionTest, BoxAgainstBoxTriesOnlySelfsCorners) {
  Actor* small = BoxAt(&kEnemy, Matrix::Identity(), kUnitMin, kUnitMax);
  Actor* big = BoxAt(&kEnemy, MatrixTranslation(0.5f, 0, 0), {-10, -10, -10}, {10, 10, 10});
  // The small box's corners lie inside the big one, which spans -9.5 to 10.5 on x, but the big
  // box's corners are all outside the small one. The result therefore depends on which actor asks.
  EXPECT_EQ(Find(small), big);
  EXPECT_EQ(Find(big), nullptr);

  // Crossing bars: no corner of either lies inside the other.
  FreeActor(small);
  FreeActor(big);
  // The bars share the cube around the origin, yet the corners of this one have x = -10 or 10
  // while the other spans only -1 to 1.
  Actor* alongX = BoxAt(&kEnemy, Matrix::Identity(), {-10, -1, -1}, {10, 1, 1});
  Actor* alongZ = BoxAt(&kEnemy, Matrix::Identity(), {-1, -1, -10}, {1, 1, 10});
  EXPECT_EQ(Find(alongX), nullptr);
  EXPECT_EQ(Find(alongZ), nullptr);
}

TEST_F(CollisionTest, SingularWorldMeansNoOverlap) {
  // A scale of 0 on x leaves the matrix without an inverse, so no point can be taken back into
  // this box's own space.
  Actor* flat = BoxAt(&kEnemy, MatrixScaling(0, 1, 1), kUnitMin, kUnitMax);
  Actor* sphere = SphereAt(&kEnemy, {0, 0, 0}, 2);
  Actor* box = BoxAt(&kEnemy, MatrixTranslation(0.5f, 0, 0), kUnitMin, kUnitMax);
  int cursor = 0;
  // The sphere meets only the regular box; the flat box finds nothing.
  EXPECT_EQ(FindCollision(sphere, kCategoryEnemy, &cursor), box);
  EXPECT_EQ(Find(flat), nullptr);
  cursor = 0;
  EXPECT_EQ(FindCollision(box, kCategoryEnemy, &cursor), sphere);
  // The flat box holds the lowest slot, so the scans above that start at 0 had to pass over it to
  // reach their hits.
  EXPECT_EQ(ActorSlot(flat), 0);
}

// Each step changes one condition and most put it back afterwards, so that a miss has a single
// cause.
TEST_F(CollisionTest, WhatTheQueryIgnores) {
  Actor* self = SphereAt(&kEnemy, {0, 0, 0}, 5);
  Actor* other = SphereAt(&kBullet, {1, 0, 0}, 5);
  EXPECT_EQ(Find(self, kCategoryEnemyBullet), other);
  EXPECT_EQ(Find(self, kCategoryEnemy | kCategoryPlayerShip), nullptr);

  other->flags |= kFlagNoCollision;
  EXPECT_EQ(Find(self), nullptr);
  other->flags &= ~static_cast<uint32_t>(kFlagNoCollision);

  self->flags |= kFlagNoCollision;
  // A self that does not collide is turned away before the scan, which leaves the caller's cursor
  // where it was. The zero radius at the end behaves alike.
  int cursor = 3;
  EXPECT_EQ(FindCollision(self, 0xFFFFFFFF, &cursor), nullptr);
  EXPECT_EQ(cursor, 3);
  self->flags &= ~static_cast<uint32_t>(kFlagNoCollision);

  other->state = kActorRelease;
  EXPECT_EQ(Find(self), nullptr);
  other->state = kActorLive;

  other->sphereRadius = 0;
  EXPECT_EQ(Find(self), nullptr);
  other->flags |= kFlagBoxCollision;  // a box needs no radius
  other->boxMin = kUnitMin;
  other->boxMax = kUnitMax;
  EXPECT_EQ(Find(self), other);

  self->sphereRadius = 0;
  cursor = 0;
  EXPECT_EQ(FindCollision(self, 0xFFFFFFFF, &cursor), nullptr);
  EXPECT_EQ(cursor, 0);
}

TEST_F(CollisionTest, CursorWalksEveryOverlap) {
  const ActorType filler = MakeTestType();
  // Slots 0 to 12 are filled first, so self lands in 13. Each slot freed below is then the lowest
  // free one, and the next spawn takes it.
  for (int i = 0; i < 13; ++i) SpawnActor(&filler, 0, 0, 0, nullptr, nullptr);
  Actor* self = SphereAt(&kEnemy, {0, 0, 0}, 5);
  for (int slot : {5, 9, 12}) {
    FreeActor(&gActors[slot]);
    SphereAt(&kBullet, {1, 0, 0}, 1);
  }
  // A bullet out of reach between them.
  FreeActor(&gActors[7]);
  SphereAt(&kBullet, {50, 0, 0}, 1);

  std::vector<int> found;
  int cursor = 0;
  while (Actor* hit = FindCollision(self, kCategoryEnemyBullet, &cursor)) {
    EXPECT_EQ(ActorSlot(hit), cursor);
    found.push_back(cursor);
    // A hit leaves the cursor on its own slot, so the caller must step past it; otherwise the same
    // actor would be found again without end.
    ++cursor;
  }
  EXPECT_EQ(found, (std::vector<int>{5, 9, 12}));
  EXPECT_EQ(cursor, kActorCount);
}

TEST_F(CollisionTest, DistancesUseUnrotatedCentres) {
  Actor* a = SphereAt(&kEnemy, {0, 0, 0}, 1);
  a->sphereCenter = {0, 3, 0};
  a->world = MatrixRotationZ(90 * 0.017453292f);
  Actor* b = SphereAt(&kEnemy, {4, 0, 0}, 1);
  // From the unturned centre (0, 3, 0) to (4, 0, 0) is 5. Turning the centre with world would put
  // it on the x axis and give another distance.
  EXPECT_FLOAT_EQ(DistanceBetweenActors(a, b), 5.0f);
  const Vec3 p = {0, 3, 4};
  EXPECT_FLOAT_EQ(DistanceActorToPoint(a, &p), 4.0f);
  const Vec3 u = {1, 5, 2};
  const Vec3 v = {3, 7, -1};
  // 1 x 3 + 2 x -1 = 1; the y parts, 5 and 7, are left out.
  EXPECT_FLOAT_EQ(DotXZ(&u, &v), 1.0f);
}

TEST_F(CollisionTest, ContactPushKicksBothApartOncePerPair) {
  Actor* self = SphereAt(&kEnemy, {0, 0, 0}, 10);
  Actor* other = SphereAt(&kEnemy, {10, 0, 0}, 10);
  // One call handles both sides of the pair and marks both, which is why the other's later call
  // must not kick again.
  ResolveContactPush(self, kCategoryEnemy);
  EXPECT_EQ(self->velocity, Vec3(-2, 0, 0));
  EXPECT_EQ(other->velocity, Vec3(2, 0, 0));
  EXPECT_EQ(self->Word(kWordPushed), 1);
  EXPECT_EQ(other->Word(kWordPushed), 1);

  // The other's own attempt this frame only clears its flag.
  ResolveContactPush(other, kCategoryEnemy);
  EXPECT_EQ(other->Word(kWordPushed), 0);
  EXPECT_EQ(self->velocity, Vec3(-2, 0, 0));
  EXPECT_EQ(other->velocity, Vec3(2, 0, 0));

  // No contact: the flag is cleared and nothing moves.
  other->world = MatrixTranslation(100, 0, 0);
  ResolveContactPush(self, kCategoryEnemy);
  EXPECT_EQ(self->Word(kWordPushed), 0);
  EXPECT_EQ(self->velocity, Vec3(-2, 0, 0));
}

TEST_F(CollisionTest, ContactPushByMass) {
  Actor* fighter = SphereAt(&kFighter, {0, 0, 0}, 10);
  Actor* bullet = SphereAt(&kBullet, {0, 0, -5}, 1);
  // The push runs along the line between the two, away from the partner, and each side's speed
  // follows its own mass, not the partner's.
  ResolveContactPush(fighter, 0x3C);
  EXPECT_EQ(fighter->velocity, Vec3(0, 0, 2));
  EXPECT_EQ(bullet->velocity, Vec3(0, 0, -2000));
}

TEST_F(CollisionTest, LaserBeamIsNeverMoved) {
  Actor* fighter = SphereAt(&kFighter, {0, 0, 0}, 10);
  Actor* beam = BoxAt(&kBeam, MatrixTranslation(3, 0, 0), kUnitMin, kUnitMax);
  // The difference from framePosition counts as motion and gives the contact a spin; world is
  // unchanged, so the overlap is too.
  fighter->position = {0, 0, 1};  // moved by its handler this frame
  ResolveContactPush(fighter, 0x3C);
  EXPECT_EQ(fighter->velocity, Vec3(-2, 0, 0));
  EXPECT_NE(fighter->spin.y, 0.0f);
  EXPECT_EQ(beam->velocity, Vec3());
  EXPECT_EQ(beam->spin, Vec3());
  // The beam is still marked as pushed, although neither its velocity nor its spin changes.
  EXPECT_EQ(beam->Word(kWordPushed), 1);
}

TEST_F(CollisionTest, StackedActorsGetNoKick) {
  Actor* self = SphereAt(&kEnemy, {5, 0, 5}, 10);
  // The two differ only in height, so their horizontal distance is 0 and there is no direction to
  // push in. Dividing by that distance would give NaN.
  Actor* other = SphereAt(&kEnemy, {5, 3, 5}, 10);
  ResolveContactPush(self, kCategoryEnemy);
  EXPECT_EQ(self->velocity, Vec3());
  EXPECT_EQ(other->velocity, Vec3());
  EXPECT_FALSE(std::isnan(self->spin.y));
  EXPECT_FALSE(std::isnan(other->spin.y));
  ApplySeparationPush(self, kCategoryEnemy);
  EXPECT_EQ(self->velocity, Vec3());
}

TEST_F(CollisionTest, SpinKickSigns) {
  struct Case {
    Vec3 selfMotion;
    Vec3 otherAt;
    Vec3 otherMotion;
    float selfSpin;
    float otherSpin;
  };
  // Enemies of mass 1000: a kick of 2 degrees per frame.
  const Case cases[] = {
      {{0, 0, 1}, {5, 0, 0}, {0, 0, 0}, -2, 2},  {{0, 0, 1}, {5, 0, 0}, {0, 0, -1}, -2, -2},
      {{0, 0, 1}, {-5, 0, 0}, {0, 0, 0}, 2, -2}, {{0, 0, 1}, {-5, 0, 0}, {0, 0, 1}, 2, -2},
      {{0, 0, 1}, {-5, 0, 0}, {0, 0, -1}, 2, 2},
  };
  for (const Case& c : cases) {
    Actor* self = SphereAt(&kEnemy, {0, 0, 0}, 10);
    Actor* other = SphereAt(&kEnemy, c.otherAt, 10);
    self->position = self->framePosition + c.selfMotion;
    other->position = other->framePosition + c.otherMotion;
    ResolveContactPush(self, kCategoryEnemy);
    EXPECT_EQ(self->spin.y, c.selfSpin) << c.otherAt.x << " " << c.otherMotion.z;
    EXPECT_EQ(other->spin.y, c.otherSpin) << c.otherAt.x << " " << c.otherMotion.z;
    FreeActor(self);
    FreeActor(other);
  }
}

TEST_F(CollisionTest, SeparationPushMovesOnlySelf) {
  Actor* self = SphereAt(&kBullet, {0, 0, 0}, 5);
  Actor* other = SphereAt(&kBullet, {3, 0, 4}, 5);
  // The offset (3, 0, 4) has length 5, so the push is (-0.6, 0, -0.8), of length 1 even for a
  // bullet of mass 1. No flag is set, so this push does not use up a contact push.
  ApplySeparationPush(self, kCategoryEnemyBullet);
  EXPECT_FLOAT_EQ(self->velocity.x, -0.6f);
  EXPECT_FLOAT_EQ(self->velocity.z, -0.8f);
  EXPECT_EQ(other->velocity, Vec3());
  EXPECT_EQ(self->Word(kWordPushed), 0);
  EXPECT_EQ(other->Word(kWordPushed), 0);
}

}  // namespace
