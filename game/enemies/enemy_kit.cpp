/*
 * Gives enemy handlers their damage, screen and fighter lookups. The two screen tests share one
 * projection, and FighterPosition rests on FindFighter, so both treat a departed fighter by the
 * same lookup rule.
 */
#include "game/enemies/enemy_kit.h"

#include <cmath>

#include "engine/graphics/camera.h"
#include "engine/system/frame_state.h"
#include "game/actor.h"
#include "game/play_scene.h"

namespace {

void ScreenPosition(const Vec3& p, float* sx, float* sy) {
  float s[2];
  // Scaling brings the projected point into the units of gScreenWidth and gScreenHeight, which the
  // screen tests compare it with.
  ProjectToScreen(&p, s);
  *sx = s[0] * gScaleX;
  *sy = s[1] * gScaleY;
}

}  // namespace

void TakeHitPoints(Actor* victim, int damage) {
  if (victim->hitPoints <= 0) return;
  victim->hitPoints -= damage;
  if (victim->hitPoints < 0) victim->hitPoints = 0;
}

bool IsOutsideScreen(const Vec3& p, float margin) {
  float x, y;
  ScreenPosition(p, &x, &y);
  return x < -margin || x > gScreenWidth + margin || y < -margin || y > gScreenHeight + margin;
}

bool IsWellOnScreen(const Vec3& p, float margin) {
  float x, y;
  ScreenPosition(p, &x, &y);
  return x >= margin && x < gScreenWidth - margin && y >= margin && y < gScreenHeight - margin;
}

Actor* FindFighter(FighterLookup lookup) {
  Actor* f = gPlayerActor;
  if (lookup == kFighterSlot || f == nullptr) return f;
  // The slot may hold another actor by now, so state and category must both match, and the type is
  // checked for null before its category is read.
  if (f->state != kActorLive || f->type == nullptr) return nullptr;
  return f->type->category == kCategoryPlayerShip ? f : nullptr;
}

Vec3 FighterPosition(FighterLookup lookup) {
  const Actor* f = FindFighter(lookup);
  return f != nullptr ? f->position : Vec3{};
}

Vec3 HeadingVector(float yawDegrees) {
  const float t = yawDegrees * kDegreesToRadians;
  return {sinf(t), 0.0f, cosf(t)};
}

bool IsAttachmentOf(const Actor* ref, const ActorType* type, const Actor* owner) {
  return IsLiveOfType(ref, type) && ref->Word(kWordOwner) == owner;
}
