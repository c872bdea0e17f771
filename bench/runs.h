// The benchmark's measures. Each one runs the real game headless through the
// harness's start-up and adds its lines to the report.
#pragma once

#include <cstdint>
#include <functional>

#include "bench/report.h"
#include "engine/input/input.h"

namespace bench {

struct Options {
  int logicFrames = 3600;  // length of the scripted run (one minute of play)
  int drawFrames = 300;    // drawn frames timed at each resolution
  bool strict = false;
};

// The logic frame's budget: one frame every 16 ms at 60 per second.
constexpr double kFrameBudgetMs = 16.0;

struct Resolution {
  int32_t setting;  // the ScreenResolution value
  int width, height;
  const char* name;
};
extern const Resolution kResolutions[3];

// The scripted player: weaves across the playfield, holds A now and then to
// charge a salvo, and switches the bomb angle with B once in a while.
InputWord ScriptedInput(uint32_t frame);

// Milliseconds of the steady clock, for timing from the outside.
double NowMs();

// Runs frame(0) to frame(count - 1) in five batches, stopping early when
// frame returns false, and returns the median batch's milliseconds per
// frame: steadier than the mean on a machine that is busy with other work.
double MedianBatchMs(int count, const std::function<bool(int)>& frame);

void MeasureStartup(Report& report);
void MeasureLogicRun(Report& report, const Options& options);
void MeasurePlayDrawing(Report& report, const Options& options);
void MeasureSyntheticLoad(Report& report, const Options& options);

}  // namespace bench
