#include "game/enemies/enemy_parts.h"

#include "app/app.h"
#include "engine/system/random.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/explosions.h"
#include "game/enemies/enemy_kit.h"
#include "game/play_scene.h"

void AttachShadow(Actor* owner) {
  Actor* shadow = SpawnActor(&ShadowType, owner->position.x, 0.1f, owner->position.z, owner->type->modelFile, owner);
  if (shadow == nullptr) return;
  shadow->Ref(60) = owner;
  owner->Ref(88) = shadow;
}

void DetachShadow(Actor* owner) {
  Actor* shadow = owner->Ref(88);
  if (IsAttachmentOf(shadow, &ShadowType, owner)) shadow->Ref(60) = nullptr;
}

void StopAttachment(Actor* owner, int word, const ActorType* type) {
  Actor* attachment = owner->Ref(word);
  if (IsAttachmentOf(attachment, type, owner)) attachment->Int(74) = 1;
}

namespace {

float DrawSpread() {
  const int r = NextRandom() % 200;
  return static_cast<float>(r - 100);
}

}  // namespace

void ThrowDebris(const Actor* a, int count, float factor, float addedSpeed) {
  for (int i = 0; i < count; ++i) {
    Vec3 dir;
    dir.x = DrawSpread();
    dir.y = DrawSpread();
    dir.z = DrawSpread();
    dir = Vec3Normalize(dir);
    Vec3 spin;
    spin.z = DrawSpread() / 4.0f;
    spin.y = DrawSpread() / 4.0f;
    spin.x = DrawSpread() / 4.0f;
    const int r = NextRandom() % 100;
    const float speed = (static_cast<float>(r) / 50.0f + 0.5f + addedSpeed) * factor;
    SpawnDebris(a->position.x, a->position.y, a->position.z, speed, dir.x, dir.y, dir.z, spin.x, spin.y, spin.z);
  }
}

void BlinkWhileDying(Actor* a) {
  // A frame rate of 0 would leave nothing to divide by: every frame shows.
  const int32_t period = (gFrameRate > 0 ? gLogicRate / gFrameRate : 0) + 1;
  if (a->age % period != 0) {
    a->flags |= kFlagHidden;
  } else {
    a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  }
}

Vec3 PointAheadOfPlayer(float distance) {
  if (gPlayerActor == nullptr) return PlayerPosition();
  const Matrix& w = gPlayerActor->world;
  return gPlayerActor->position - Vec3{w.m[2][0], w.m[2][1], w.m[2][2]} * distance;
}

float DistanceToPlayer(const Actor* a) {
  return gPlayerActor != nullptr ? DistanceBetweenActors(a, gPlayerActor) : 0.0f;
}

bool MayFireAt(const Actor* a, float distanceToPlayer, float minDistance) {
  return distanceToPlayer > minDistance && IsWellOnScreen(a->position, 32.0f);
}

bool IsPastNearEdge(const Actor* a, float margin) { return a->position.z > gPlayfieldCorners[2].z + margin; }

void BankForTurn(Actor* a, int turn, float maxBank, float rate) {
  float& roll = a->rotation.z;
  if (turn < 0) {
    if (maxBank > roll) {
      roll += rate;
    } else {
      roll = maxBank;
    }
  } else if (turn > 0) {
    if (-maxBank < roll) {
      roll -= rate;
    } else {
      roll = -maxBank;
    }
  } else if (roll > 0.0f) {
    roll = roll - 1.0f < 0.0f ? 0.0f : roll - 1.0f;
  } else if (roll < 0.0f) {
    roll = roll + 1.0f > 0.0f ? 0.0f : roll + 1.0f;
  }
}
