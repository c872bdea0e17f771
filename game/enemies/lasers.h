// Laser beams stretched out of turret muzzles, and laser bolts: glowing
// projectiles with a trail that climb to flight height and then accelerate.
#pragma once

struct Actor;

// A bolt starting at the owner's position plus the offset (world axes), after
// the owner in slot order. It never hits `exclude`. The given vertical
// velocity is replaced at set-up. Null when the pool is full.
Actor* FireLaserBolt(Actor* owner, Actor* exclude, float offX, float offY, float offZ, float size, float fadePerFrame,
                     float velX, float velY, float velZ, int brakeFrames);
