// The skeleton every boss is built on: the work words they all keep in the
// same places, the step type the skeleton's functions take, the set-up and the
// start of the entry, the hand-over to the fight with its boss gauge, damage
// smoke and flames, the heading steering, the blink on the way out, the chain
// of final blasts, the turrets that ride a boss, and the release.
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

#include "game/actor.h"
#include "game/effects/explosions.h"
#include "platform/maths.h"

// The words every boss keeps in the same place: up to four exhaust emitters.
// Its dying mark (set once the last blast has gone off), thrust and smoke
// emitter (kWordDying, kWordThrust, kWordSmoke) and its score (kWordScore and
// kWordMultiplier) are in game/actor.h; the boss gauge it opens takes the boss
// as its kWordOwner and its strength in hud_words::kWordMaxHitPoints
// (game/hud.h).
namespace boss_words {
constexpr RefWord kWordExhausts[4] = {RefWord{82}, RefWord{83}, RefWord{84}, RefWord{85}};
}  // namespace boss_words

// A step of a boss's own step enumeration, as the skeleton takes it: made from
// an enumerator, never from a bare number.
struct BossStep {
  template <typename Step>
  requires std::is_enum_v<Step>
  constexpr BossStep(Step step) : value(static_cast<int32_t>(step)) {}
  int32_t value;
};
inline void GoToStep(Actor* boss, BossStep step) { boss->step = step.value; }
inline bool IsAtStep(const Actor* boss, BossStep step) { return boss->step == step.value; }

// The set-up every boss begins with: not dying, the score `score` x 1, the
// collision box at 80 % and no smoke emitter yet.
void SetUpBossBody(Actor* boss, int32_t score);
// The end of a boss's set-up: indestructible and untinted until the fight, the
// waves held, and `entry` begins.
void StartBossEntry(Actor* boss, BossStep entry);
// The fight begins: the hit points of the boss's type, tint back and the gauge.
void StartBossFight(Actor* boss);
// The fight begins at age 0.
void HandOverBoss(Actor* boss);
// A fight outlived: no more hits, the strength kept in the flash timer for the
// blink on the way out.
void EndBossFight(Actor* boss);

// How a boss shows its damage: a smoke emitter `smokeHeight` above its centre
// below `smokeBelow` hit points (asked for again each frame while missing), and
// flame arcs below `flamesBelow` in the first 60 of every 120 frames, on every
// `flamePeriod`th of them.
struct BossDamageLook {
  int32_t smokeBelow;
  int32_t flamesBelow;
  // The mid-bosses and the battleship smoke and burn on the way out, at -1 hit
  // points, as well; the heavy bosses only from 0 up.
  bool burnsWhenIndestructible;
  float smokeHeight;
  int32_t flamePeriod;
};
void ShowBossDamage(Actor* boss, const BossDamageLook& look);

// A yaw spin of +step (turn < 0) or -step (turn > 0); 0 leaves it.
void TurnBossNose(Actor* boss, int turn, float step);
// How a boss's flight heading asks where its target lies.
enum HeadingTest : uint8_t {
  // The mid-bosses: the plain heading test, and an answer of 0 turns the rate
  // down as a positive one does.
  kHeadingTestPlain,
  // The heavy bosses: the wide heading test; 0 leaves the rate.
  kHeadingTestWide,
};
// Steers a flight heading of `heading` degrees toward `target` by moving its
// turn rate by `amount`: up when the target lies on the side a larger heading
// turns to, down on the other.
void SteerBossHeading(const Actor* boss, const Vec3& target, float heading, float* rate, float amount,
                      HeadingTest test);

// While the boss is dying (after its last blast) it blinks, and from age
// `frames` it goes to `release`; true while dying.
bool BlinkOutWhenDying(Actor* boss, int32_t frames, BossStep release);

// The blasts that end a boss, one every `period` frames: each at the boss's
// position moved by R(spreadZ) - spreadZ / 2 and R(spreadX) - spreadX / 2 on
// z and x, with the look's size + R(20), rise + R(20) and a spin of
// R(8) - spinOffset, the boss's drift, the big blast's sound, four green spark
// sprays and `debris` pieces; the last of `blasts` pays the score once.
struct ChainBlast {
  int period;
  int spreadZ;
  int spreadX;
  BlastLook look;  // size and rise are the bases of the drawn ones
  int spinOffset;
  int debris;
  int blasts;
  // The heavy bosses count a blast whose explosion could not be spawned; the
  // second mid-boss and the battleship try it again `period` frames later.
  bool countsMisses;
};
// The big blasts of the second mid-boss's chain and of the heavy bosses' last.
constexpr BlastLook kBigBlastLook = {.size = 40.0f,
                                     .rise = 120.0f,
                                     .fireCount = 30,
                                     .fragmentCount = 4,
                                     .particleScale = 1.2f,
                                     .perFrame = 4,
                                     .smokeFraction = 0.7f,
                                     .flashVariant = 2};
// The chain of a boss at 0 hit points that is not yet dying, tried when
// age % period is 0 and counted in *count. The last blast sets age 0, marks
// the boss dying, lets it take its wreck colours and pays the score once.
void RunChainBlast(Actor* boss, const ChainBlast& chain, int32_t* count);

// The step machine of a turret riding a boss: the set-up runs on into the
// ride, which ends by going to kTurretRelease.
enum TurretStep : uint8_t {
  kTurretSetUp = 0,
  kTurretRide = 1,
  kTurretRelease = 2,
};
// What a kind of turret adds to the machine every turret runs.
struct BossTurret {
  // The boss it rides (in kWordTurretParent) and that boss's release step.
  const ActorType* carrier;
  BossStep carrierRelease;
  // Its own set-up, after the shared one (facing 180 degrees, scale 1, aim
  // step 0.05), or null for none.
  void (*setUp)(Actor* turret);
  // A frame of its ride on `carrier`, drawn with it.
  void (*ride)(Actor* turret, Actor* carrier);
};
// The turret step machine for the current actor. While its slot no longer
// holds the carrier, or the carrier is at its release step, the turret goes
// to kTurretRelease instead of riding (drawn with the carrier on that frame).
void UpdateBossTurret(const BossTurret& kind);

// Stops the attachments in `attachments` that are still this boss's, frees
// the shadow in `shadow` and releases the boss.
void ReleaseBoss(Actor* boss, std::span<const RefWord> attachments, RefWord shadow);
