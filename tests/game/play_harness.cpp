/*
 * Runs the play scene frame by frame without the application's main loop. SetUp makes a device,
 * the drawing managers and a model cache of placeholders; EnterPlay then stages a scene change,
 * and each Frame feeds one input word through PollInput, calls the current scene's function and
 * copies the queued texts. RunEntry and RunUntilSceneChanges repeat Frame until a condition holds.
 * The game's state lives in globals, so SetUp and TearDown both reset it.
 */
#include "tests/game/play_harness.h"

#include "engine/graphics/device.h"
#include "tests/harness/harness.h"

#include "frontend/settings.h"
#include "game/actor_types.h"
#include "game/hud.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "game/scoring.h"
#include "game/stage_floor.h"

namespace {

// Frame sets this word and the input poll reads it through ScriptedWord, so it holds until the
// next Frame.
InputWord gScriptedWord = 0;
InputWord ScriptedWord() { return gScriptedWord; }

// Only the address matters: it makes a mesh pointer that is not null, with no plat::Mesh behind it
// to call.
char gPlaceholderMesh;

// Does nothing, so a target stays where the test puts it.
void UpdateTestEnemy() {}

}  // namespace

const ActorType TestEnemyType = {.category = kCategoryEnemy,
                                 .hitPoints = 30,
                                 .damage = 10,
                                 .sphereRadius = 5.0f,
                                 .mass = 1000.0f,
                                 .handler = UpdateTestEnemy};
const ActorType TestHeavyEnemyType = {.category = kCategoryEnemy,
                                      .hitPoints = 30,
                                      .damage = 10,
                                      .sphereRadius = 5.0f,
                                      .mass = 100000.0f,
                                      .handler = UpdateTestEnemy};

void FillModelCacheWithPlaceholders() {
  // Rows past the end of the preload list stay empty.
  for (ModelCacheEntry& e : gModelCache) e = ModelCacheEntry{};
  for (int row = 0; kModelPreloadList[row].file != nullptr; ++row) {
    ModelCacheEntry& e = gModelCache[row];
    e.capacity = kModelPreloadList[row].capacity;
    e.directory = kModelPreloadList[row].directory;
    e.file = kModelPreloadList[row].file;
    e.mesh = reinterpret_cast<plat::Mesh*>(&gPlaceholderMesh);
    e.sphereRadius = 6.0f;
    e.boxMin = {-6.0f, -1.5f, -6.0f};
    e.boxMax = {6.0f, 1.5f, 6.0f};
  }
  gModelsLoaded = 1;
}

void PlayHarness::SetUp() {
  harness::ResetPlayState();
  device_ = MakePlayTestDevice();
  gDevice = device_->Get();
  ASSERT_NE(gDevice, nullptr);
  textQueue_.Make(&gTextQueue);
  spriteList_.Make(&gSpriteList);
  billboardList_.Make(&gBillboardList);
  lineBatch_.Make(&gLineBatch);
  gTextQueue->FlushTextQueue();
  FillModelCacheWithPlaceholders();
  SetRawInputSource(ScriptedWord);
  gScriptedWord = 0;
  gEscapeRequest = 0;
  gViewMode = kView3D;
  gResolution = kResolution640x480;
  gShipColor = kShipRedBlue;
  // Clears the previous words too, so a key held in an earlier test cannot count as held or newly
  // pressed here.
  gInputHeld = gInputPrevious = gInputPressed = 0;
}

void PlayHarness::TearDown() {
  SetRawInputSource(nullptr);
  FreeAllActors();
  harness::ResetPlayState();
  // The stage's drawing resources and the cube texture go while the device still exists; the
  // device goes after them.
  ReleaseStageRendering();
  delete gEnvCubeTexture;
  gEnvCubeTexture = nullptr;
  gDevice = nullptr;
  device_.reset();
  textQueue_.Drop();
  spriteList_.Drop();
  billboardList_.Drop();
  lineBatch_.Drop();
}

// TrackSceneChange must run while gSceneThisFrame still holds the old scene and gCurrentScene the
// new one; with both equal there would be no change to see.
void PlayHarness::EnterPlay(SceneId scene, SceneId from) {
  // The scene change as the frame sees it, with the resets it makes.
  gSceneThisFrame = from;
  gCurrentScene = scene;
  TrackSceneChange();
  gSceneThisFrame = scene;
  gSceneStep = kSceneSetUp;
}

void PlayHarness::Frame(InputWord word) {
  gScriptedWord = word;
  PollInput();
  gSceneThisFrame = gCurrentScene;
  gSceneTable[gCurrentScene].function();
  // The scene function may change gCurrentScene; gSceneThisFrame still names the scene that ran,
  // which becomes the previous one.
  if (gSceneThisFrame != gCurrentScene) gPreviousScene = gSceneThisFrame;
  texts.clear();
  for (int i = 0; i < gTextQueue->count; ++i) {
    const TextItem& t = gTextQueue->items[i];
    // Copied before the flush below empties the queue, and by length, so no terminator is needed.
    texts.push_back({std::string(t.text, t.length), t.x, t.y, t.r, t.g, t.b, t.alpha});
  }
  gTextQueue->FlushTextQueue();
  gFrameCounter += 1;
  frames += 1;
}

void PlayHarness::Frames(int count, InputWord word) {
  for (int i = 0; i < count; ++i) Frame(word);
}

void PlayHarness::RunEntry() {
  // The limit of 400 frames turns an entry that never finishes into a failed check instead of an
  // endless loop.
  for (int i = 0; i < 400 && (gPlayerActor == nullptr || gPlayerActor->step != player_words::kShipPlay); ++i) Frame();
  ASSERT_NE(gPlayerActor, nullptr);
  ASSERT_EQ(gPlayerActor->step, player_words::kShipPlay);
  Frames(3);  // the stage clock passes 2: controls open
}

int PlayHarness::RunUntilSceneChanges(int limit, InputWord word) {
  const SceneId start = gCurrentScene;
  for (int i = 0; i < limit; ++i) {
    Frame(word);
    // Going on to the next stage keeps the same scene, so the step is checked too. A change on the
    // last allowed frame returns `limit`, just as no change does.
    if (gCurrentScene != start || gSceneStep == kPlayRunStart) return i + 1;
  }
  return limit;
}

const QueuedText* PlayHarness::FindText(const std::string& text) const {
  for (const QueuedText& t : texts) {
    // Gives the first match; the pointer holds only until the next Frame clears `texts`.
    if (t.text == text) return &t;
  }
  return nullptr;
}

bool PlayHarness::TextQueued(const std::string& text) const { return FindText(text) != nullptr; }
