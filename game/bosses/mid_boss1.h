// The first mid-boss: a gunship that swoops in behind the camera along a
// fixed curve, fights from the far side of the playfield with missile volleys
// and bullet sprays for 1500 frames, then climbs away if it survives.
#pragma once

#include "game/bosses/curve_boss.h"

struct Actor;

namespace mid_boss1_words {
// The steps of its handler.
enum MidBoss1Step : uint8_t {
  kSetUp = 0,
  kEntry = 1,
  kFight = 2,
  kEscape = 3,
  kRelease = 4,
};
}  // namespace mid_boss1_words

// Its entry curve.
extern BossPath gMidBoss1Path;
// No path in use and its times at 0; the stage set-up calls it.
void ResetMidBoss1();

void FireMidBoss1Weapons();
void CheckMidBoss1Death();
void SetupMidBoss1Path();
Actor* StepMidBoss1Path(Actor* boss);
