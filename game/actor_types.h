// Every kind of actor of the game, and the handler that runs each.
#pragma once

#include "game/actor.h"

// Camera rig, gauges and the boss warning.
extern const ActorType CameraRigType;
// A const object at namespace scope has internal linkage by default, so a file that defines one of
// these types must see its extern declaration first. Otherwise the definition stays private to
// that file and the pointers in kPlayActorTypes find nothing to link to.
extern const ActorType ShieldGaugeType;
extern const ActorType BossGaugeType;
extern const ActorType BossWarningType;
// The fighter and its weapons.
extern const ActorType PlayerShip1Type;
// A type is known by its address: spawn calls take a pointer to it, and code that tests an actor's
// kind compares that pointer. A copy of a type would therefore be a different kind, even with the
// same contents.
extern const ActorType PlayerShip2Type;
extern const ActorType PlayerShip3Type;
extern const ActorType PlayerShotType;
extern const ActorType ChargeBombType;
extern const ActorType ChargeGlowType;
// Enemy bullets, missiles and lasers.
extern const ActorType Missile1Type;
extern const ActorType Missile2Type;
extern const ActorType Bullet2Type;
extern const ActorType BulletType;
// The battleship's middle turret spawns one of these and enters itself in
// laser_words::kWordTurret. It stops turning toward the fighter until its fire state is
// kTurretReady again.
extern const ActorType LaserBeamType;
extern const ActorType LastBossLaserBeamType;
extern const ActorType LaserBoltType;
// Attached effects.
extern const ActorType ExhaustEmitterType;
extern const ActorType TrailType;
extern const ActorType ShadowType;
extern const ActorType SmokeEmitterType;
extern const ActorType RisingSmokeEmitterType;
// Sparks, charge-up and flame arcs.
extern const ActorType SparkSprayType;
extern const ActorType ChargeUpEffectType;
extern const ActorType FlameArcType;
// Explosions and debris.
extern const ActorType EndingBarrageType;
extern const ActorType ExplosionType;
extern const ActorType ExplosionFragmentType;
extern const ActorType Debris1Type;
extern const ActorType Debris2Type;
// Small enemies and their wave generators.
extern const ActorType SmallEnemy1Type;
extern const ActorType SmallEnemy2Type;
extern const ActorType SmallEnemy3Type;
extern const ActorType SmallEnemy4Type;
extern const ActorType TankType;
extern const ActorType SmallEnemy1WaveType;
extern const ActorType SmallEnemy2WaveType;
extern const ActorType SmallEnemy3WaveType;
extern const ActorType SmallEnemy4WaveType;
extern const ActorType TankWaveType;
extern const ActorType SnakeWaveType;
extern const ActorType Helicopter1WaveType;
extern const ActorType Helicopter2WaveType;
extern const ActorType BigHelicopterWaveType;
extern const ActorType RockWaveType;
// Helicopters and formation fighters.
extern const ActorType Helicopter1Type;
extern const ActorType Helicopter2Type;
extern const ActorType FormationFighterType;
extern const ActorType FormationSpawnerType;
// Snake, tank turret, rock and shield item.
extern const ActorType SnakeHeadType;
extern const ActorType SnakeBodyType;
extern const ActorType SnakeTailType;
extern const ActorType TankTurretType;
extern const ActorType RockType;
extern const ActorType ShieldItemType;
// Mid-bosses and the battleship.
extern const ActorType MidBoss1Type;
extern const ActorType MidBoss2Type;
// Rows of kPlayActorTypes count from 0, so this type is row 57 and its two turret types are rows
// 58 and 59. The last row is 69, so the next type added takes row 70.
extern const ActorType BattleshipType;
// Fills seats 1 and 3 of the battleship. The hull writes itself and the seat number into the
// turret after the spawn.
extern const ActorType BattleshipTurretType;
// Fills seat 2. The turret code picks laser or bolts by the seat number and not by this type, so
// the seat table and kLaserSeat have to agree.
extern const ActorType BattleshipLaserTurretType;
// Stage bosses.
extern const ActorType Stage1BossType;
extern const ActorType Stage1BossReturnType;
extern const ActorType SerpentHeadType;
extern const ActorType SerpentHeadReturnType;
extern const ActorType SerpentBodyType;
extern const ActorType SerpentTailType;
extern const ActorType LastBossType;
extern const ActorType LastBossTurretType;
// The rotor looks for this type in its owner's slot, then compares serials, because the slot can
// be reused by another big helicopter.
extern const ActorType BigHelicopterType;
extern const ActorType BigHelicopterRotorType;

// Every type above, the one list that the tests read: the kept whole-stage
// traces name a type by its row here, so the order stays as it is and a new
// type is added at the end. The title's smoke lives above play, with its own
// code.
inline constexpr const ActorType* kPlayActorTypes[] = {
    &CameraRigType,
    &ShieldGaugeType,
    &BossGaugeType,
    &BossWarningType,
    &PlayerShip1Type,
    &PlayerShip2Type,
    &PlayerShip3Type,
    &PlayerShotType,
    &ChargeBombType,
    &ChargeGlowType,
    &Missile1Type,
    &Missile2Type,
    &Bullet2Type,
    &BulletType,
    &LaserBeamType,
    &LastBossLaserBeamType,
    &LaserBoltType,
    &ExhaustEmitterType,
    &TrailType,
    &ShadowType,
    &SmokeEmitterType,
    &RisingSmokeEmitterType,
    &SparkSprayType,
    &ChargeUpEffectType,
    &FlameArcType,
    &EndingBarrageType,
    &ExplosionType,
    &ExplosionFragmentType,
    &Debris1Type,
    &Debris2Type,
    &SmallEnemy1Type,
    &SmallEnemy2Type,
    &SmallEnemy3Type,
    &SmallEnemy4Type,
    &TankType,
    &SmallEnemy1WaveType,
    &SmallEnemy2WaveType,
    &SmallEnemy3WaveType,
    &SmallEnemy4WaveType,
    &TankWaveType,
    &SnakeWaveType,
    &Helicopter1WaveType,
    &Helicopter2WaveType,
    &BigHelicopterWaveType,
    &RockWaveType,
    &Helicopter1Type,
    &Helicopter2Type,
    &FormationFighterType,
    &FormationSpawnerType,
    &SnakeHeadType,
    &SnakeBodyType,
    &SnakeTailType,
    &TankTurretType,
    &RockType,
    &ShieldItemType,
    &MidBoss1Type,
    &MidBoss2Type,
    &BattleshipType,
    &BattleshipTurretType,
    &BattleshipLaserTurretType,
    &Stage1BossType,
    &Stage1BossReturnType,
    &SerpentHeadType,
    &SerpentHeadReturnType,
    &SerpentBodyType,
    &SerpentTailType,
    &LastBossType,
    &LastBossTurretType,
    &BigHelicopterType,
    &BigHelicopterRotorType,
};

// The handlers take no argument. Those of the battleship and the big helicopter read their actor
// from gCurrentActor, which must be set before the call. There are 47 handlers for 70 types, so
// some serve several types and must tell them apart by the actor's type or words.
void UpdateCameraRig();
void UpdateShieldGauge();
void UpdateBossGauge();
void UpdateBossWarning();
void UpdatePlayerShip();
void UpdatePlayerShot();
void UpdateChargeBomb();
void UpdateChargeGlow();
void UpdateMissile();
void UpdateBullet2();
void UpdateBullet();
void UpdateLaserBeam();
void UpdateLastBossLaserBeam();
void UpdateLaserBolt();
void UpdateExhaustEmitter();
void UpdateTrail();
void UpdateShadow();
void UpdateSmokeEmitter();
void UpdateRisingSmokeEmitter();
void UpdateSparkSpray();
void UpdateChargeUpEffect();
void UpdateFlameArc();
void UpdateEndingBarrage();
void UpdateExplosion();
void UpdateExplosionFragment();
void UpdateDebris();
void UpdateSmallEnemy();
void UpdateWaveGenerator();
void UpdateHelicopter();
void UpdateFormationFighter();
void UpdateFormationSpawner();
void UpdateSnakeHead();
void UpdateSnakeSegment();
void UpdateTankTurret();
void UpdateRock();
void UpdateShieldItem();
void UpdateMidBoss1();
void UpdateMidBoss2();
// The step to run is kept in the actor, so one call does one turn of one step.
void UpdateBattleship();
void UpdateBattleshipTurret();
void UpdateStage1Boss();
void UpdateSerpentHead();
void UpdateSerpentSegment();
void UpdateLastBoss();
void UpdateLastBossTurret();
// Leaving takes two turns: the flight step only sets kRelease, and the next call detaches the
// shadow and gives up the actor.
void UpdateBigHelicopter();
void UpdateBigHelicopterRotor();
