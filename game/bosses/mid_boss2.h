// The second mid-boss: a wide heavy aircraft that enters on a curve laid out
// around the camera rig, fights ahead of the fighter for 1680 frames with
// missile volleys and bullet fans, and goes up in a chain of six blasts or
// climbs away past an edge of the playfield.
#pragma once

#include <cstdint>

#include "game/bosses/curve_boss.h"

struct Actor;

namespace mid_boss2_words {
// The steps of its handler.
enum MidBoss2Step : uint8_t {
  kSetUp = kCurveSetUp,
  kEntry = kCurveEntry,
  kHandOver = kCurveHandOver,
  kFight = 3,
  kEscape = 4,
  kRelease = 5,
};
}  // namespace mid_boss2_words

// Its words are the boss words of boss_body.h and the mid-boss words of
// curve_boss.h, with kWordBlastCount (78).

// Its entry curve.
extern BossPath gMidBoss2Path;
// No path in use and its times at 0; the stage set-up calls it.
void ResetMidBoss2();

void FireMidBoss2Weapons();
void CheckMidBoss2Death();
void SetupMidBoss2Path();
Actor* StepMidBoss2Path(Actor* boss);
