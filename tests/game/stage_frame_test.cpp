// A whole stage frame of the real game on the generated data set, read back
// from the screen: the floor, the grid and the lit, reflective fighter seen
// from the play camera.
#include <map>
#include <vector>

#include "app/app.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "frontend/settings.h"
#include "game/actor.h"
#include "game/play_scene.h"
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

// Pixels near the fighter's centre that are neither ground nor dark.
int CountShipPixels(const Picture& p, int fx, int fy, uint32_t floor) {
  int count = 0;
  for (int y = fy - 3; y <= fy + 3; ++y) {
    for (int x = fx - 3; x <= fx + 3; ++x) {
      const uint32_t c = p.At(x, y);
      if (c != floor && !IsGridColour(c) && Red(c) + Green(c) + Blue(c) > 90) ++count;
    }
  }
  return count;
}

class StageFrameTest : public ::testing::Test {
 protected:
  void TearDown() override { harness::StopGame(); }

  // Plays the first stage until the fighter has flown in and taken control,
  // and reads the last frame drawn. The fighter's centre on screen goes to
  // *fighter.
  Picture PlayIntoStage(int32_t environmentMapping, int* fighterX, int* fighterY) {
    Picture picture;
    if (!harness::StartGame()) {
      ADD_FAILURE() << "start-up failed";
      return picture;
    }
    gEnvironmentMapping = environmentMapping;
    gPlayerActor = nullptr;
    harness::EnterScene(kScenePlay, kSceneTitle);
    for (int i = 0; i < 600 && !(gPlayerActor != nullptr && gPlayerActor->step == 5); ++i) harness::RunFrames(1);
    harness::RunFrames(4);
    EXPECT_NE(gPlayerActor, nullptr);
    if (gPlayerActor == nullptr) return picture;
    EXPECT_EQ(gPlayerActor->step, 5);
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

  // The floor fills the lower screen: its most common colour is neither the
  // black clear colour nor a grid line.
  std::map<uint32_t, int> counts;
  int gridPixels = 0;
  for (uint32_t y = lit.height / 2; y < lit.height; ++y) {
    for (uint32_t x = 0; x < lit.width; ++x) {
      const uint32_t c = lit.At(x, y);
      counts[c] += 1;
      if (IsGridColour(c)) ++gridPixels;
    }
  }
  uint32_t floor = 0;
  int floorCount = 0;
  for (const auto& [colour, count] : counts) {
    if (count > floorCount) {
      floor = colour;
      floorCount = count;
    }
  }
  EXPECT_NE(floor, 0u);
  EXPECT_FALSE(IsGridColour(floor));
  EXPECT_GT(Red(floor) + Green(floor) + Blue(floor), 60);
  // Grid lines cross the floor every 50 units.
  EXPECT_GT(gridPixels, 1000);

  // The fighter covers its centre, unlike the ground and lit: the sky cube
  // it reflects is bright.
  EXPECT_GT(CountShipPixels(lit, fx, fy, floor), 30);
  harness::StopGame();

  // Without the reflection the same frame shows the fighter in its own
  // colours: the sky cube made the difference.
  int gx = 0, gy = 0;
  const Picture plain = PlayIntoStage(0, &gx, &gy);
  ASSERT_EQ(plain.width, 640u);
  EXPECT_EQ(gx, fx);
  EXPECT_EQ(gy, fy);
  EXPECT_GT(CountShipPixels(plain, fx, fy, floor), 30);
  int changed = 0;
  for (int y = fy - 3; y <= fy + 3; ++y) {
    for (int x = fx - 3; x <= fx + 3; ++x) {
      if (plain.At(x, y) != lit.At(x, y)) ++changed;
    }
  }
  EXPECT_GT(changed, 30);
  // The ground away from the fighter is the same in both.
  EXPECT_EQ(plain.At(20, 470), lit.At(20, 470));
}

}  // namespace
