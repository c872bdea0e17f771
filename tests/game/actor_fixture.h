// The play state reset for each test, with a way to give the model cache
// entries that lend a stand-in mesh without loading anything.
#pragma once

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "game/actor.h"
#include "game/camera_rig.h"
#include "game/model_cache.h"
#include "tests/game/actor_type_printer.h"
#include "tests/harness/harness.h"

// Handlers of test types run this with the actor whose turn it is.
inline std::function<void(Actor*)> gTestTurn;
inline void RunTestTurn() {
  if (gTestTurn) gTestTurn(gCurrentActor);
}

inline ActorType MakeTestType(uint32_t category = 0, int32_t hitPoints = 0, const char* modelFile = nullptr,
                              uint32_t flags = 0) {
  ActorType t{};
  t.category = category;
  t.flags = flags;
  t.hitPoints = hitPoints;
  t.modelFile = modelFile;
  t.handler = RunTestTurn;
  return t;
}

class ActorPoolTest : public testing::Test {
 protected:
  void SetUp() override {
    harness::ResetPlayState();
    gTestTurn = nullptr;
  }
  void TearDown() override {
    // Test entries lend a stand-in mesh that nothing may release.
    for (Actor& a : gActors) a.mesh = nullptr;
    harness::ResetPlayState();
    gTestTurn = nullptr;
  }

  // Puts a cache entry for `file` with a stand-in mesh at `index`.
  static ModelCacheEntry* AddCacheEntry(int index, const char* file, int capacity, float radius = 0.0f) {
    ModelCacheEntry& e = gModelCache[index];
    e.file = file;
    e.directory = "model\\";
    e.capacity = capacity;
    e.useCount = 0;
    e.mesh = reinterpret_cast<plat::Mesh*>(&gStandInMesh);
    e.sphereRadius = radius;
    return &e;
  }

  static inline int gStandInMesh = 0;
};
