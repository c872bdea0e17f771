// The headless test harness: the real game start-up on SDL's offscreen video
// and dummy audio drivers, with a clock and input words the test controls.
//
// It needs no test framework: the tests (through harness.h) and the benchmark
// program both run the game with it.
//
//   StartGame()        Fresh temporary working directory (the generated data set
//                      is copied into it, so anything a test writes, even over
//                      a data file's name, stays in the temporary directory), a private runtime directory for
//                      the single-instance lock, the frame globals back at their program-start values, the
//                      clock set to kStartClockMs, then the same start-up as the game (RunStartup) and the
//                      messages it posted (the first activation) dispatched.
//                      Returns false when start-up failed. The same as
//                      EnterFreshWorkDir() followed by BootGame(), which a
//                      caller timing the start-up alone calls one by one.
//   WriteScreenMode(windowed)   Between EnterFreshWorkDir() and BootGame():
//                      a setting.dat that starts the game at 640 by 480 in
//                      a window (1) or full screen (0), the other settings
//                      at their defaults. False when it cannot be written.
//   StopGame()         The game's shutdown (RunShutdown) when start-up succeeded,
//                      the clock and input back to normal, the working directory
//                      restored and the temporary one removed.
//   EnterScene(s, p)   Before the first frame: the scene to run first and the
//                      scene it was entered from (gPreviousScene), at step 0.
//   RunFrames(n)       n passes of the message loop: the waiting messages are
//                      dispatched, the clock advances kFrameMs (16 ms), and
//                      StepFrame runs when the window is active, as the loop
//                      would run it. Stops early once the quit message arrived.
//   Pump()             Dispatches the waiting messages without a frame.
//   QueueInput(words)  Live input words, one per logic frame, taken by PollInput
//                      in order; once they run out, HoldInput's word is used.
//   HoldInput(word)    The live word for frames with nothing queued (start: 0).
//   PressEscape(), ReleaseEscape()   Key messages for Esc, as the window sends.
//   QuitReceived()     The quit message has arrived (the game closed normally).
//   WorkDir()          The temporary working directory.
//   ReadPixels()       The back buffer as 0xFFRRGGBB values, row after row from
//                      the top (empty when it cannot be read); Pixel(p, x, y).
//   LogicWithoutDrawing()   For a test that judges no pixel: from now until the
//                      game stops or the play state is reset, every frame runs
//                      its logic and its draw calls as before, but the device
//                      renders nothing (drawing never feeds back into play).
//                      DrawAgain() renders the frames from the next on.
//
// Device-level tests without the game:
//   OpenTestWindow() / CloseTestWindow()   A hidden main window with the
//                      OpenGL surface the device renders into.
//
// Play tests without the whole game:
//   ResetPlayState()   The play state at its program-start values, as the
//                      fixtures of the play tests start from it: the model
//                      cache (forgotten, not released, and which models were
//                      said not to load), the actor pool, the
//                      effect pools and the tasks empty, both random
//                      streams at their seeds, no replay or demo running and
//                      the default button masks, the run's results and the
//                      stage's state cleared, no camera rig, fighter or gauge,
//                      the playfield, scroll and camera at rest, the frame
//                      counter at 0, the rates at 60, the screen at 640 by
//                      480 and the device drawing. StartGame runs it too.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/scene_table.h"
#include "engine/input/input.h"

namespace harness {

constexpr uint32_t kStartClockMs = 100000;
constexpr uint32_t kFrameMs = 16;

bool StartGame();
bool EnterFreshWorkDir();
bool WriteScreenMode(int32_t windowed);
bool BootGame();
void StopGame();
void EnterScene(SceneId scene, SceneId previous = kSceneLogo);
void RunFrames(int count);
void Pump();
void QueueInput(std::initializer_list<InputWord> words);
void HoldInput(InputWord word);
void PressEscape();
void ReleaseEscape();
bool QuitReceived();
const std::string& WorkDir();
std::vector<uint32_t> ReadPixels(uint32_t* width = nullptr, uint32_t* height = nullptr);
uint32_t Pixel(const std::vector<uint32_t>& pixels, int x, int y);
void LogicWithoutDrawing();
void DrawAgain();

bool OpenTestWindow();
void CloseTestWindow();

void ResetPlayState();

}  // namespace harness
