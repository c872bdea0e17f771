// A whole game headless, from the title to the ending and the name entry,
// with scripted input: each stage ends with its boss down and a time bonus,
// the last report shows the ending barrage, and the run saved as a replay
// plays back from the replay browser to a match. The run and its playback are
// tests of their own, side by side: the run saves the kept replay, and the
// kept replay plays back.
//
// Two helpers stand in for a skilled player: the fighter's shield never runs
// out, and each boss is brought down a while after its gauge opens. Both read
// only the game's own state, so the playback gets them on the same frames.
//
// The replay and the ranking it saves, with the date fixed, are held byte
// for byte to files kept in tests/game/kept_saves/, and CI runs this test
// from the optimised build too: every build saves the same bytes.
// KORVAN_WRITE_KEPT_SAVES=1 writes the kept files anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/device.h"
#include "engine/graphics/text_queue.h"
#include "engine/input/input.h"
#include "engine/system/frame_state.h"
#include "engine/system/settings_values.h"
#include "frontend/ranking.h"
#include "frontend/replay_browser.h"
#include "frontend/title.h"
#include "game/actor_types.h"
#include "game/bosses/heavy_boss.h"
#include "game/bosses/stage_boss.h"
#include "game/camera_rig.h"
#include "game/enemies/enemy_kit.h"
#include "game/hud.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/stage_script.h"
#include "platform/clock.h"
#include "tests/frontend/records_fixture.h"
#include "tests/game/screenshot.h"
#include "tests/game/stage_run_helpers.h"

namespace {

using namespace records_test;
using namespace stage_run;

struct StageEnd {
  int32_t stage;
  int32_t bossDown;
  int32_t timeBonus;
};

class WholeRunTest : public StageRunTest {
 public:
  // Play until the scene leaves the play scene; `live` gives the live word of
  // each frame, and each boss brought down may leave a screenshot first.
  void RunPlay(InputWord (*live)(int), bool shots, const char* shotFolder, bool skipWaves) {
    for (int f = 0; f < 60000 && gCurrentScene == kScenePlay; ++f) {
      harness::HoldInput(live(f));
      const int32_t stateBefore = gStageState;
      harness::RunFrames(1);
      if (gCurrentScene != kScenePlay || gSceneStep != kPlayFrame) continue;
      GiveUnlimitedShield();
      if (skipWaves) SkipWaves();
      if (shots) TakeBossShot(shotFolder);
      // Bosses fight longer in the run that takes their pictures.
      const Actor* downed = BringDownBosses(shots ? 300 : 150);
      if (downed != nullptr && IsStageBoss(downed->type)) downedTypes.push_back(downed->type);
      if (stateBefore != kStageReport && gStageState == kStageReport) {
        ends.push_back({gStageIndex, gStageBossDown, gTimeBonus});
      }
      if (gStageIndex == 2 && gStageState == kStageReport && FindActorByType(&EndingBarrageType) != nullptr) {
        barrageSeen = true;
      }
    }
    harness::HoldInput(0);
  }

  // One picture of each stage boss in its fight, on the first frame after
  // its gauge has been open 60 frames on which the boss is well inside the
  // screen (the return appearances of stage 3 are skipped). Those frames are
  // drawn; the playback draws the same frames, without the pictures.
  void TakeBossShot(const char* folder) {
    const ActorType* const bosses[3] = {&Stage1BossType, &SerpentHeadType, &LastBossType};
    gFrameRate = 1;
    for (const Actor& g : gActors) {
      if (g.state != kActorLive || g.type != &BossGaugeType || g.age < 60) continue;
      const Actor* boss = g.Word(kWordOwner);
      for (int i = 0; i < 3; ++i) {
        if (boss == nullptr || boss->type != bosses[i] || shot[i] == 2) continue;
        if (shot[i] == 1) {
          shot[i] = 2;
          if (folder == nullptr) continue;
          const std::string path = std::string(folder) + "/boss" + std::to_string(i + 1) + ".png";
          EXPECT_TRUE(WriteBackBufferPng(path)) << path;
        } else if (IsWellOnScreen(boss->position, 110.0f)) {
          shot[i] = 1;
          gFrameRate = 60;  // the next frame is drawn
        }
      }
    }
  }

  int shot[3] = {0, 0, 0};
  std::vector<StageEnd> ends;
  std::vector<const ActorType*> downedTypes;
  bool barrageSeen = false;
};

// The whole game from the title to the saved replay, whose score and
// damage it gives; then the replay browser plays back the replay saved as
// KV001.REP to a match with them.
void PlayToTheSavedReplay(WholeRunTest& t, const char* shotFolder, bool skipWaves, int32_t* score, int32_t* damage);
void PlayBackTheSavedReplay(WholeRunTest& t, bool shots, bool skipWaves, int32_t score, int32_t damage);

// The saved file is the kept one, byte for byte.
void ExpectKeptBytes(const std::string& saved, const char* kept) {
  const Bytes bytes = ReadBytes(saved);
  const std::string path = std::string(KORVAN_SOURCE_DIR "/tests/game/kept_saves/") + kept;
  const char* write = std::getenv("KORVAN_WRITE_KEPT_SAVES");
  if (write != nullptr && write[0] == '1') {
    WriteBytes(path, bytes);
    return;
  }
  const Bytes want = ReadBytes(path);
  ASSERT_FALSE(want.empty()) << path;
  size_t at = 0;
  while (at < bytes.size() && at < want.size() && bytes[at] == want[at]) ++at;
  EXPECT_TRUE(at == bytes.size() && at == want.size())
      << saved << " differs from " << path << " from byte " << at << " on (" << bytes.size() << " bytes, kept "
      << want.size() << ")";
}

TEST_F(WholeRunTest, FromTheTitleThroughThreeBossesToTheEndingSavesTheKeptReplayAndRanking) {
  // A date of 14 characters in the 17 bytes that the files keep for it.
  plat::SetLocalDate({2026, 12, 19, 8, 5});
  int32_t score = 0, damage = 0;
  PlayToTheSavedReplay(*this, nullptr, true, &score, &damage);
  ExpectKeptBytes(ReplayDir() + "/KV001.REP", "whole_run.rep");
  ExpectKeptBytes(InWorkDir("rank.dat"), "whole_run_rank.dat");
}

// The kept replay of that run, played from the browser, matches the score
// and damage it names.
TEST_F(WholeRunTest, TheKeptRunPlaysBackFromTheBrowserToAMatch) {
  const Bytes kept = ReadBytes(KORVAN_SOURCE_DIR "/tests/game/kept_saves/whole_run.rep");
  ASSERT_GT(kept.size(), 124u);
  PutReplay("KV001.REP", kept);
  harness::LogicWithoutDrawing();
  PlayBackTheSavedReplay(*this, false, true, GetInt(kept, 12), GetInt(kept, 20));
}

// The same without skipping a frame of the stages, writing the
// documentation's pictures of the three bosses on the way: a long run, for a
// release build (run with --gtest_also_run_disabled_tests).
TEST_F(WholeRunTest, DISABLED_WholeStagesWithBossScreenshots) {
  int32_t score = 0, damage = 0;
  PlayToTheSavedReplay(*this, KORVAN_SOURCE_DIR "/docs", false, &score, &damage);
  if (HasFatalFailure()) return;
  PlayBackTheSavedReplay(*this, true, false, score, damage);
}

// A stage starts with the last boss not yet met, whatever an earlier run
// left; leaving play lets go of the fighter, the rig and the shield gauge.
TEST_F(WholeRunTest, AStageForgetsTheLastRunsBossAndLeavingPlayForgetsItsActors) {
  gLastBossDown = 1;
  gStartStage = 2;
  gStageIndex = 2;
  harness::EnterScene(kScenePlay, kSceneTitle);
  harness::RunFrames(3);
  ASSERT_EQ(gStageIndex, 2);
  EXPECT_EQ(gLastBossDown, 0);
  ASSERT_NE(gPlayerActor, nullptr);
  harness::PressEscape();
  harness::RunFrames(1);
  harness::ReleaseEscape();
  ASSERT_LT(RunUntilScene(kSceneTitle, 60), 60);
  EXPECT_EQ(gPlayerActor, nullptr);
  EXPECT_EQ(gCameraRig, nullptr);
  EXPECT_EQ(gShieldGauge, nullptr);
  EXPECT_NE(gStageReached, 3);
}

void PlayToTheSavedReplay(WholeRunTest& t, const char* shotFolder, bool skipWaves, int32_t* score, int32_t* damage) {
  // Only the run that takes the bosses' pictures renders its frames.
  if (shotFolder == nullptr) harness::LogicWithoutDrawing();
  MakeReplayDir();
  // From the title: the prompt, then the menu's first row.
  harness::EnterScene(kSceneTitle);
  harness::RunFrames(3);
  const InputWord a = gButtonMasks.masks[kButtonA];
  harness::QueueInput({a, 0, a});
  harness::RunFrames(4);
  ASSERT_EQ(gCurrentScene, kScenePlay);

  t.RunPlay(Weave, shotFolder != nullptr, shotFolder, skipWaves);
  ASSERT_EQ(t.ends.size(), 3u);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(t.ends[s].stage, s);
    EXPECT_EQ(t.ends[s].bossDown, 1) << s;
    EXPECT_GT(t.ends[s].timeBonus, 0) << s;
  }
  // Stage 3 brought back the first two bosses before the last one.
  EXPECT_EQ(t.downedTypes, (std::vector<const ActorType*>{&Stage1BossType, &SerpentHeadType, &Stage1BossReturnType,
                                                          &SerpentHeadReturnType, &LastBossType}));
  EXPECT_TRUE(t.barrageSeen);
  EXPECT_EQ(gLastBossDown, 1);
  EXPECT_EQ(gStageReached, 3);
  ASSERT_EQ(gCurrentScene, kSceneGameOver);
  *score = gTotalScore;
  *damage = gShieldDamage;
  EXPECT_GT(*score, 1200000 + 1600000 + 2400000);

  // The ending's lines, then the picture, then the name entry.
  bool ending = false;
  for (int f = 0; f < 2000 && gCurrentScene == kSceneGameOver; ++f) {
    for (TextItem& item : gTextQueue->items) item = TextItem{};
    harness::RunFrames(1);
    for (const TextItem& item : gTextQueue->items) {
      if (item.text != nullptr && std::string(item.text, item.length) == "Congratulations!") ending = true;
    }
  }
  EXPECT_TRUE(ending);
  ASSERT_EQ(gCurrentScene, kSceneNameEntry);
  std::strcpy(gLastPlayerName, "WIN");
  harness::RunFrames(202);
  Press(kC);
  ASSERT_LT(RunUntilScene(kSceneSaveReplay, 300), 300);
  harness::RunFrames(2);
  Press(kA);
  Press(kC);
  const Bytes saved = ReadBytes(ReplayDir() + "/KV001.REP");
  ASSERT_GT(saved.size(), 124u);
  EXPECT_EQ(GetInt(saved, 12), *score);
  EXPECT_EQ(GetInt(saved, 20), *damage);
}

void PlayBackTheSavedReplay(WholeRunTest& t, bool shots, bool skipWaves, int32_t score, int32_t damage) {
  harness::EnterScene(kSceneReplayBrowser, kSceneTitle);
  harness::RunFrames(2);
  harness::QueueInput({kA});
  harness::RunFrames(2);
  ASSERT_EQ(gCurrentScene, kScenePlay);
  t.ends.clear();
  t.downedTypes.clear();
  for (int& s : t.shot) s = 0;
  t.RunPlay([](int) -> InputWord { return 0; }, shots, nullptr, skipWaves);
  ASSERT_EQ(gCurrentScene, kSceneReplayBrowser);
  harness::RunFrames(2);
  EXPECT_EQ(gReplayResult, kReplayResultMatch);
  EXPECT_EQ(gTotalScore, score);
  EXPECT_EQ(gShieldDamage, damage);
  EXPECT_EQ(t.ends.size(), 3u);
}

}  // namespace
