// Stand-ins for the probe-steering functions, until their own file lands.
// Delete this file then.
#include <cmath>

#include "game/actor.h"
#include "game/enemies/steering.h"

namespace {

float ProbeDistance(const Actor* a, const Vec3& target, float length, float angle) {
  // Degrees to radians; heading 0 lies along +z and 90 along +x. The probe keeps the actor's
  // height, so a height gap never changes which probe is nearest.
  const float t = angle * 0.017453292f;
  const Vec3 p = a->position + Vec3{sinf(t), 0.0f, cosf(t)} * length;
  return Vec3Length(target - p);
}

int ChooseTurn(const Actor* a, const Vec3& target, float length, float centre, float step) {
  const float d0 = ProbeDistance(a, target, length, centre);
  const float dPlus = ProbeDistance(a, target, length, centre + step);
  const float dMinus = ProbeDistance(a, target, length, centre - step);
  // A target 10 units along +z with centre 0 and step 10 gives 8 against about 8.04 on both sides,
  // hence 0. At 10 units along -z the sides tie below the middle, and the tie goes to 1.
  if (dPlus <= d0 && dPlus <= dMinus) return 1;
  if (dMinus <= d0) return -1;
  return 0;
}

}  // namespace

int SteerTowardPoint(const Actor* a, Vec3 target) { return ChooseTurn(a, target, 2.0f, a->rotation.y, 10.0f); }

int SteerTowardPointByStep(const Actor* a, Vec3 target, float stepDegrees) {
  return ChooseTurn(a, target, 2.0f, a->rotation.y, stepDegrees);
}

int SteerHeadingTowardPoint(const Actor* a, Vec3 target, float headingDegrees) {
  return ChooseTurn(a, target, 2.0f, headingDegrees, 10.0f);
}

int SteerHeadingTowardPointWide(const Actor* a, Vec3 target, float headingDegrees) {
  const float dPlus = ProbeDistance(a, target, 10.0f, headingDegrees + 20.0f);
  const float dMinus = ProbeDistance(a, target, 10.0f, headingDegrees - 20.0f);
  // Equal distances give 1, but only up to 10000 units; farther away the result is -1.
  return dPlus <= dMinus && dPlus <= 10000.0f ? 1 : -1;
}
