// Placeholder handlers for small enemies and wave generators: stand-ins until
// that family is built, each releasing its actor on its first turn. Delete this
// file when the real ones land.
#include "game/actor_types.h"

void UpdateSmallEnemy() { gCurrentActor->state = kActorRelease; }
void UpdateWaveGenerator() { gCurrentActor->state = kActorRelease; }

// Stand-in for the wave entry point until the generators land.
#include "engine/system/random.h"
#include "game/camera_rig.h"
#include "game/enemies/wave_generators.h"

void PickWaveEntryPoint(Vec3* out) {
  const Matrix rig = gCameraRig != nullptr ? gCameraRig->world : Matrix::Identity();
  const Vec3 f = Vec3Normalize({rig.m[2][0], rig.m[2][1], rig.m[2][2]});
  const int reach = NextRandom() % 10;
  const Vec3 s = Vec3Normalize(Vec3Cross({0.0f, 1.0f, 0.0f}, f)) * (15.0f * static_cast<float>(reach));
  const int side = NextRandom();
  Vec3 p = (side & 1) != 0 ? CameraRigPosition() + s : CameraRigPosition() - s;
  p -= f * 500.0f;
  *out = p;
}
