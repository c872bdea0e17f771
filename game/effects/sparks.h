// Spark sprays, the charge-up effect and flame arcs.
#pragma once

struct Actor;

Actor* SpawnSparkSpray(float x, float y, float z, float minR, float minG, float minB, float speed, int life, int count,
                       float driftX, float driftY, float driftZ, float damping, int boost);
