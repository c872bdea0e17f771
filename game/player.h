// The player's fighter: entry path, eight-way movement over the playfield,
// automatic fire, the charge and its salvo of charge bombs, the bomb-angle
// toggle, the fly-out and exit after a stage, and the destruction.
#pragma once

#include <cstdint>

#include "game/actor.h"
#include "platform/maths.h"

constexpr int kContrailPoints = 30;
constexpr int kShipPathChannels = 4;
constexpr int kShipPathKnots = 20;
constexpr int kMaxShots = 80;
constexpr int kFullChargeFrames = 100;
constexpr int kBombCooldownFrames = 180;

// The movement spline: x, y, z relative to the camera rig and the roll in
// degrees, in the layout of the free spline functions.
struct ShipPath {
  int32_t knotCount;  // 0: no curve, the result holds
  float knots[kShipPathKnots];
  float values[kShipPathChannels][kShipPathKnots];
  float spacings[kShipPathKnots];
  float secondDerivatives[kShipPathChannels][kShipPathKnots];
  float result[kShipPathChannels];
};

extern int32_t gShotCount;        // live player shots
extern int32_t gBombAngleMode;    // 0 falling bombs, 1 level bombs; toggled by B
extern int32_t gSalvoAngleMode;   // the angle mode of the last full salvo
extern int32_t gPendingSalvo;     // bombs armed by A: 1 after a press, 8 or 4 after a full charge
extern int32_t gSalvoSize;        // bombs of the salvo being dropped
extern int32_t gSalvoRemaining;   // bombs of that salvo still to drop
extern int32_t gBombDropTimer;    // frames before the next bomb
extern int32_t gChargeFrames;     // 0..100
extern int32_t gChargeGlowShown;  // the glow of this charge was spawned
extern int32_t gBombCooldown;     // frames left after a full salvo
extern char gChargeText[8];
extern int32_t gContrailLength;
extern int32_t gContrailMaxLength;
extern Vec3 gExhaustPoints[4];
extern Vec3 gContrailHistory[4][kContrailPoints];
extern ShipPath gShipPath;
extern int32_t gShipPathFrame;
extern int32_t gShipPathEnd;

void UpdatePlayerShip();

void SetupShipIntroPath();
void SetupShipFlyOutPath();
void SetupShipExitPath();
void StepShipPath(Vec3* position, float* roll);

// Builds the fly-out from the fighter's place relative to the rig to the
// resting point (0, 60, 90) and loads it.
void BuildShipFlyOutPath(const Vec3& shipPosition, const Vec3& rigPosition);

// The work words of the fighter.
namespace player_words {

// Fighter work words.
constexpr FloatWord kWordForward{60};
constexpr FloatWord kWordLateral{61};
constexpr IntWord kWordParticleSet{70};
constexpr RefWord kWordLeftGlow{88};
constexpr RefWord kWordRightGlow{89};
constexpr RefWord kWordShipShadow{90};
constexpr RefWord kWordChargeUp{91};

// The fighter's step machine (the numbers are kept by recorded runs): it sets
// up, flies its entry and then plays; at the stage's end it flies out and
// exits; shot down, it is destroyed; then it goes.
enum ShipStep : int32_t {
  kShipSetUp = 0,
  kShipEntry = 1,
  kShipFlyOut = 2,
  kShipExit = 3,
  kShipDestroyed = 4,
  kShipPlay = 5,
  kShipRelease = 6,
};

}  // namespace player_words
