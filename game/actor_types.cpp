/*
 * Holds the constant data that turns a pool slot into one particular kind of actor. SpawnActor
 * copies a record's flags, hit points and damage into the slot and keeps a pointer to the record.
 * From then on the update pass calls the handler through that pointer and goes back to the record
 * for category, lifetime and the -1 hit point mark. The category also decides which slot sets the
 * actor is entered in, and so which scans can find it. Lookups compare record addresses, so two
 * records with equal contents are still different kinds.
 */
#include "game/actor_types.h"

// Every record with a model shares it from the model cache and finds its
// textures under "model\"; records without one have no directory. A field a
// record leaves out is zero or null: no record sets a lifetime or a sphere
// centre. One record per line, so that the table reads across.

// clang-format off
const ActorType CameraRigType = {.category = kCategoryNone, .handler = UpdateCameraRig};
// With category 0, EnterSlot adds the actor to the occupied set and to no category set.
// NextSlotInCategories therefore cannot return it, whatever the mask, while FindActorByType has to
// walk every occupied slot to reach it.
const ActorType ShieldGaugeType = {.category = kCategoryNone, .handler = UpdateShieldGauge};
const ActorType BossGaugeType = {.category = kCategoryNone, .handler = UpdateBossGauge};
const ActorType BossWarningType = {.category = kCategoryNone, .handler = UpdateBossWarning};
// FinishTurn writes -1 back into hitPoints after each turn, so a change made to the ship's hit
// points does not outlast its next turn. The flash timer would normally stop at a negative count,
// but FinishTurn exempts this category and still counts it down. The model path already includes
// the directory and goes to the model cache whole.
const ActorType PlayerShip1Type = {.category = kCategoryPlayerShip, .flags = kFlagBoxCollision | kFlagEnvironmentMapped | kFlagSharedModel, .hitPoints = -1, .damage = -1, .modelDirectory = "model\\", .modelFile = "model\\myship.x", .mass = 1000.0f, .handler = UpdatePlayerShip};
const ActorType PlayerShip2Type = {.category = kCategoryPlayerShip, .flags = kFlagBoxCollision | kFlagEnvironmentMapped | kFlagSharedModel, .hitPoints = -1, .damage = -1, .modelDirectory = "model\\", .modelFile = "model\\myship2.x", .mass = 1000.0f, .handler = UpdatePlayerShip};
const ActorType PlayerShip3Type = {.category = kCategoryPlayerShip, .flags = kFlagBoxCollision | kFlagEnvironmentMapped | kFlagSharedModel, .hitPoints = -1, .damage = -1, .modelDirectory = "model\\", .modelFile = "model\\myship3.x", .mass = 1000.0f, .handler = UpdatePlayerShip};
// A radius above zero makes SpawnActor replace the model's sphere, centre included: the shot gets
// radius 4 around its own origin, since the record's centre is zero. Category 0x2 has its lowest
// bit at position 1, so lookups by this type walk gCategorySlots[1].
const ActorType PlayerShotType = {.category = kCategoryPlayerShot, .flags = kFlagSharedModel, .hitPoints = 10, .damage = 10, .modelDirectory = "model\\", .modelFile = "model\\jtama.x", .sphereRadius = 4.0f, .handler = UpdatePlayerShot};
// Shares its category with PlayerShotType, so a scan by category returns both. Code that wants
// only one of them must also compare the type pointer, as CountActorsOfType does.
const ActorType ChargeBombType = {.category = kCategoryPlayerShot, .flags = kFlagSharedModel, .hitPoints = 10, .damage = 10, .modelDirectory = "model\\", .modelFile = "model\\ebomb.x", .sphereRadius = 65.0f, .mass = 100.0f, .handler = UpdateChargeBomb};
const ActorType ChargeGlowType = {.category = kCategoryNone, .handler = UpdateChargeGlow};
// Both missile records run the same handler and differ in model, damage (50 against 30) and mass
// (15 against 10). The damage is copied at spawn, so a handler may change it for one missile
// without touching the others.
const ActorType Missile1Type = {.category = kCategoryEnemyMissile, .flags = kFlagSharedModel, .hitPoints = 1, .damage = 50, .modelDirectory = "model\\", .modelFile = "model\\missile1.x", .sphereRadius = 2.0f, .mass = 15.0f, .handler = UpdateMissile};
const ActorType Missile2Type = {.category = kCategoryEnemyMissile, .flags = kFlagSharedModel, .hitPoints = 1, .damage = 30, .modelDirectory = "model\\", .modelFile = "model\\missile2.x", .sphereRadius = 2.0f, .mass = 10.0f, .handler = UpdateMissile};
const ActorType Bullet2Type = {.category = kCategoryEnemyBullet, .flags = kFlagSharedModel, .hitPoints = 1, .damage = 10, .modelDirectory = "model\\", .modelFile = "model\\tama2.x", .sphereRadius = 1.0f, .mass = 1.0f, .handler = UpdateBullet2};
const ActorType BulletType = {.category = kCategoryEnemyBullet, .flags = kFlagSharedModel, .hitPoints = 1, .damage = 10, .modelDirectory = "model\\", .modelFile = "model\\tama.x", .sphereRadius = 1.0f, .mass = 1.0f, .handler = UpdateBullet};
// Leaves the sphere radius at zero, so the bounds set while attaching the model stay in place
// beside the box collision flag. Beams have category bit 0x20 to themselves: a mask of bullets and
// missiles, 0x8 | 0x10 = 0x18, does not find them.
const ActorType LaserBeamType = {.category = kCategoryLaserBeam, .flags = kFlagBoxCollision | kFlagAdditive | kFlagSharedModel, .hitPoints = -1, .damage = 50, .modelDirectory = "model\\", .modelFile = "model\\laser.x", .mass = 100000.0f, .handler = UpdateLaserBeam};
// Uses the same model file and numbers as LaserBeamType, but IsLiveOfType and FindActorByType tell
// the two apart by address. A check meant for both kinds of beam has to name both records or go by
// category.
const ActorType LastBossLaserBeamType = {.category = kCategoryLaserBeam, .flags = kFlagBoxCollision | kFlagAdditive | kFlagSharedModel, .hitPoints = -1, .damage = 50, .modelDirectory = "model\\", .modelFile = "model\\laser.x", .mass = 100000.0f, .handler = UpdateLastBossLaserBeam};
// Has collision bounds without a mesh: SpawnActor applies the record's sphere after the model
// step, whether or not a model was loaded, so the bolt gets radius 2.5. Leaving out the radius
// would leave it at zero, since spawning clears the old bounds first.
const ActorType LaserBoltType = {.category = kCategoryEnemyBullet, .hitPoints = 100, .damage = 5, .sphereRadius = 2.5f, .mass = 100.0f, .handler = UpdateLaserBolt};
const ActorType ExhaustEmitterType = {.category = kCategoryNone, .handler = UpdateExhaustEmitter};
const ActorType TrailType = {.category = kCategoryNone, .handler = UpdateTrail};
// The shadow takes its owner's model file as its spawn's model override.
const ActorType ShadowType = {.category = kCategoryShadow, .flags = kFlagSharedModel, .handler = UpdateShadow};
// With no model file and no override, SpawnActor skips loading and can fail only for want of a
// free slot. An override passed for such a record would be loaded as a private model, because
// kFlagSharedModel is absent.
const ActorType SmokeEmitterType = {.category = kCategoryNone, .handler = UpdateSmokeEmitter};
const ActorType RisingSmokeEmitterType = {.category = kCategoryNone, .handler = UpdateRisingSmokeEmitter};
const ActorType SparkSprayType = {.category = kCategoryNone, .handler = UpdateSparkSpray};
const ActorType ChargeUpEffectType = {.category = kCategoryNone, .handler = UpdateChargeUpEffect};
const ActorType FlameArcType = {.category = kCategoryNone, .handler = UpdateFlameArc};
const ActorType EndingBarrageType = {.category = kCategoryNone, .handler = UpdateEndingBarrage};
// Positive hit points let FinishTurn count a flash timer down by one each turn; at zero hit points
// it would clear the timer at once.
const ActorType ExplosionType = {.category = kCategoryNone, .hitPoints = 100, .handler = UpdateExplosion};
const ActorType ExplosionFragmentType = {.category = kCategoryNone, .hitPoints = 100, .handler = UpdateExplosionFragment};
// No lifetime means the update pass does not release debris by age. The slot stays taken until
// something sets its state to kActorRelease, which FinishTurn acts on in the same turn if the
// handler did it, or calls FreeActor.
const ActorType Debris1Type = {.category = kCategoryDebris, .flags = kFlagSharedModel, .modelDirectory = "model\\", .modelFile = "model\\hahen1.x", .mass = 50.0f, .handler = UpdateDebris};
const ActorType Debris2Type = {.category = kCategoryDebris, .flags = kFlagSharedModel, .modelDirectory = "model\\", .modelFile = "model\\hahen2.x", .mass = 50.0f, .handler = UpdateDebris};
// The enemy category makes UpdateActor refresh kFlagOutsideActiveArea after moving the actor and
// before calling the handler, so the handler sees the answer for this frame's position.
const ActorType SmallEnemy1Type = {.category = kCategoryEnemy, .flags = kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = 25, .modelDirectory = "model\\", .modelFile = "model\\zako1.x", .mass = 1500.0f, .handler = UpdateSmallEnemy};
const ActorType SmallEnemy2Type = {.category = kCategoryEnemy, .flags = kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = 1, .modelDirectory = "model\\", .modelFile = "model\\zako2.x", .mass = 1000.0f, .handler = UpdateSmallEnemy};
const ActorType SmallEnemy3Type = {.category = kCategoryEnemy, .flags = kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = 200, .modelDirectory = "model\\", .modelFile = "model\\zako3.x", .mass = 8000.0f, .handler = UpdateSmallEnemy};
const ActorType SmallEnemy4Type = {.category = kCategoryEnemy, .flags = kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = 450, .modelDirectory = "model\\", .modelFile = "model\\zako4.x", .mass = 10000.0f, .handler = UpdateSmallEnemy};
// Shares its handler with the four small enemies. Handlers take no argument, so the one running
// finds its actor in gCurrentActor and its record through that actor's type.
const ActorType TankType = {.category = kCategoryEnemy, .flags = kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = 450, .modelDirectory = "model\\", .modelFile = "model\\tank2.x", .mass = 12000.0f, .handler = UpdateSmallEnemy};
// The ten wave records from here to RockWaveType hold equal values, and only their addresses
// separate them. Merging two would make their actors indistinguishable to any check by type.
const ActorType SmallEnemy1WaveType = {.category = kCategoryNone, .handler = UpdateWaveGenerator};
const ActorType SmallEnemy2WaveType = {.category = kCategoryNone, .handler = UpdateWaveGenerator};
const ActorType SmallEnemy3WaveType = {.category = kCategoryNone, .handler = UpdateWaveGenerator};
const ActorType SmallEnemy4WaveType = {.category = kCategoryNone, .handler = UpdateWaveGenerator};
const ActorType TankWaveType = {.category = kCategoryNone, .handler = UpdateWaveGenerator};
const ActorType SnakeWaveType = {.category = kCategoryNone, .handler = UpdateWaveGenerator};
const ActorType Helicopter1WaveType = {.category = kCategoryNone, .handler = UpdateWaveGenerator};
const ActorType Helicopter2WaveType = {.category = kCategoryNone, .handler = UpdateWaveGenerator};
const ActorType BigHelicopterWaveType = {.category = kCategoryNone, .handler = UpdateWaveGenerator};
const ActorType RockWaveType = {.category = kCategoryNone, .handler = UpdateWaveGenerator};
const ActorType Helicopter1Type = {.category = kCategoryEnemy, .flags = kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = 100, .modelDirectory = "model\\", .modelFile = "model\\heli1.x", .mass = 3000.0f, .handler = UpdateHelicopter};
const ActorType Helicopter2Type = {.category = kCategoryEnemy, .flags = kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = 100, .modelDirectory = "model\\", .modelFile = "model\\heli2.x", .mass = 2000.0f, .handler = UpdateHelicopter};
// kFlagSharedModel must stay set in the actor's own flags for as long as it has its mesh.
// ReleaseActorModel tests that copy, and without the bit it would pass a cached mesh to
// ReleasePrivateModel instead of lowering the use count.
const ActorType FormationFighterType = {.category = kCategoryEnemy, .flags = kFlagSharedModel | kFlagEnvironmentMapped | kFlagIgnoreDrawModeSource, .hitPoints = 5, .modelDirectory = "model\\", .modelFile = "model\\hzako1.x", .mass = 1500.0f, .handler = UpdateFormationFighter};
const ActorType FormationSpawnerType = {.category = kCategoryNone, .handler = UpdateFormationSpawner};
// Only the head has hit points that can run down; the body and tail records hold -1, which
// FinishTurn restores after each of their turns.
const ActorType SnakeHeadType = {.category = kCategoryEnemy, .flags = kFlagSharedModel | kFlagEnvironmentMapped | kFlagKeepColorsWhenDestroyed, .hitPoints = 800, .modelDirectory = "model\\", .modelFile = "model\\snake_h.x", .mass = 10000.0f, .handler = UpdateSnakeHead};
const ActorType SnakeBodyType = {.category = kCategoryEnemy, .flags = kFlagSharedModel | kFlagEnvironmentMapped | kFlagKeepColorsWhenDestroyed, .hitPoints = -1, .modelDirectory = "model\\", .modelFile = "model\\snake_b.x", .mass = 10000.0f, .handler = UpdateSnakeSegment};
const ActorType SnakeTailType = {.category = kCategoryEnemy, .flags = kFlagSharedModel | kFlagEnvironmentMapped | kFlagKeepColorsWhenDestroyed, .hitPoints = -1, .modelDirectory = "model\\", .modelFile = "model\\snake_t.x", .mass = 10000.0f, .handler = UpdateSnakeSegment};
// Has a mesh but no category, so scans for enemies pass over the turret and its active area flag
// is not refreshed. If the shared model gives no mesh, SpawnActor returns null, so whoever spawns
// a turret must allow for that.
const ActorType TankTurretType = {.category = kCategoryNone, .flags = kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = -1, .modelDirectory = "model\\", .modelFile = "model\\tank2H.x", .mass = 1000.0f, .handler = UpdateTankTurret};
const ActorType RockType = {.category = kCategoryEnemy, .flags = kFlagSharedModel, .hitPoints = 500, .modelDirectory = "model\\", .modelFile = "model\\iwa.x", .mass = 12000.0f, .handler = UpdateRock};
// Category scans cannot find the item; it has to be looked up by type. FindActorByType returns the
// live one in the lowest slot, which need not be the oldest, since freed slots are reused.
const ActorType ShieldItemType = {.category = kCategoryNone, .flags = kFlagSharedModel | kFlagAdditive, .modelDirectory = "model\\", .modelFile = "model\\item.x", .mass = 50.0f, .handler = UpdateShieldItem};
const ActorType MidBoss1Type = {.category = kCategoryEnemy, .flags = kFlagSharedModel | kFlagEnvironmentMapped | kFlagBoxCollision, .hitPoints = 10000, .modelDirectory = "model\\", .modelFile = "model\\mboss1.x", .mass = 32000.0f, .handler = UpdateMidBoss1};
const ActorType MidBoss2Type = {.category = kCategoryEnemy, .flags = kFlagSharedModel | kFlagEnvironmentMapped | kFlagBoxCollision, .hitPoints = 32000, .modelDirectory = "model\\", .modelFile = "model\\mboss2.x", .mass = 55000.0f, .handler = UpdateMidBoss2};
const ActorType BattleshipType = {.category = kCategoryEnemy, .flags = kFlagSharedModel | kFlagEnvironmentMapped | kFlagBoxCollision, .hitPoints = 60000, .modelDirectory = "model\\", .modelFile = "model\\senkan1.x", .mass = 100000.0f, .handler = UpdateBattleship};
const ActorType BattleshipTurretType = {.category = kCategoryNone, .flags = kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = -1, .modelDirectory = "model\\", .modelFile = "model\\senkanH.x", .mass = 1000.0f, .handler = UpdateBattleshipTurret};
const ActorType BattleshipLaserTurretType = {.category = kCategoryNone, .flags = kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = -1, .modelDirectory = "model\\", .modelFile = "model\\senkanH2.x", .mass = 1000.0f, .handler = UpdateBattleshipTurret};
// Carries both the box collision flag and a sphere of radius 40, which replaces the model's own
// sphere at spawn. The return record below repeats these values under another address, so a search
// for one does not find the other.
const ActorType Stage1BossType = {.category = kCategoryEnemy, .flags = kFlagBoxCollision | kFlagKeepColorsWhenDestroyed | kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = 50000, .damage = 100, .modelDirectory = "model\\", .modelFile = "model\\boss1.x", .sphereRadius = 40.0f, .mass = 100000.0f, .handler = UpdateStage1Boss};
const ActorType Stage1BossReturnType = {.category = kCategoryEnemy, .flags = kFlagBoxCollision | kFlagKeepColorsWhenDestroyed | kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = 50000, .damage = 100, .modelDirectory = "model\\", .modelFile = "model\\boss1.x", .sphereRadius = 40.0f, .mass = 100000.0f, .handler = UpdateStage1Boss};
const ActorType SerpentHeadType = {.category = kCategoryEnemy, .flags = kFlagKeepColorsWhenDestroyed | kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = 40000, .modelDirectory = "model\\", .modelFile = "model\\boss2_h.x", .mass = 100000.0f, .handler = UpdateSerpentHead};
const ActorType SerpentHeadReturnType = {.category = kCategoryEnemy, .flags = kFlagKeepColorsWhenDestroyed | kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = 40000, .modelDirectory = "model\\", .modelFile = "model\\boss2_h.x", .mass = 100000.0f, .handler = UpdateSerpentHead};
const ActorType SerpentBodyType = {.category = kCategoryEnemy, .flags = kFlagKeepColorsWhenDestroyed | kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = -1, .modelDirectory = "model\\", .modelFile = "model\\boss2_b.x", .mass = 100000.0f, .handler = UpdateSerpentSegment};
const ActorType SerpentTailType = {.category = kCategoryEnemy, .flags = kFlagKeepColorsWhenDestroyed | kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = -1, .modelDirectory = "model\\", .modelFile = "model\\boss2_t.x", .mass = 100000.0f, .handler = UpdateSerpentSegment};
const ActorType LastBossType = {.category = kCategoryEnemy, .flags = kFlagBoxCollision | kFlagKeepColorsWhenDestroyed | kFlagSharedModel | kFlagEnvironmentMapped, .hitPoints = 200000, .damage = 100, .modelDirectory = "model\\", .modelFile = "model\\boss3.x", .sphereRadius = 40.0f, .mass = 100000.0f, .handler = UpdateLastBoss};
// Names the same model file as BattleshipTurretType but leaves out environment mapping. Flags
// belong to the record and not to the model, so actors that share a file can still differ here.
const ActorType LastBossTurretType = {.category = kCategoryNone, .flags = kFlagSharedModel, .hitPoints = -1, .modelDirectory = "model\\", .modelFile = "model\\senkanH.x", .mass = 1000.0f, .handler = UpdateLastBossTurret};
const ActorType BigHelicopterType = {.category = kCategoryEnemy, .flags = kFlagEnvironmentMapped | kFlagSharedModel, .hitPoints = 150, .modelDirectory = "model\\", .modelFile = "model\\bzako1.x", .mass = 15000.0f, .handler = UpdateBigHelicopter};
// Slots run in ascending order. A rotor spawned with its live carrier as searchFrom lands in a
// later slot, and so runs after the carrier has moved in the same frame.
const ActorType BigHelicopterRotorType = {.category = kCategoryNone, .flags = kFlagEnvironmentMapped | kFlagSharedModel, .hitPoints = -1, .modelDirectory = "model\\", .modelFile = "model\\bzako1c.x", .handler = UpdateBigHelicopterRotor};
