// The battleship of stage 3: it settles broadside across the playfield on a
// curve laid out around the camera rig while the scroll eases to a stop, holds
// its place through the fight with missile volleys and three turrets riding on
// it (two firing laser bolts, the middle one the laser beam), then leaves on a
// second curve or goes up in a chain of ten blasts.
#pragma once

#include <cstdint>

#include "game/actor.h"
#include "game/bosses/curve_boss.h"

// The hull uses the words of boss_words (boss_body.h: 60 dying, 87 smoke) and
// mid_boss_words (curve_boss.h: 74 attack timer, 78 blasts, 86) and this one: the turrets may
// fire, from 80 frames before the end of the entry until the exit begins.
namespace battleship_words {
constexpr IntWord kWordTurretsArmed{79};
// The steps of its handler.
enum BattleshipStep : uint8_t {
  kSetUp = kCurveSetUp,
  kEntry = kCurveEntry,
  kHandOver = kCurveHandOver,
  kFight = 3,
  kExit = 4,
  kRelease = 5,
};
}  // namespace battleship_words

// A turret keeps the turret words of game/actor.h alone: the hull in
// kWordTurretParent, its seat 1, 2 or 3 from the bow in kWordTurretIndex, the
// hull's word 79 copied every frame into kWordTurretPermission, and on a laser
// turret kWordTurretFireState kTurretArmed while its beam lives (the beam,
// laser_words::kWordTurret naming the turret, clears it when it ends).

// Its entry curve, and later its exit curve.
extern BossPath gBattleshipPath;
// No path in use and its times at 0; the stage set-up calls it.
void ResetBattleship();

void FireBattleshipMissiles();
void CheckBattleshipDeath();
void SetupBattleshipEntryPath();
void SetupBattleshipExitPath();
Actor* StepBattleshipPath(Actor* ship);
