// Test entry point: every test runs headless, with SDL's offscreen video
// driver (a real OpenGL context on Mesa) and its dummy audio driver.
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Mesa's software rasteriser starts a thread per core for every context;
  // ctest runs many test processes side by side, so two each is plenty.
  setenv("LP_NUM_THREADS", "2", 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
