// Small pieces every enemy, projectile and turret handler shares: damage,
// screen tests, the fighter's position and checks on stored references.
#pragma once

#include <cstdint>

#include "game/actor.h"
#include "platform/maths.h"

// The words every flying enemy keeps in the same place, read by the shared
// steering pieces (enemy_parts.h); its dying mark, thrust and smoke emitter
// (kWordDying, kWordThrust, kWordSmoke) and its score (kWordScore and
// kWordMultiplier) are in game/actor.h.
namespace enemy_words {
constexpr FloatWord kWordSpeedFactor{63};  // eased back to 1 after a swerve
constexpr IntWord kWordAvoiding{69};       // swerving round an obstacle ahead
constexpr FloatWord kWordMaxBank{70};      // degrees
constexpr FloatWord kWordBankRate{71};     // degrees per frame
constexpr FloatWord kWordTurnStep{72};     // yaw spin per frame of turning
// The attachments an enemy may carry: exhaust emitters and a trail (and its
// smoke in kWordSmoke).
constexpr RefWord kWordLeftExhaust{84};
constexpr RefWord kWordRightExhaust{85};
constexpr RefWord kWordTrail{86};
}  // namespace enemy_words

// How far a shot-down craft sinks each frame on its way to the ground.
constexpr float kSinkRate = 0.16333334f;

// Takes damage off a victim that still has hit points, never below 0.
void TakeHitPoints(Actor* victim, int damage);
// The world point projected to the back buffer lies more than `margin`
// pixels outside it on some side (or behind the camera).
bool IsOutsideScreen(const Vec3& p, float margin);
// margin <= x < width - margin and margin <= y < height - margin.
bool IsWellOnScreen(const Vec3& p, float margin);
// How the fighter is looked up once it may be gone: its release frees its
// slot, which a later spawn may take.
enum FighterLookup : uint8_t {
  // Only while its slot still holds a live fighter, else null: the stage
  // bosses stop aiming at it once it is gone.
  kLiveFighter,
  // Whatever its slot holds: the enemies and the mid-bosses go on aiming there
  // after the fighter is gone.
  kFighterSlot,
};
// The fighter by `lookup`; null before the stage has set one up.
Actor* FindFighter(FighterLookup lookup);
// Its position; the origin while FindFighter(lookup) is null.
Vec3 FighterPosition(FighterLookup lookup);
// The horizontal unit vector (sin yaw, 0, cos yaw) for a yaw in degrees: the
// way a craft with that yaw faces away from.
Vec3 HeadingVector(float yawDegrees);
// ... and that actor's owner word is still `owner`.
bool IsAttachmentOf(const Actor* ref, const ActorType* type, const Actor* owner);
