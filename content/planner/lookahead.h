// The demo planner's lookahead: the input of the next stretch is chosen by
// playing each candidate on from the committed frames in forked copies of
// the running game. The logic is deterministic, so a copy plays exactly what
// the game will; the copies draw only one frame in sixty, which changes
// nothing of the logic (drawing never feeds back into it).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "content/planner/demo_flight.h"
#include "engine/input/input.h"

namespace demo_planner {

constexpr int kStretchFrames = 10;  // frames of one decision
constexpr int kFollowFrames = 45;   // frames of the follow-up each candidate is judged with
constexpr int kChargeFrames = 104;  // A held this long charges a full salvo
constexpr int kDirectionCount = 9;

// No direction, then the eight directions.
extern const InputWord kDirections[kDirectionCount];

// The charges the planner has decided on: the stream holds A from `from` up
// to `until` (demo frames); the frame after lets go and drops the salvo.
struct ChargePlan {
  int32_t from = -1;
  int32_t until = -1;
  InputWord WordAt(int32_t frame, InputWord direction) const;
};

// The outcome of one candidate: its value, and what the game counted after
// its own stretch, to be held against the committed run.
struct Verdict {
  double value = 0.0;
  int32_t hits = 0;
  int32_t kills = 0;
  int32_t randomDraws = 0;
  int32_t failed = 0;  // the copy gave no answer
};

// The demo frame the stream is at: words read so far.
int32_t DemoFrame();
// Writes the words of `count` frames from the current frame on into the
// stream and plays them while the demo runs, calling `afterFrame` after each.
void PlayStretch(int32_t count, InputWord direction, const ChargePlan& charge, const std::function<void()>& afterFrame);

// Judges every direction as the next stretch: the stretch, then the best of
// the nine directions held for the follow-up, the stick's turns counted on
// from `stick`, the committed flight's. Up to `jobs` copies at a time.
std::vector<Verdict> JudgeStretches(const ChargePlan& charge, const demo_flight::StickTracker& stick, int jobs);

}  // namespace demo_planner
