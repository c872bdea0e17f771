// The plan the two mid-bosses and the battleship share: an entry along a
// curve laid out around the camera rig, the hand-over to the fight, the attack
// timer, the heading the mid-bosses fly by, the escape and the release that
// lifts the wave hold.
#pragma once

#include <cstdint>
#include <span>

#include "game/actor.h"
#include "game/bosses/boss_body.h"
#include "platform/maths.h"

struct SplinePath;

// The words of the mid-bosses; the battleship keeps its attack timer, blast
// count and spare slot in the same places, and each keeps its shadow in
// kWordShadow (game/actor.h).
namespace mid_boss_words {
constexpr FloatWord kWordHeading{64};
constexpr FloatWord kWordHeadingRate{65};
constexpr FloatWord kWordNoseStep{72};
constexpr FloatWord kWordHeadingStep{73};
constexpr IntWord kWordAttackTimer{74};
constexpr FloatWord kWordEscapeX{76};
constexpr IntWord kWordBlastCount{78};
constexpr RefWord kWordSpare{86};  // stays null
// What a mid-boss's release stops: words 82 to 87, the exhausts, the spare
// slot and the smoke.
constexpr RefWord kMidBossAttachments[] = {boss_words::kWordExhausts[0],
                                           boss_words::kWordExhausts[1],
                                           boss_words::kWordExhausts[2],
                                           boss_words::kWordExhausts[3],
                                           kWordSpare,
                                           kWordSmoke};
}  // namespace mid_boss_words

// A curve of position (relative to the rig, y above 60) and rotation keys.
constexpr int kBossPathChannels = 6;
struct BossPathKeys {
  const float* times;
  const float (*keys)[kBossPathChannels];  // x, y, z, pitch, yaw, roll per key
  int count;
};
// The keys of a curve with one time per key.
template <int N>
constexpr BossPathKeys PathKeys(const float (&times)[N], const float (&keys)[N][kBossPathChannels]) {
  return {.times = times, .keys = keys, .count = N};
}

// A curve a boss flies along: its spline while the boss is on it (null before
// the boss's set-up and after its release), the frame reached on it and the
// frame of its last key.
struct BossPath {
  SplinePath* spline = nullptr;
  int32_t time = 0;
  int32_t end = 0;
};
// Loads the keys into the path's spline; the time starts at the first key's
// time and the end is the last key's.
void LoadBossPath(BossPath* path, const BossPathKeys& keys);
// Advances the time by one frame and puts the boss's position and rotation on
// the curve at that time (position still relative to the rig).
Actor* StepBossPath(BossPath* path, Actor* boss);
// One frame along the curve, placed in the world around the rig.
void FollowBossPath(BossPath* path, Actor* boss);
// The jet sound on every `period`th frame of the boss's age.
void SoundBossJet(const Actor* boss, int32_t period);

// Their damage smoke and flames: the smoke below `smokeBelow` hit points, the
// flames below `flamesBelow` on every 4th frame, both also on the way out.
void ShowCurveBossDamage(Actor* boss, int32_t smokeBelow, int32_t flamesBelow);

// The set-up these bosses begin with: the body's, no blasts, the attack timer
// at 30, the shadow (taken from the start of the pool) and word 86 null.
void SetUpCurveBoss(Actor* boss, int32_t score);
// A mid-boss's flight at set-up: the thrust, the heading along its yaw, no
// turn yet, and the turn steps of its nose and of its heading.
void SetUpBossFlight(Actor* boss, float thrust, float noseStep, float headingStep);
// The attack timer (word 74): while it runs it counts down and -1 is returned;
// at 0 it is drawn anew as R(30) + trunc(hp / full * 80) + base, full being the
// hit points of the boss's type, and the choice R(100) is drawn and returned.
int DrawBossAttack(Actor* boss, int32_t base);
// The mid-bosses' attack: at each run-out of the timer (base 40) the choice
// fires the missile volley (below 50) or the bullets, while the stage plays.
void FireMidBossWeapons(Actor* boss, void (*volley)(Actor*), void (*bullets)(Actor*));
// The turn after the entry curve ended: the scroll is added, and from age 1 the
// boss is handed over (full hit points and the gauge) and goes to `fight`.
void HandOverAfterEntry(Actor* boss, BossStep fight);

// The opening steps of a curve boss that hands over in a turn of its own (the
// second mid-boss and the battleship): its step enumeration begins with these.
enum CurveEntryStep : uint8_t {
  kCurveSetUp = 0,
  kCurveEntry = 1,
  kCurveHandOver = 2,
};
// What such a boss does in them.
struct CurveEntry {
  void (*setUp)(Actor* boss);  // ends by starting the entry
  void (*enter)(Actor* boss);  // a frame on the curve; at its end, the hand-over
  BossStep fight;
};
// The opening steps' part of the boss's step machine: the set-up runs on into
// the entry, and the end of the curve hands over (HandOverAfterEntry) in the
// same turn.
void RunCurveEntry(Actor* boss, const CurveEntry& entry);

// Mid-boss heading steering: the turn rate (word 65) moves by the turn step
// (word 73) toward `target`...
void SteerMidBossHeading(Actor* boss, const Vec3& target);
// ... and the heading (word 64) follows it, kept in 0..360, the rate damped.
void ApplyBossHeadingRate(Actor* boss);
// A mid-boss's motion in its fight: the thrust unless dying, the scroll, and
// the fall once dying.
void MoveMidBoss(Actor* boss);
// The end of a mid-boss's fight frame: the contact push, the motion damped,
// and the blink out to `release` once dying; true while dying.
bool SettleMidBoss(Actor* boss, BossStep release);

// A mid-boss outlived its fight: it turns faster and makes for a point
// `offset` to the side of the rig's x away from its own side (word 76), in
// `escape`.
void StartMidBossEscape(Actor* boss, float rigX, float offset, BossStep escape);
// The escape's heading: on even frames toward the point it makes for (word 76,
// 60, 60 beyond the near edge), which is returned.
Vec3 SteerMidBossEscape(Actor* boss);
// The escape's climb: the thrust along the heading, the scroll, 0.5 up, the
// thrust growing by 0.001 and the motion damped.
void ClimbBossAway(Actor* boss);

// The release: the curve let go, the attachments in `attachments` stopped,
// the shadow freed, the boss released and the wave hold lifted.
void ReleaseCurveBoss(Actor* boss, BossPath* path, std::span<const RefWord> attachments);
