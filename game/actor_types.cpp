#include "game/actor_types.h"

// Every record with a model shares it from the model cache and finds its
// textures under "model\"; records without one have no directory. No record
// sets a lifetime. One record per line, so that the table reads across.

// clang-format off
const ActorType CameraRigType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateCameraRig};
const ActorType ShieldGaugeType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateShieldGauge};
const ActorType BossGaugeType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateBossGauge};
const ActorType BossWarningType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateBossWarning};
const ActorType PlayerShip1Type = {kCategoryPlayerShip, kFlagBoxCollision | kFlagEnvironmentMapped | kFlagSharedModel, -1, -1, 0, "model\\", "model\\myship.x", {0.0f, 0.0f, 0.0f}, 0.0f, 1000.0f, UpdatePlayerShip};
const ActorType PlayerShip2Type = {kCategoryPlayerShip, kFlagBoxCollision | kFlagEnvironmentMapped | kFlagSharedModel, -1, -1, 0, "model\\", "model\\myship2.x", {0.0f, 0.0f, 0.0f}, 0.0f, 1000.0f, UpdatePlayerShip};
const ActorType PlayerShip3Type = {kCategoryPlayerShip, kFlagBoxCollision | kFlagEnvironmentMapped | kFlagSharedModel, -1, -1, 0, "model\\", "model\\myship3.x", {0.0f, 0.0f, 0.0f}, 0.0f, 1000.0f, UpdatePlayerShip};
const ActorType PlayerShotType = {kCategoryPlayerShot, kFlagSharedModel, 10, 10, 0, "model\\", "model\\jtama.x", {0.0f, 0.0f, 0.0f}, 4.0f, 0.0f, UpdatePlayerShot};
const ActorType ChargeBombType = {kCategoryPlayerShot, kFlagSharedModel, 10, 10, 0, "model\\", "model\\ebomb.x", {0.0f, 0.0f, 0.0f}, 65.0f, 100.0f, UpdateChargeBomb};
const ActorType ChargeGlowType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateChargeGlow};
const ActorType Missile1Type = {kCategoryEnemyMissile, kFlagSharedModel, 1, 50, 0, "model\\", "model\\missile1.x", {0.0f, 0.0f, 0.0f}, 2.0f, 15.0f, UpdateMissile};
const ActorType Missile2Type = {kCategoryEnemyMissile, kFlagSharedModel, 1, 30, 0, "model\\", "model\\missile2.x", {0.0f, 0.0f, 0.0f}, 2.0f, 10.0f, UpdateMissile};
const ActorType Bullet2Type = {kCategoryEnemyBullet, kFlagSharedModel, 1, 10, 0, "model\\", "model\\tama2.x", {0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, UpdateBullet2};
const ActorType BulletType = {kCategoryEnemyBullet, kFlagSharedModel, 1, 10, 0, "model\\", "model\\tama.x", {0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, UpdateBullet};
const ActorType LaserBeamType = {kCategoryLaserBeam, kFlagBoxCollision | kFlagAdditive | kFlagSharedModel, -1, 50, 0, "model\\", "model\\laser.x", {0.0f, 0.0f, 0.0f}, 0.0f, 100000.0f, UpdateLaserBeam};
const ActorType LastBossLaserBeamType = {kCategoryLaserBeam, kFlagBoxCollision | kFlagAdditive | kFlagSharedModel, -1, 50, 0, "model\\", "model\\laser.x", {0.0f, 0.0f, 0.0f}, 0.0f, 100000.0f, UpdateLastBossLaserBeam};
const ActorType LaserBoltType = {kCategoryEnemyBullet, 0, 100, 5, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 2.5f, 100.0f, UpdateLaserBolt};
const ActorType ExhaustEmitterType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateExhaustEmitter};
const ActorType TrailType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateTrail};
// The shadow takes its owner's model file as its spawn's model override.
const ActorType ShadowType = {kCategoryShadow, kFlagSharedModel, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateShadow};
const ActorType SmokeEmitterType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateSmokeEmitter};
const ActorType RisingSmokeEmitterType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateRisingSmokeEmitter};
const ActorType SparkSprayType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateSparkSpray};
const ActorType ChargeUpEffectType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateChargeUpEffect};
const ActorType FlameArcType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateFlameArc};
const ActorType EndingBarrageType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateEndingBarrage};
const ActorType ExplosionType = {kCategoryNone, 0, 100, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateExplosion};
const ActorType ExplosionFragmentType = {kCategoryNone, 0, 100, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateExplosionFragment};
const ActorType Debris1Type = {kCategoryDebris, kFlagSharedModel, 0, 0, 0, "model\\", "model\\hahen1.x", {0.0f, 0.0f, 0.0f}, 0.0f, 50.0f, UpdateDebris};
const ActorType Debris2Type = {kCategoryDebris, kFlagSharedModel, 0, 0, 0, "model\\", "model\\hahen2.x", {0.0f, 0.0f, 0.0f}, 0.0f, 50.0f, UpdateDebris};
const ActorType SmallEnemy1Type = {kCategoryEnemy, kFlagSharedModel | kFlagEnvironmentMapped, 25, 0, 0, "model\\", "model\\zako1.x", {0.0f, 0.0f, 0.0f}, 0.0f, 1500.0f, UpdateSmallEnemy};
const ActorType SmallEnemy2Type = {kCategoryEnemy, kFlagSharedModel | kFlagEnvironmentMapped, 1, 0, 0, "model\\", "model\\zako2.x", {0.0f, 0.0f, 0.0f}, 0.0f, 1000.0f, UpdateSmallEnemy};
const ActorType SmallEnemy3Type = {kCategoryEnemy, kFlagSharedModel | kFlagEnvironmentMapped, 200, 0, 0, "model\\", "model\\zako3.x", {0.0f, 0.0f, 0.0f}, 0.0f, 8000.0f, UpdateSmallEnemy};
const ActorType SmallEnemy4Type = {kCategoryEnemy, kFlagSharedModel | kFlagEnvironmentMapped, 450, 0, 0, "model\\", "model\\zako4.x", {0.0f, 0.0f, 0.0f}, 0.0f, 10000.0f, UpdateSmallEnemy};
const ActorType TankType = {kCategoryEnemy, kFlagSharedModel | kFlagEnvironmentMapped, 450, 0, 0, "model\\", "model\\tank2.x", {0.0f, 0.0f, 0.0f}, 0.0f, 12000.0f, UpdateSmallEnemy};
const ActorType SmallEnemy1WaveType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateWaveGenerator};
const ActorType SmallEnemy2WaveType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateWaveGenerator};
const ActorType SmallEnemy3WaveType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateWaveGenerator};
const ActorType SmallEnemy4WaveType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateWaveGenerator};
const ActorType TankWaveType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateWaveGenerator};
const ActorType SnakeWaveType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateWaveGenerator};
const ActorType Helicopter1WaveType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateWaveGenerator};
const ActorType Helicopter2WaveType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateWaveGenerator};
const ActorType BigHelicopterWaveType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateWaveGenerator};
const ActorType RockWaveType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateWaveGenerator};
const ActorType Helicopter1Type = {kCategoryEnemy, kFlagSharedModel | kFlagEnvironmentMapped, 100, 0, 0, "model\\", "model\\heli1.x", {0.0f, 0.0f, 0.0f}, 0.0f, 3000.0f, UpdateHelicopter};
const ActorType Helicopter2Type = {kCategoryEnemy, kFlagSharedModel | kFlagEnvironmentMapped, 100, 0, 0, "model\\", "model\\heli2.x", {0.0f, 0.0f, 0.0f}, 0.0f, 2000.0f, UpdateHelicopter};
const ActorType FormationFighterType = {kCategoryEnemy, kFlagSharedModel | kFlagEnvironmentMapped | kFlagIgnoreDrawModeSource, 5, 0, 0, "model\\", "model\\hzako1.x", {0.0f, 0.0f, 0.0f}, 0.0f, 1500.0f, UpdateFormationFighter};
const ActorType FormationSpawnerType = {kCategoryNone, 0, 0, 0, 0, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateFormationSpawner};
const ActorType SnakeHeadType = {kCategoryEnemy, kFlagSharedModel | kFlagEnvironmentMapped | kFlagKeepColorsWhenDestroyed, 800, 0, 0, "model\\", "model\\snake_h.x", {0.0f, 0.0f, 0.0f}, 0.0f, 10000.0f, UpdateSnakeHead};
const ActorType SnakeBodyType = {kCategoryEnemy, kFlagSharedModel | kFlagEnvironmentMapped | kFlagKeepColorsWhenDestroyed, -1, 0, 0, "model\\", "model\\snake_b.x", {0.0f, 0.0f, 0.0f}, 0.0f, 10000.0f, UpdateSnakeSegment};
const ActorType SnakeTailType = {kCategoryEnemy, kFlagSharedModel | kFlagEnvironmentMapped | kFlagKeepColorsWhenDestroyed, -1, 0, 0, "model\\", "model\\snake_t.x", {0.0f, 0.0f, 0.0f}, 0.0f, 10000.0f, UpdateSnakeSegment};
const ActorType TankTurretType = {kCategoryNone, kFlagSharedModel | kFlagEnvironmentMapped, -1, 0, 0, "model\\", "model\\tank2H.x", {0.0f, 0.0f, 0.0f}, 0.0f, 1000.0f, UpdateTankTurret};
const ActorType RockType = {kCategoryEnemy, kFlagSharedModel, 500, 0, 0, "model\\", "model\\iwa.x", {0.0f, 0.0f, 0.0f}, 0.0f, 12000.0f, UpdateRock};
const ActorType ShieldItemType = {kCategoryNone, kFlagSharedModel | kFlagAdditive, 0, 0, 0, "model\\", "model\\item.x", {0.0f, 0.0f, 0.0f}, 0.0f, 50.0f, UpdateShieldItem};
const ActorType MidBoss1Type = {kCategoryEnemy, kFlagSharedModel | kFlagEnvironmentMapped | kFlagBoxCollision, 10000, 0, 0, "model\\", "model\\mboss1.x", {0.0f, 0.0f, 0.0f}, 0.0f, 32000.0f, UpdateMidBoss1};
const ActorType MidBoss2Type = {kCategoryEnemy, kFlagSharedModel | kFlagEnvironmentMapped | kFlagBoxCollision, 32000, 0, 0, "model\\", "model\\mboss2.x", {0.0f, 0.0f, 0.0f}, 0.0f, 55000.0f, UpdateMidBoss2};
const ActorType BattleshipType = {kCategoryEnemy, kFlagSharedModel | kFlagEnvironmentMapped | kFlagBoxCollision, 60000, 0, 0, "model\\", "model\\senkan1.x", {0.0f, 0.0f, 0.0f}, 0.0f, 100000.0f, UpdateBattleship};
const ActorType BattleshipTurretType = {kCategoryNone, kFlagSharedModel | kFlagEnvironmentMapped, -1, 0, 0, "model\\", "model\\senkanH.x", {0.0f, 0.0f, 0.0f}, 0.0f, 1000.0f, UpdateBattleshipTurret};
const ActorType BattleshipLaserTurretType = {kCategoryNone, kFlagSharedModel | kFlagEnvironmentMapped, -1, 0, 0, "model\\", "model\\senkanH2.x", {0.0f, 0.0f, 0.0f}, 0.0f, 1000.0f, UpdateBattleshipTurret};
const ActorType Boss1Type = {kCategoryEnemy, kFlagBoxCollision | kFlagKeepColorsWhenDestroyed | kFlagSharedModel | kFlagEnvironmentMapped, 50000, 100, 0, "model\\", "model\\boss1.x", {0.0f, 0.0f, 0.0f}, 40.0f, 100000.0f, UpdateBoss1};
const ActorType Boss1ReturnType = {kCategoryEnemy, kFlagBoxCollision | kFlagKeepColorsWhenDestroyed | kFlagSharedModel | kFlagEnvironmentMapped, 50000, 100, 0, "model\\", "model\\boss1.x", {0.0f, 0.0f, 0.0f}, 40.0f, 100000.0f, UpdateBoss1};
const ActorType Boss2HeadType = {kCategoryEnemy, kFlagKeepColorsWhenDestroyed | kFlagSharedModel | kFlagEnvironmentMapped, 40000, 0, 0, "model\\", "model\\boss2_h.x", {0.0f, 0.0f, 0.0f}, 0.0f, 100000.0f, UpdateBoss2Head};
const ActorType Boss2HeadReturnType = {kCategoryEnemy, kFlagKeepColorsWhenDestroyed | kFlagSharedModel | kFlagEnvironmentMapped, 40000, 0, 0, "model\\", "model\\boss2_h.x", {0.0f, 0.0f, 0.0f}, 0.0f, 100000.0f, UpdateBoss2Head};
const ActorType Boss2BodyType = {kCategoryEnemy, kFlagKeepColorsWhenDestroyed | kFlagSharedModel | kFlagEnvironmentMapped, -1, 0, 0, "model\\", "model\\boss2_b.x", {0.0f, 0.0f, 0.0f}, 0.0f, 100000.0f, UpdateBoss2Segment};
const ActorType Boss2TailType = {kCategoryEnemy, kFlagKeepColorsWhenDestroyed | kFlagSharedModel | kFlagEnvironmentMapped, -1, 0, 0, "model\\", "model\\boss2_t.x", {0.0f, 0.0f, 0.0f}, 0.0f, 100000.0f, UpdateBoss2Segment};
const ActorType Boss3Type = {kCategoryEnemy, kFlagBoxCollision | kFlagKeepColorsWhenDestroyed | kFlagSharedModel | kFlagEnvironmentMapped, 200000, 100, 0, "model\\", "model\\boss3.x", {0.0f, 0.0f, 0.0f}, 40.0f, 100000.0f, UpdateBoss3};
const ActorType Boss3TurretType = {kCategoryNone, kFlagSharedModel, -1, 0, 0, "model\\", "model\\senkanH.x", {0.0f, 0.0f, 0.0f}, 0.0f, 1000.0f, UpdateBoss3Turret};
const ActorType BigHelicopterType = {kCategoryEnemy, kFlagEnvironmentMapped | kFlagSharedModel, 150, 0, 0, "model\\", "model\\bzako1.x", {0.0f, 0.0f, 0.0f}, 0.0f, 15000.0f, UpdateBigHelicopter};
const ActorType BigHelicopterRotorType = {kCategoryNone, kFlagEnvironmentMapped | kFlagSharedModel, -1, 0, 0, "model\\", "model\\bzako1c.x", {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, UpdateBigHelicopterRotor};
