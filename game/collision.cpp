/*
 * Finds overlaps between live actors and turns them into pushes. A query describes self once, then
 * walks the slots of the wanted categories and tests each candidate as a sphere or a box,
 * according to its flag. The push functions take the first hit of such a walk and change velocity
 * and spin, not position. They rely on framePosition for the direction.
 */
#include "game/collision.h"

#include "game/actor.h"
#include "game/effects/sparks.h"
#include "game/play_scene.h"
#include "game/player_shots.h"

namespace {

constexpr float kRadiusFactor = 0.8f;

Vec3 ToVec3(const Vec4& v) { return {v.x, v.y, v.z}; }

bool UsesBox(const Actor* a) { return (a->flags & kFlagBoxCollision) != 0; }

// A sphere of radius r around p (in the box's model space) overlaps the box
// only when it reaches strictly inside it on every axis.
bool SphereInBox(const Vec3& p, float r, const Vec3& boxMin, const Vec3& boxMax) {
  return p.x + r > boxMin.x && p.x - r < boxMax.x && p.y + r > boxMin.y && p.y - r < boxMax.y && p.z + r > boxMin.z &&
         p.z - r < boxMax.z;
}

bool PointInBox(const Vec3& p, const Vec3& boxMin, const Vec3& boxMax) {
  return p.x > boxMin.x && p.x < boxMax.x && p.y > boxMin.y && p.y < boxMax.y && p.z > boxMin.z && p.z < boxMax.z;
}

// What the query needs of self, worked out once per call.
struct SelfShape {
  bool box;
  Vec3 centre;      // sphere: world centre
  float radius;     // sphere: 0.8 of the model radius
  bool invertible;  // box: whether self's world has an inverse
  Matrix inverse;   // box: world to self's model space
  Vec3 corners[8];  // box: self's corners in the world
};

SelfShape DescribeSelf(const Actor* self) {
  SelfShape s{};
  s.box = UsesBox(self);
  if (!s.box) {
    s.centre = ToVec3(Vec3Transform(self->sphereCenter, self->world));
    s.radius = kRadiusFactor * self->sphereRadius;
    return s;
  }
  s.invertible = MatrixInverse(&s.inverse, self->world);
  for (int i = 0; i < 8; ++i) {
    // The three bits of i choose minimum or maximum for x, y and z: i = 5 gives maximum x, minimum
    // y and maximum z.
    const Vec3 corner = {(i & 1) ? self->boxMax.x : self->boxMin.x, (i & 2) ? self->boxMax.y : self->boxMin.y,
                         (i & 4) ? self->boxMax.z : self->boxMin.z};
    s.corners[i] = ToVec3(Vec3Transform(corner, self->world));
  }
  return s;
}

// Two spheres are compared in the world; any pair with a box is compared in that box's model
// space, where its sides line up with the axes. Spheres that just touch count as a hit, while
// contact with a box must be strictly inside.
bool Overlaps(const SelfShape& self, const Actor* selfActor, const Actor* other) {
  if (!self.box && !UsesBox(other)) {
    const Vec3 centre = ToVec3(Vec3Transform(other->sphereCenter, other->world));
    return Vec3Length(centre - self.centre) <= self.radius + kRadiusFactor * other->sphereRadius;
  }
  if (self.box && !UsesBox(other)) {
    // A world without an inverse (a zero scale) overlaps nothing.
    if (!self.invertible) return false;
    const Vec3 centre = ToVec3(Vec3Transform(ToVec3(Vec3Transform(other->sphereCenter, other->world)), self.inverse));
    return SphereInBox(centre, kRadiusFactor * other->sphereRadius, selfActor->boxMin, selfActor->boxMax);
  }
  Matrix inverse;
  if (!MatrixInverse(&inverse, other->world)) return false;
  if (!self.box) {
    const Vec3 centre = ToVec3(Vec3Transform(self.centre, inverse));
    return SphereInBox(centre, self.radius, other->boxMin, other->boxMax);
  }
  // Only self's corners are tried against the other box.
  for (const Vec3& corner : self.corners) {
    if (PointInBox(ToVec3(Vec3Transform(corner, inverse)), other->boxMin, other->boxMax)) return true;
  }
  return false;
}

// Points from the second argument toward the first, with height ignored, so adding it to a
// velocity drives the first actor away.
Vec3 FlatDirection(const Vec3& from, const Vec3& to) { return Vec3Normalize({from.x - to.x, 0.0f, from.z - to.z}); }

void SprayContactSparks(const Vec3& at) {
  SpawnSparkSpray(at.x, at.y, at.z, 1.0f, 0.35f, 0.0f, 1.0f, 24, 5, 0.0f, 0.0f, 0.0f, 0.93f, 1);
}

}  // namespace

// The search starts at the cursor's own slot, so a caller that wants the next hit must advance the
// cursor by one first, or it gets the same actor again. An actor without collision or without a
// size returns null and leaves the cursor alone.
Actor* FindCollision(const Actor* self, uint32_t categoryMask, int* cursor) {
  if (self->flags & kFlagNoCollision) return nullptr;
  if (!UsesBox(self) && self->sphereRadius <= 0.0f) return nullptr;
  const SelfShape shape = DescribeSelf(self);
  if (*cursor >= kActorCount) return nullptr;
  for (*cursor = NextSlotInCategories(categoryMask, *cursor); *cursor < kActorCount;
       *cursor = NextSlotInCategories(categoryMask, *cursor + 1)) {
    Actor* other = &gActors[*cursor];
    if (other->flags & kFlagNoCollision) continue;
    if (other->state != kActorLive || other == self) continue;
    if ((other->type->category & categoryMask) == 0) continue;
    if (!UsesBox(other) && other->sphereRadius <= 0.0f) continue;
    if (Overlaps(shape, self, other)) return other;
  }
  return nullptr;
}

float DistanceBetweenActors(const Actor* a, const Actor* b) {
  return Vec3Length((a->position + a->sphereCenter) - (b->position + b->sphereCenter));
}

float DistanceActorToPoint(const Actor* a, const Vec3* p) { return Vec3Length(*p - (a->position + a->sphereCenter)); }

float DotXZ(const Vec3* a, const Vec3* b) { return a->x * b->x + a->z * b->z; }

// A flag on both actors limits the kicks. A call that finds self already pushed only clears the
// flag, so lasting contact kicks on every other call, and the partner's own call does not double
// the push.
void ResolveContactPush(Actor* self, uint32_t categoryMask) {
  int cursor = 0;
  Actor* other = FindCollision(self, categoryMask, &cursor);
  if (other == nullptr || self->Word(kWordPushed) != 0) {
    self->Word(kWordPushed) = 0;
    return;
  }
  const bool selfIsBeam = self->type->category == kCategoryLaserBeam;
  const bool otherIsBeam = other->type->category == kCategoryLaserBeam;
  const float selfMass = self->type->mass;
  const float otherMass = other->type->mass;

  // A zero direction (two actors stacked on one spot) gives no kick.
  const Vec3 d = FlatDirection(self->framePosition, other->framePosition);
  Vec3 kickSelf;
  Vec3 kickOther;
  if (!selfIsBeam) {
    // Both sides get 2000 divided by their own mass, so a mass of 100 gains a speed of 20 and a
    // lighter actor gains more. Laser beams are never moved.
    kickSelf = d * (1000.0f / selfMass * 2.0f);
    self->velocity += kickSelf;
  }
  if (!otherIsBeam) {
    kickOther = d * (2000.0f / otherMass);
    other->velocity -= kickOther;
  }

  SprayContactSparks(self->position - kickSelf);
  if (!otherIsBeam) SprayContactSparks(other->position + kickOther);

  const Vec3 selfMotion = self->position - self->framePosition;
  const Vec3 a = Vec3Normalize({selfMotion.x, 0.0f, selfMotion.z});
  const Vec3 towardOther = other->position - self->framePosition;
  const Vec3 b = Vec3Normalize({towardOther.x, 0.0f, towardOther.z});
  // The sign tells on which side of self's path the other lies. Moving along -z with the other at
  // +x gives -1, so s is 2 and a mass of 100 gains 20 of spin.
  const float s = (a.z * b.x - a.x * b.z) < 0.0f ? 2.0f : -2.0f;
  if (!selfIsBeam) self->spin.y += s * 1000.0f / selfMass;
  if (!otherIsBeam) {
    const Vec3 otherMotion = other->position - other->framePosition;
    // Opposed motions spin both actors the same way; otherwise the other one turns against self.
    if (DotXZ(&selfMotion, &otherMotion) < 0.0f) {
      other->spin.y += s * 1000.0f / otherMass;
    } else {
      other->spin.y -= s * 1000.0f / otherMass;
    }
  }

  self->Word(kWordPushed) = 1;
  other->Word(kWordPushed) = 1;
  // Tests self only, so the hit comes from the player's own call.
  if (self == gPlayerActor && self->flashTimer == 0) HitPlayer();
}

void ApplySeparationPush(Actor* self, uint32_t categoryMask) {
  int cursor = 0;
  Actor* other = FindCollision(self, categoryMask, &cursor);
  if (other == nullptr) return;
  // Has no flag and ignores mass: each call during an overlap adds a speed of 1, which builds up
  // until they part.
  self->velocity += FlatDirection(self->framePosition, other->framePosition) * 1.0f;
}
