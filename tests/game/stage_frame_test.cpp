// A whole stage frame of the real game on the generated data set, read back
// from the screen: the floor, the grid and the lit, reflective fighter seen
// from the play camera.
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/input/input.h"
#include "frontend/settings.h"
#include "game/actor.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "tests/harness/harness.h"

namespace {

struct Picture {
  std::vector<uint32_t> pixels;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

int Red(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }

// A grid line: full red, no blue, green wherever the pulse has it.
bool IsGridColour(uint32_t c) { return Red(c) >= 230 && Blue(c) <= 30 && Green(c) <= 200; }

int Brightness(uint32_t c) { return Red(c) + Green(c) + Blue(c); }

// Pixels near the fighter's centre that differ between the two pictures and
// are bright in `in`.
int CountShipPixels(const Picture& in, const Picture& other, int fx, int fy) {
  int count = 0;
  for (int y = fy - 3; y <= fy + 3; ++y) {
    for (int x = fx - 3; x <= fx + 3; ++x) {
      const uint32_t c = in.At(x, y);
      if (c != other.At(x, y) && !IsGridColour(c) && Brightness(c) > 90) ++count;
    }
  }
  return count;
}

class StageFrameTest : public ::testing::Test {
 protected:
  void TearDown() override { harness::StopGame(); }

  // The game started as it starts without settings (full screen), or in a
  // window at 640 by 480.
  static bool StartIn(bool windowed) {
    return (!windowed || harness::WriteScreenMode(1)) && harness::BootGame() && gWindowed == (windowed ? 1 : 0);
  }

  // Starts the game and plays the first stage until the fighter has flown in
  // and taken control, and four frames more. The flight in is not rendered:
  // every frame of it is cleared and drawn whole, so the picture read is that
  // of the last frame alone; `drawn`: whether those four are rendered. False
  // when the start-up failed or no fighter is in play.
  static bool FlyIn(int32_t environmentMapping, bool windowed, bool drawn) {
    if (!harness::EnterFreshWorkDir() || !StartIn(windowed)) {
      ADD_FAILURE() << "start-up failed";
      return false;
    }
    harness::LogicWithoutDrawing();
    gEnvironmentMapping = environmentMapping;
    gPlayerActor = nullptr;
    harness::EnterScene(kScenePlay, kSceneTitle);
    for (int i = 0; i < 600 && !(gPlayerActor != nullptr && gPlayerActor->step == player_words::kShipPlay); ++i)
      harness::RunFrames(1);
    if (drawn) harness::DrawAgain();
    harness::RunFrames(4);
    EXPECT_NE(gPlayerActor, nullptr);
    if (gPlayerActor == nullptr) return false;
    EXPECT_EQ(gPlayerActor->step, player_words::kShipPlay);
    return true;
  }

  // The fighter flown in as FlyIn does, and the last frame drawn read back.
  // The fighter's centre on screen goes to *fighter.
  Picture PlayIntoStage(int32_t environmentMapping, int* fighterX, int* fighterY, bool windowed = false) {
    Picture picture;
    if (!FlyIn(environmentMapping, windowed, true)) return picture;
    // Drawn where its world matrix put it, before its handler moved it on.
    const Vec3 drawn = {gPlayerActor->world.m[3][0], gPlayerActor->world.m[3][1], gPlayerActor->world.m[3][2]};
    float screen[2];
    ProjectToScreen(&drawn, screen);
    *fighterX = static_cast<int>(screen[0]);
    *fighterY = static_cast<int>(screen[1]);
    EXPECT_TRUE(gDevice->ReadBackBuffer(&picture.pixels, &picture.width, &picture.height));

    return picture;
  }
};

TEST_F(StageFrameTest, FloorGridAndReflectiveFighter) {
  int fx = 0, fy = 0;
  const Picture lit = PlayIntoStage(1, &fx, &fy);
  ASSERT_EQ(lit.width, 640u);
  ASSERT_EQ(lit.height, 480u);
  ASSERT_GT(fx, 40);
  ASSERT_LT(fx, 600);
  ASSERT_GT(fy, 40);
  ASSERT_LT(fy, 440);

  // The textured floor fills the lower screen between the grid lines, which
  // cross it every 50 units.
  std::set<uint32_t> floorColours;
  int gridPixels = 0;
  int floorPixels = 0;
  for (uint32_t y = lit.height / 2; y < lit.height; ++y) {
    for (uint32_t x = 0; x < lit.width; ++x) {
      const uint32_t c = lit.At(x, y);
      if (IsGridColour(c)) {
        ++gridPixels;
      } else if (Brightness(c) > 60) {
        ++floorPixels;
        floorColours.insert(c);
      }
    }
  }
  const int half = static_cast<int>(lit.width * lit.height / 2);
  EXPECT_GT(floorPixels, half * 8 / 10);
  EXPECT_GT(floorColours.size(), 100u);
  EXPECT_GT(gridPixels, 1000);
  harness::StopGame();

  // The same frame without the reflection: the fighter keeps its own
  // colours, the ground is unchanged.
  int gx = 0, gy = 0;
  const Picture plain = PlayIntoStage(0, &gx, &gy);
  ASSERT_EQ(plain.width, 640u);
  EXPECT_EQ(gx, fx);
  EXPECT_EQ(gy, fy);
  EXPECT_EQ(plain.At(20, 470), lit.At(20, 470));
  EXPECT_EQ(plain.At(600, 300), lit.At(600, 300));
  // Both show a lit fighter at its centre, and the sky cube it reflects makes
  // the two differ there.
  EXPECT_GT(CountShipPixels(lit, plain, fx, fy), 20);
  EXPECT_GT(CountShipPixels(plain, lit, fx, fy), 20);
}

// In a window (no gamma ramp; the offscreen window has the back buffer's
// size), drawn straight into the window or into the back buffer's own
// framebuffer, which the present copies: the same frame, pixel for pixel.
TEST_F(StageFrameTest, TheWindowAndTheBackBuffersOwnFramebufferDrawTheSameFrame) {
  Picture pictures[2];
  for (bool intoWindow : {true, false}) {
    SCOPED_TRACE(intoWindow);
    plat::GraphicsTestFaults faults;
    faults.swapLosesPicture = !intoWindow;
    plat::SetGraphicsTestFaults(faults);
    int fx = 0, fy = 0;
    pictures[intoWindow] = PlayIntoStage(1, &fx, &fy, true);
    EXPECT_EQ(gDevice->DrawsIntoWindow(), intoWindow);
    harness::StopGame();
  }
  plat::SetGraphicsTestFaults(plat::GraphicsTestFaults{});
  ASSERT_EQ(pictures[0].pixels.size(), 640u * 480u);
  ASSERT_EQ(pictures[1].pixels.size(), 640u * 480u);
  size_t differing = 0;
  for (size_t i = 0; i < pictures[0].pixels.size(); ++i) {
    differing += pictures[0].pixels[i] != pictures[1].pixels[i] ? 1 : 0;
  }
  EXPECT_EQ(differing, 0u);
}

// One step of the afterimage's fade: the full-screen quad of (32, 0, 0) at
// alpha 0.04 (10 of 255 in its vertex colour) blended over the kept picture.
uint32_t Faded(uint32_t c) {
  const auto channel = [](int value, int over) { return (over * 10 + value * 245 + 127) / 255; };
  return static_cast<uint32_t>(channel(Red(c), 32) << 16 | channel(Green(c), 0) << 8 | channel(Blue(c), 0));
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  return std::abs(Red(a) - Red(b)) <= tolerance && std::abs(Green(a) - Green(b)) <= tolerance &&
         std::abs(Blue(a) - Blue(b)) <= tolerance;
}

// Pixels that one fade step changes plainly, and how many of them the next
// drawn picture shows faded by exactly that step, or unchanged.
struct FadeCount {
  int candidates = 0, faded = 0, unchanged = 0;
};

FadeCount CountFaded(const Picture& before, const Picture& after) {
  FadeCount count;
  for (uint32_t y = 0; y < before.height; ++y) {
    for (uint32_t x = 0; x < before.width; ++x) {
      const uint32_t was = before.At(x, y), now = after.At(x, y);
      if (Near(Faded(was), was, 2)) continue;
      ++count.candidates;
      count.faded += Near(now, Faded(was), 1) ? 1 : 0;
      count.unchanged += now == was ? 1 : 0;
    }
  }
  return count;
}

// A full salvo with the afterimage on stops the colour clear: what is not
// drawn again stays, and the overlay darkens it by one step on every drawn
// frame, at the full frame rate and at half of it.
class AfterimageTest : public StageFrameTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(AfterimageTest, FadesTheKeptPictureOnEveryDrawnFrame) {
  const int32_t frameRate = GetParam();
  // The flight in and the charge are not rendered: the frame the button is
  // let go on is cleared and drawn whole, and the salvo starts from it.
  ASSERT_TRUE(FlyIn(1, false, false));
  ASSERT_EQ(gAfterimage, 1);
  gFrameRate = frameRate;
  // Charge fully, then let go.
  harness::HoldInput(gButtonMasks.masks[0]);
  harness::RunFrames(110);
  harness::DrawAgain();
  harness::HoldInput(0);
  for (int i = 0; i < 30 && gSkipColorClear == 0; ++i) harness::RunFrames(1);
  ASSERT_EQ(gSkipColorClear, 1);
  // Late in the salvo the explosions are gone and their trails remain. A
  // kept pixel that nothing drew on for 48 fades is so near the overlay's
  // colour that a fade changes it too little to be counted below: only the
  // frames of the last 48 fades before the count are rendered.
  const int rendered = 48 * 60 / frameRate;
  harness::LogicWithoutDrawing();
  harness::RunFrames(130 - rendered);
  harness::DrawAgain();
  harness::RunFrames(rendered);

  std::vector<Picture> drawn;
  for (int frame = 0; frame < 12 && drawn.size() < 4; ++frame) {
    harness::RunFrames(1);
    if (gFrameDrawn == 0) continue;
    Picture p;
    ASSERT_TRUE(gDevice->ReadBackBuffer(&p.pixels, &p.width, &p.height));
    drawn.push_back(std::move(p));
  }
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(gSkipColorClear, 1);
  for (size_t i = 1; i < drawn.size(); ++i) {
    const FadeCount count = CountFaded(drawn[i - 1], drawn[i]);
    EXPECT_GT(count.candidates, 100000);
    EXPECT_GT(count.faded, count.candidates * 3 / 4);
    EXPECT_LT(count.unchanged, count.candidates / 20);
  }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, AfterimageTest, ::testing::Values(60, 30),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return "At" + std::to_string(info.param) + "FramesASecond";
                         });

}  // namespace
