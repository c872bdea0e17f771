// Stand-ins for the small pieces the enemy handlers share, until their own
// file lands. Delete this file then.
#include <cmath>

#include "app/app.h"
#include "engine/graphics/camera.h"
#include "game/actor.h"
#include "game/enemies/enemy_kit.h"
#include "game/play_scene.h"

void TakeHitPoints(Actor* victim, int damage) {
  // A victim already at 0 is left untouched, and 10 damage on 4 hit points leaves 0, not -6.
  if (victim->hitPoints <= 0) return;
  victim->hitPoints -= damage;
  if (victim->hitPoints < 0) victim->hitPoints = 0;
}

bool IsOutsideScreen(const Vec3& p, float margin) {
  float s[2];
  ProjectToScreen(&p, s);
  const float x = s[0] * gScaleX;
  const float y = s[1] * gScaleY;
  // The margin widens the screen here: with 64, an x from -64 to width + 64 still counts as
  // inside.
  return x < -margin || x > gScreenWidth + margin || y < -margin || y > gScreenHeight + margin;
}

bool IsWellOnScreen(const Vec3& p, float margin) {
  float s[2];
  ProjectToScreen(&p, s);
  const float x = s[0] * gScaleX;
  const float y = s[1] * gScaleY;
  return x >= margin && x < gScreenWidth - margin && y >= margin && y < gScreenHeight - margin;
}

Vec3 PlayerPosition() { return gPlayerActor != nullptr ? gPlayerActor->position : Vec3{}; }

Vec3 HeadingVector(float yawDegrees) {
  const float t = yawDegrees * 0.017453292f;
  return {sinf(t), 0.0f, cosf(t)};
}

bool IsLiveOfType(const Actor* ref, const ActorType* type) {
  return ref != nullptr && ref->state == kActorLive && ref->type == type;
}

bool IsAttachmentOf(const Actor* ref, const ActorType* type, const Actor* owner) {
  // The order matters: a null reference or a reused slot of another type fails the first test, so
  // word 60 is read as an owner only on a live actor of the expected type.
  return IsLiveOfType(ref, type) && ref->Ref(60) == owner;
}
