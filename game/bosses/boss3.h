// The last boss: a heavy craft that overtakes the fighter from behind, turns
// to fight ahead of the camera rig with missile volleys, bullet fans,
// laser-bolt pairs and the long beams of its two hidden turrets (the set of
// attacks grows as it weakens), and sinks under explosions at the end.
#pragma once

#include <cstdint>

#include "game/actor.h"
#include "platform/maths.h"

constexpr IntWord kBoss3Pattern{75};
constexpr IntWord kBoss3Toggle{76};  // approach: music started; attacks: side
constexpr IntWord kBoss3OrderTimer{77};
constexpr RefWord kBoss3Turret1{78};
constexpr RefWord kBoss3Turret2{79};

// Turret words.
constexpr FloatWord kTurretTurnStep{72};
constexpr IntWord kTurretIndex{89};

extern Vec3 gBoss3Heading;
extern Vec3 gBoss3HeadingRate;
extern float gBoss3ChargeSpeedRamp;
extern float gBoss3TargetDistance;
extern int32_t gBoss3BlastCount;

// 225 ahead of the camera rig along its travel.
void GetBoss3EntryPoint(Vec3* out);
