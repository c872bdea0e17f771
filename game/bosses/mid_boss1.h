// The first mid-boss: a gunship that swoops in behind the camera along a
// fixed curve, fights from the far side of the playfield with missile volleys
// and bullet sprays for 1500 frames, then climbs away if it survives.
#pragma once

#include <cstdint>

struct Actor;
struct SplinePath;

extern SplinePath* gMidBoss1Path;
extern int32_t gMidBoss1PathTime;
extern int32_t gMidBoss1PathEnd;
// No path in use and its times at 0; the stage set-up calls it.
void ResetMidBoss1();

void FireMidBoss1Weapons();
void CheckMidBoss1Death();
void SetupMidBoss1Path();
Actor* StepMidBoss1Path(Actor* boss);
