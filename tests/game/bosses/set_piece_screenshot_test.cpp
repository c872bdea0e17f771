// Not checks: write the documentation's pictures of the battleship in stage 3
// and of the second mid-boss in stage 2 (run with
// --gtest_also_run_disabled_tests). The game is started in a window of a
// private X server (Xvfb) with the start stage in its settings, and the
// picture is read from that window as the X server shows it; without Xvfb it
// is the back buffer of the headless game.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app.h"
#include "frontend/settings.h"
#include "game/actor_types.h"
#include "game/bosses/battleship.h"
#include "game/bosses/mid_boss2.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "platform/window.h"
#include "tests/app/real_window.h"
#include "tests/game/screenshot.h"
#include "tests/harness/headless.h"

namespace {

// Starts a game from the title at the stage of the start-stage setting.
void StartFromTheTitle() {
  gSceneThisFrame = kSceneTitle;
  gCurrentScene = kScenePlay;
  gSceneStep = kPlayRunStart;
  TrackSceneChange();
}

// Runs the stage until an actor of `type` has been in its fight step for
// `fightFrames` frames, weaving the fighter about; false if it never does.
bool RunUntilFighting(const ActorType* type, int fightStep, int fightFrames, int limit) {
  int fighting = 0;
  for (int f = 0; f < limit; ++f) {
    if (gCurrentScene != kScenePlay || gPlayerDestroyed) {
      ADD_FAILURE() << "the run ended at frame " << f << " in stage " << gStageIndex + 1;
      return false;
    }
    harness::HoldInput(f / 50 % 2 == 0 ? kInputLeft : kInputRight);
    // A steadier pilot than the weave: the shield is kept topped up.
    if (gShieldGauge != nullptr && gShieldGauge->state == kActorLive) gShieldGauge->hitPoints = 20;
    harness::RunFrames(1);
    const Actor* a = FindActorByType(type);
    if (a != nullptr && a->step == fightStep) ++fighting;
    if (fighting >= fightFrames) return true;
  }
  return false;
}

// Boots the game (in the X server's window when there is one) with `stage`
// as the start stage, runs it until the set piece has fought for
// `fightFrames` frames and writes the picture to docs/`file`.
void WriteSetPiece(int32_t stage, const ActorType* type, int fightStep, int fightFrames, int limit, const char* file) {
  realwindow::XServer server;
  const bool window = realwindow::XvfbInstalled() && server.Start(640, 480, false);
  if (window) realwindow::UseDisplay(server.display);
  ASSERT_TRUE(harness::EnterFreshWorkDir());
  gResolution = kResolution640x480;
  gWindowed = 1;
  gStartStage = stage;
  std::FILE* f = std::fopen("setting.dat", "wb");
  ASSERT_NE(f, nullptr);
  WriteSettingsFile(f);
  std::fclose(f);
  ASSERT_TRUE(harness::BootGame());
  StartFromTheTitle();
  const bool fighting = RunUntilFighting(type, fightStep, fightFrames, limit);
  harness::HoldInput(0);
  harness::RunFrames(1);
  const std::string path = std::string(KORVAN_SOURCE_DIR) + "/docs/" + file;
  bool written = false;
  if (fighting && window) {
    // The window shows a frame's picture at the start of the next one.
    harness::RunFrames(1);
    usleep(100000);
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    written = plat::ReadWindowImage(gWindow, &pixels, &w, &h) && WritePixelsPng(path, pixels, w, h);
    std::printf("%s: %ux%u read from the window on display %s\n", file, w, h, server.display.c_str());
  } else if (fighting) {
    written = WriteBackBufferPng(path);
    std::printf("%s: from the back buffer (no X server)\n", file);
  }
  harness::StopGame();
  server.Stop();
  EXPECT_TRUE(fighting);
  EXPECT_TRUE(written);
}

// In a child process of its own: the X display and its video driver stay
// out of the next test's process.
template <typename Body>
void InChild(Body body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    body();
    std::fflush(nullptr);
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SetPieceScreenshotTest, DISABLED_WriteTheBattleshipInStageThree) {
  InChild([] { WriteSetPiece(2, &BattleshipType, battleship_words::kFight, 100, 3000, "battleship.png"); });
}

TEST(SetPieceScreenshotTest, DISABLED_WriteTheSecondMidBossInStageTwo) {
  InChild([] { WriteSetPiece(1, &MidBoss2Type, mid_boss2_words::kFight, 120, 8000, "mid_boss2.png"); });
}

}  // namespace
