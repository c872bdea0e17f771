// A headless run of the play scene: scripted input words feed the input
// poll, the scene table runs the scene, and the texts queued in each frame
// are kept for inspection.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/graphics/billboards.h"
#include "engine/graphics/line_batch.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/text_queue.h"
#include "engine/input/input.h"
#include "game/actor.h"
#include "game/model_cache.h"
#include "tests/game/actor_type_printer.h"
#include "tests/harness/harness.h"
#include "tests/platform/test_device.h"

struct QueuedText {
  std::string text;
  int x, y;
  uint8_t r, g, b, alpha;
};

class PlayHarness : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts scene `scene` as if entered from `from`, with the run's results reset.
  void EnterPlay(SceneId scene = kScenePlay, SceneId from = kSceneTitle);
  // One logic frame with `word` as the live input.
  void Frame(InputWord word = 0);
  void Frames(int count, InputWord word = 0);
  // Frames until the fighter has finished its entry flight and takes control,
  // from EnterPlay on (the first frames set the stage up).
  void RunEntry();
  // Frames until the scene is left or `limit` frames have passed.
  int RunUntilSceneChanges(int limit, InputWord word = 0);

  bool TextQueued(const std::string& text) const;
  const QueuedText* FindText(const std::string& text) const;

  std::vector<QueuedText> texts;  // queued during the last frame
  uint32_t frames = 0;

 private:
  // Each play test has a device of its own in the hidden test window,
  // released with the window when the test ends, and the drawing managers.
  std::unique_ptr<TestDevice> device_;
  harness::ManagerStandIn<TextQueue> textQueue_;
  harness::ManagerStandIn<SpriteList> spriteList_;
  harness::ManagerStandIn<BillboardList> billboardList_;
  harness::ManagerStandIn<LineBatch> lineBatch_;
};

// A shared-model stand-in so that actors with models can be spawned without
// loading the meshes: every preload row lends a placeholder mesh.
void FillModelCacheWithPlaceholders();

// An actor type for targets the tests place in the playfield.
extern const ActorType TestEnemyType;
extern const ActorType TestHeavyEnemyType;
