// The second mid-boss: a wide heavy aircraft that enters on a curve laid out
// around the camera rig, fights ahead of the fighter for 1680 frames with
// missile volleys and bullet fans, and goes up in a chain of six blasts or
// climbs away past an edge of the playfield.
#pragma once

#include <cstdint>

#include "game/bosses/boss_kit.h"

struct Actor;
struct SplinePath;

// Its words are the boss words of boss_kit.h, with kWordBlastCount (78).

extern SplinePath* gMidBoss2Path;
extern int32_t gMidBoss2PathTime;
extern int32_t gMidBoss2PathEnd;
// No path in use and its times at 0; the stage set-up calls it.
void ResetMidBoss2();

void FireMidBoss2Weapons();
void CheckMidBoss2Death();
void SetupMidBoss2Path();
Actor* StepMidBoss2Path(Actor* boss);
