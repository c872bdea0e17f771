// Test entry point: every test runs headless, with SDL's offscreen video
// driver (a real OpenGL context on Mesa) and its dummy audio driver.
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Mesa's software rasteriser draws in the test's own thread. ctest runs
  // test processes side by side, which keep the cores busy: raster threads
  // of their own only add their waking and joining (and more threads for the
  // leak check to stop at exit). The drawn tests at `ctest -j 4` took 8%
  // less time in sum without them than with two, and the run less CPU.
  setenv("LP_NUM_THREADS", "0", 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
