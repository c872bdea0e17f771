/*
 * Chooses a turn by measuring how far the target lies from points set around the actor and letting
 * the nearest decide; the entry points differ in the heading, probe length and angle they feed in.
 */
#include "game/enemies/steering.h"

#include "game/actor.h"
#include "game/enemies/enemy_kit.h"

namespace {

float ProbeDistance(const Actor* a, const Vec3& target, float length, float headingDegrees) {
  return Vec3Length(target - (a->position + HeadingVector(headingDegrees) * length));
}

int SteerByProbes(const Actor* a, const Vec3& target, float heading, float step) {
  const float d0 = ProbeDistance(a, target, 2.0f, heading);
  const float dPlus = ProbeDistance(a, target, 2.0f, heading + step);
  const float dMinus = ProbeDistance(a, target, 2.0f, heading - step);
  // Ties favour a turn: distances 5, 5, 5 give 1, so 0 needs both side probes strictly farther
  // than the middle one.
  if (dPlus <= d0 && dPlus <= dMinus) return 1;
  if (dMinus <= d0) return -1;
  return 0;
}

}  // namespace

int SteerTowardPoint(const Actor* a, Vec3 target) { return SteerByProbes(a, target, a->rotation.y, 10.0f); }

int SteerTowardPointByStep(const Actor* a, Vec3 target, float stepDegrees) {
  return SteerByProbes(a, target, a->rotation.y, stepDegrees);
}

int SteerHeadingTowardPoint(const Actor* a, Vec3 target, float headingDegrees) {
  return SteerByProbes(a, target, headingDegrees, 10.0f);
}

int SteerHeadingTowardPointWide(const Actor* a, Vec3 target, float headingDegrees) {
  const float dPlus = ProbeDistance(a, target, 10.0f, headingDegrees + 20.0f);
  const float dMinus = ProbeDistance(a, target, 10.0f, headingDegrees - 20.0f);
  // Beyond 10000 units the plus side cannot win, so the answer is then -1.
  return dPlus <= dMinus && dPlus <= 10000.0f ? 1 : -1;
}
