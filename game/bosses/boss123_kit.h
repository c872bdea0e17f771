// Pieces the three stage bosses share: the points they aim at ahead of the
// camera rig, their music, their explosions and debris, the checks on the
// fighter and the rig, and the steps the two heavy bosses (the stage-1 boss
// and the last boss) have in common.
#pragma once

#include <cstdint>

#include "game/actor.h"
#include "game/bosses/boss_kit.h"
#include "platform/maths.h"

// The stage bosses keep their dying mark (60), thrust (62) and smoke (87) in
// boss_words (boss_kit.h). The words of the two heavy bosses:
namespace heavy_words {
constexpr FloatWord kWordTurnStep{72};
constexpr IntWord kWordPreviousStep{74};
constexpr RefWord kWordHeavyShadow{86};
constexpr IntWord kWordCountdown{89};
}  // namespace heavy_words

// The camera rig while its slot still holds it, else null.
Actor* LiveCameraRig();
// The fighter while its slot still holds a live fighter, else null.
Actor* LiveFighter();
// The rig's position (the origin without a rig).
Vec3 RigPosition();
// The third row of the rig's world matrix ((0, 0, 1) without a rig).
Vec3 RigBackward();
// The rig's position - k x the rig's third row, with y replaced by 60.
Vec3 BossPointAhead(float k);
// The rig's position - k x the normalised third row: where a boss enters.
Vec3 BossEntryPoint(float k);
// The boss music by a music setting: a CD track, the loose MIDI song, the
// built-in song, or nothing.
void PlayBossMusic(int32_t choice, int midiSong, int builtInSong);
// The thrust from a measured distance: `cruise` above 100, else
// distance / 100 x factor x 0.1.
float ThrustForDistance(float distance, float cruise, float factor);
// Forward along a heading of h degrees: (-sin h, 0, -cos h).
Vec3 HeadingForward(float headingDegrees);
// A gauge on the boss whose maximum is its current hit points.
void OpenBossGauge(Actor* boss);
// The boss's own explosion parameters: everything not drawn from the random
// sequence.
struct BossBlast {
  float size;
  float rise;
  int32_t fireCount;
  int32_t fragmentCount;
  float particleScale;
  int32_t perFrame;
  float smokeFraction;
  int32_t flashVariant;
};
// Writes the parameters into a freshly spawned explosion with the given spin
// and drift.
void WriteBossBlast(Actor* explosion, const BossBlast& blast, float spin, const Vec3& velocity);
// The first enemy touching the boss that still has hit points loses the
// boss's damage and flashes.
void RamEnemies(Actor* boss);
// Sparks of the heavy bosses' explosions at the boss's position.
void SprayBossSparks(const Actor* boss, float g, float speed, int life, const Vec3& drift);

// What tells the stage-1 boss and the last boss apart in the steps they share.
struct HeavyBoss {
  Vec3* heading;
  Vec3* headingRate;
  float* targetDistance;
  int32_t* blastCount;
  int32_t holdStep;     // where the report sends it
  int32_t sinkStep;     // entered at 0 hit points
  int32_t blastStep;    // the final blasts
  int32_t releaseStep;  // the release
  BossBlast sinkBlast;
  int32_t sinkDebris;
  int32_t finalDebris;
};

// Steers the heading toward a point: a negative answer adds `amount` to the
// heading rate, a positive one takes it off.
void RetargetHeavy(const HeavyBoss& h, Actor* boss, const Vec3& target, float amount);
// The scroll, the thrust along the heading, then the heading rate.
void FlyHeavy(const HeavyBoss& h, Actor* boss);
// The sinking's explosion every 40 frames and its debris, the coin-tossed
// steering toward the point 50 ahead and the flight.
void SinkHeavy(const HeavyBoss& h, Actor* boss);
// The descent; on the ground the final blasts start.
void SettleHeavy(const HeavyBoss& h, Actor* boss);
// One of the five final blasts every 8 frames, the award on the fifth, then
// the blink until the release 20 frames later.
void BlastHeavy(const HeavyBoss& h, Actor* boss);
// The stop requests to the attachments in the given words and the shadow.
void ReleaseHeavyAttachments(Actor* boss, const RefWord* exhausts, int exhaustCount);
// The smoke and flame arcs of a badly damaged heavy boss.
void SmokeHeavy(const HeavyBoss& h, Actor* boss);
// The first frame of the escape: no more score, strength remembered for the
// blink.
void StartHeavyLeaving(Actor* boss);
// A shadow from the start of the pool, in word 86.
void AttachHeavyShadow(Actor* boss);
// The end of every frame: smoke and flames, ramming, damping, the report's
// hand-over to the hold step, the sinking at 0 hit points and the countdown.
void FinishHeavyTurn(const HeavyBoss& h, Actor* boss);
