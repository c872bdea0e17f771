// The game in a real X window: each test starts its own X server (Xvfb) at a
// given screen size, with or without a window manager (openbox), runs the
// game there and compares the window's picture as the X server holds it with
// the back buffer the game drew. Skipped only where Xvfb is not installed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/graphics/device.h"
#include "frontend/settings.h"
#include "game/play_scene.h"
#include "platform/window.h"
#include "tests/app/real_window.h"
#include "tests/game/screenshot.h"
#include "tests/harness/headless.h"

namespace {

struct Picture {
  std::vector<uint32_t> pixels;
  uint32_t width = 0, height = 0;
  uint32_t At(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The back buffer bilinearly sampled at a point given in its pixels, as a
// linear-filtered scale samples it.
uint32_t SampleScaled(const Picture& p, float u, float v) {
  auto clampTo = [](float value, uint32_t size) {
    return value < 0.0f ? 0.0f : (value > static_cast<float>(size - 1) ? static_cast<float>(size - 1) : value);
  };
  u = clampTo(u, p.width);
  v = clampTo(v, p.height);
  const uint32_t x0 = static_cast<uint32_t>(u), y0 = static_cast<uint32_t>(v);
  const uint32_t x1 = x0 + 1 < p.width ? x0 + 1 : x0, y1 = y0 + 1 < p.height ? y0 + 1 : y0;
  const float fx = u - static_cast<float>(x0), fy = v - static_cast<float>(y0);
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    auto c = [&](uint32_t x, uint32_t y) { return static_cast<float>((p.At(x, y) >> shift) & 0xFF); };
    const float top = c(x0, y0) + (c(x1, y0) - c(x0, y0)) * fx;
    const float bottom = c(x0, y1) + (c(x1, y1) - c(x0, y1)) * fx;
    out |= static_cast<uint32_t>(top + (bottom - top) * fy + 0.5f) << shift;
  }
  return out;
}

int ChannelDifference(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    most = d > most ? d : most;
  }
  return most;
}

// How the window shows the back buffer: the share of the picture's area
// that matches the back buffer scaled to fit and centred, and the number of
// pixels outside it that are not black.
struct Comparison {
  uint32_t x = 0, y = 0, width = 0, height = 0;  // where the whole picture must be
  double matching = 0.0;
  uint32_t litOutside = 0;
  bool exact = true;  // every pixel of the picture equal
};

// The share of a scaled picture that must match: at sharp edges the
// present's filter may part from the bilinear sampling above.
constexpr double kScaledShare = 0.99;

Comparison Compare(const Picture& window, const Picture& back) {
  Comparison c;
  // The largest rectangle of the back buffer's shape in the window, centred.
  if (static_cast<uint64_t>(window.width) * back.height <= static_cast<uint64_t>(window.height) * back.width) {
    c.width = window.width;
    c.height = static_cast<uint32_t>(static_cast<uint64_t>(window.width) * back.height / back.width);
  } else {
    c.height = window.height;
    c.width = static_cast<uint32_t>(static_cast<uint64_t>(window.height) * back.width / back.height);
  }
  c.x = (window.width - c.width) / 2;
  c.y = (window.height - c.height) / 2;
  const float sx = static_cast<float>(back.width) / static_cast<float>(c.width);
  const float sy = static_cast<float>(back.height) / static_cast<float>(c.height);
  uint64_t good = 0;
  for (uint32_t y = 0; y < window.height; ++y) {
    for (uint32_t x = 0; x < window.width; ++x) {
      const uint32_t shown = window.At(x, y) | 0xFF000000u;
      const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
      if (!inside) {
        c.litOutside += (shown & 0xFFFFFFu) != 0 ? 1 : 0;
        continue;
      }
      const float u = (static_cast<float>(x - c.x) + 0.5f) * sx - 0.5f;
      const float v = (static_cast<float>(y - c.y) + 0.5f) * sy - 0.5f;
      const uint32_t expected = SampleScaled(back, u, v);
      good += ChannelDifference(shown, expected) <= 24 ? 1 : 0;
      if (c.width == back.width && c.height == back.height &&
          (shown & 0xFFFFFFu) != (back.At(x - c.x, y - c.y) & 0xFFFFFFu)) {
        c.exact = false;
      }
    }
  }
  c.matching = static_cast<double>(good) / (static_cast<double>(c.width) * c.height);
  return c;
}

// The game's start in the X server's display, in the given screen mode at
// 640 by 480.
class RealWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!realwindow::XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  }

  // Runs a check in a child process, which starts and stops its own X
  // server and game: the video driver, the GL library and the threads the
  // X display brings stay out of this process and the next test's. The
  // child goes with this process, should it be killed first.
  template <typename Check>
  void InChild(Check check) {
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      realwindow::EndWithParent(parent, SIGKILL);
      check();
      if (started_) harness::StopGame();
      server_.Stop();
      std::fflush(nullptr);
      _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the check in the child failed";
  }

  void Start(int screenWidth, int screenHeight, bool windowManager, int32_t windowed) {
    ASSERT_TRUE(server_.Start(screenWidth, screenHeight, windowManager)) << server_.error;
    realwindow::UseDisplay(server_.display);
    ASSERT_TRUE(harness::EnterFreshWorkDir());
    ASSERT_TRUE(harness::WriteScreenMode(windowed));
    started_ = harness::BootGame();
    ASSERT_TRUE(started_);
    ASSERT_EQ(gWindowed, windowed);
    harness::EnterScene(kSceneTitle, kSceneLogo);
  }

  // Frames with real time between them, for the window manager to act,
  // until the window is mapped at the wanted size (0: any), for a minute at
  // most: on a loaded machine the window manager may take that long.
  Picture Settle(uint32_t wantWidth, uint32_t wantHeight) {
    Picture shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      harness::RunFrames(1);
      usleep(10000);
      if (plat::ReadWindowImage(gWindow, &shown.pixels, &shown.width, &shown.height) &&
          (wantWidth == 0 || (shown.width == wantWidth && shown.height == wantHeight))) {
        break;
      }
    }
    harness::RunFrames(30);
    return shown;
  }

  // The window's picture against the back buffer it shows: the back buffer
  // of a frame reaches the window with the next frame's present, and the
  // window shows it once the X server has done the drawing sent to it. A
  // loaded machine may keep the server from it for a while, so the window
  // is read again, with no frame in between, until it shows the wanted
  // share of the picture (all of it exactly, where all is wanted) and
  // nothing outside it, for ten seconds at most.
  Comparison Check(Picture* shown, double wanted) {
    Picture back;
    harness::RunFrames(1);
    EXPECT_TRUE(gDevice->ReadBackBuffer(&back.pixels, &back.width, &back.height));
    harness::RunFrames(1);
    EXPECT_EQ(back.width, 640u);
    EXPECT_EQ(back.height, 480u);
    if (back.pixels.empty()) return Comparison{};
    Comparison c;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      if (plat::ReadWindowImage(gWindow, &shown->pixels, &shown->width, &shown->height)) {
        c = Compare(*shown, back);
        if (c.matching >= wanted && c.litOutside == 0 && (wanted < 1.0 || c.exact)) break;
      }
      usleep(20000);
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_FALSE(shown->pixels.empty()) << "the window could not be read";
    return c;
  }

  realwindow::XServer server_;
  bool started_ = false;
};

struct Case {
  int screenWidth, screenHeight;
  bool windowManager;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.screenWidth << "x" << c.screenHeight << (c.windowManager ? " with" : " without") << " a window manager";
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return std::to_string(info.param.screenWidth) + "x" + std::to_string(info.param.screenHeight) +
         (info.param.windowManager ? "WithWindowManager" : "WithoutWindowManager");
}

class RealWindowScreenTest : public RealWindowTest, public testing::WithParamInterface<Case> {};

INSTANTIATE_TEST_SUITE_P(Screens, RealWindowScreenTest,
                         testing::Values(Case{1024, 768, false}, Case{1024, 768, true}, Case{1920, 1080, false},
                                         Case{1920, 1080, true}),
                         CaseName);

TEST_P(RealWindowScreenTest, WindowedTheWindowShowsTheBackBufferAsItIs) {
  InChild([&] {
    const Case& k = GetParam();
    Start(k.screenWidth, k.screenHeight, k.windowManager, 1);
    Picture shown = Settle(640, 480);
    const Comparison c = Check(&shown, 1.0);
    EXPECT_EQ(shown.width, 640u);
    EXPECT_EQ(shown.height, 480u);
    EXPECT_TRUE(c.exact);
    EXPECT_EQ(c.matching, 1.0);
    // The window shows the back buffer as it is: frames go straight into it.
    EXPECT_TRUE(gDevice->DrawsIntoWindow());
  });
}

TEST_P(RealWindowScreenTest, FullScreenTheWholePictureIsScaledAndCentred) {
  InChild([&] {
    const Case& k = GetParam();
    Start(k.screenWidth, k.screenHeight, k.windowManager, 0);
    // A window manager gives the window the whole screen; without one the
    // window keeps its size, and the picture must still fit it.
    const uint32_t wantWidth = k.windowManager ? static_cast<uint32_t>(k.screenWidth) : 0;
    const uint32_t wantHeight = k.windowManager ? static_cast<uint32_t>(k.screenHeight) : 0;
    Picture shown = Settle(wantWidth, wantHeight);
    const Comparison c = Check(&shown, kScaledShare);
    if (k.windowManager) {
      EXPECT_EQ(shown.width, static_cast<uint32_t>(k.screenWidth));
      EXPECT_EQ(shown.height, static_cast<uint32_t>(k.screenHeight));
    }
    // Scaled, or through the full-screen brightness ramp: copied by the present.
    EXPECT_FALSE(gDevice->DrawsIntoWindow());
    EXPECT_GE(c.matching, kScaledShare) << "picture at " << c.x << "," << c.y << " " << c.width << "x" << c.height
                                        << " in a window of " << shown.width << "x" << shown.height;
    EXPECT_EQ(c.litOutside, 0u);
  });
}

// From the settings screen to full screen and back, as the player switches,
// with a window manager that honours both.
TEST_F(RealWindowTest, TheSettingsScreenSwitchesTheScreenModeBothWays) {
  InChild([&] {
    Start(1024, 768, true, 1);
    harness::EnterScene(kSceneSettings, kSceneTitle);
    Picture shown = Settle(640, 480);
    ASSERT_EQ(shown.width, 640u);
    for (int i = 0; i < 5; ++i) {  // down to the screen mode's row
      harness::QueueInput({kInputDown, 0});
      harness::RunFrames(2);
    }
    for (const int32_t windowed : {0, 1, 0}) {
      SCOPED_TRACE(windowed);
      harness::QueueInput({2, 0});  // button B
      harness::RunFrames(2);
      ASSERT_EQ(gWindowed, windowed);
      ASSERT_EQ(gCurrentScene, kSceneSettings);
      const uint32_t wantWidth = windowed != 0 ? 640u : 1024u, wantHeight = windowed != 0 ? 480u : 768u;
      shown = Settle(wantWidth, wantHeight);
      const Comparison c = Check(&shown, kScaledShare);
      EXPECT_EQ(shown.width, wantWidth);
      EXPECT_EQ(shown.height, wantHeight);
      EXPECT_GE(c.matching, kScaledShare);
      EXPECT_EQ(c.litOutside, 0u);
    }
  });
}

// Not a check: the documentation's pictures, taken from the real window of a
// game started full screen on a 1024 by 768 display without a window manager
// (run with --gtest_also_run_disabled_tests).
TEST_F(RealWindowTest, DISABLED_WriteDocumentationScreenshots) {
  InChild([&] {
    Start(1024, 768, false, 0);
    const std::string docs = std::string(KORVAN_SOURCE_DIR) + "/docs/";
    Picture shown = Settle(0, 0);
    harness::RunFrames(200);  // the title's lettering has come in
    ASSERT_TRUE(plat::ReadWindowImage(gWindow, &shown.pixels, &shown.width, &shown.height));
    ASSERT_TRUE(WritePixelsPng(docs + "title.png", shown.pixels, shown.width, shown.height));

    harness::EnterScene(kScenePlay, kSceneTitle);
    harness::RunFrames(240);
    harness::HoldInput(kInputLeft | kInputUp);
    harness::RunFrames(25);
    harness::HoldInput(kInputRight);
    harness::RunFrames(20);
    harness::HoldInput(0);
    harness::RunFrames(2);
    ASSERT_TRUE(plat::ReadWindowImage(gWindow, &shown.pixels, &shown.width, &shown.height));
    ASSERT_TRUE(WritePixelsPng(docs + "stage.png", shown.pixels, shown.width, shown.height));
    gStageState = kStageEnding;  // as a stage boss does when it has left
    harness::RunFrames(2 + 200);
    ASSERT_EQ(gStageState, kStageReport);
    ASSERT_TRUE(plat::ReadWindowImage(gWindow, &shown.pixels, &shown.width, &shown.height));
    ASSERT_TRUE(WritePixelsPng(docs + "report.png", shown.pixels, shown.width, shown.height));
  });
}

}  // namespace
