// Runs of the play scene: the start-up, the scripted logic run and the drawn
// stage at each resolution.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/app.h"
#include "bench/heap_count.h"
#include "bench/runs.h"
#include "engine/graphics/device.h"
#include "frontend/settings.h"
#include "game/actor.h"
#include "game/play_scene.h"
#include "tests/harness/headless.h"

namespace bench {

const Resolution kResolutions[3] = {
    {kResolution320x240, 320, 240, "320x240"},
    {kResolution640x480, 640, 480, "640x480"},
    {kResolution1280x960, 1280, 960, "1280x960"},
};

double NowMs() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

double MedianBatchMs(int count, const std::function<bool(int)>& frame) {
  constexpr int kBatches = 5;
  std::vector<double> perFrame;
  int i = 0;
  for (int b = 0; b < kBatches; ++b) {
    const int end = count * (b + 1) / kBatches;
    const int first = i;
    const double start = NowMs();
    while (i < end && frame(i)) ++i;
    if (i > first) perFrame.push_back((NowMs() - start) / (i - first));
    if (i < end) break;
  }
  std::sort(perFrame.begin(), perFrame.end());
  return perFrame.empty() ? 0.0 : perFrame[perFrame.size() / 2];
}

InputWord ScriptedInput(uint32_t frame) {
  InputWord word = 0;
  const uint32_t c = frame % 240;
  if (c < 40 || (c >= 120 && c < 160)) {
    word |= kInputLeft;
  } else if (c < 120) {
    word |= kInputRight;
  } else if (c < 190) {
    word |= kInputUp;
  } else if (c < 220) {
    word |= kInputDown;
  }
  if ((frame / 120) % 3 == 2) word |= gButtonMasks.masks[kButtonA];
  if (frame % 600 == 300) word |= gButtonMasks.masks[kButtonB];
  return word;
}

namespace {

bool InPlay() { return gCurrentScene == kScenePlay; }

// The next frame starts by presenting what the last one drew.
bool PresentPending() { return gFrameDrawn != 0 && IsDrawingFrame(); }

// One logic frame of the scripted player.
void ScriptedFrame(uint32_t frame) {
  harness::HoldInput(ScriptedInput(frame));
  harness::RunFrames(1);
}

// Play from the title at the current settings: the stage set-up frame, then
// the fighter's entry flight until it takes control (at most 600 frames).
// False when play did not start.
bool EnterStage() {
  harness::EnterScene(kScenePlay, kSceneTitle);
  gPlayerActor = nullptr;
  for (uint32_t i = 0; i < 600 && InPlay(); ++i) {
    if (gPlayerActor != nullptr && gPlayerActor->step == 5) break;
    harness::RunFrames(1);
  }
  return InPlay() && gPlayerActor != nullptr;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
  return values[index];
}

double Mean(const std::vector<double>& values) {
  double sum = 0.0;
  for (double v : values) sum += v;
  return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

}  // namespace

void MeasureStartup(Report& report) {
  const char* name = "start-up to first frame shown";
  if (!harness::EnterFreshWorkDir()) {
    report.Failed(name, "no working directory");
    return;
  }
  const double start = NowMs();
  if (!harness::BootGame()) {
    report.Failed(name, "start-up failed");
    harness::StopGame();
    return;
  }
  // A frame is shown by the present at the start of the frame after it.
  bool shown = false;
  for (int i = 0; i < 120 && !shown; ++i) {
    const bool pending = PresentPending();
    const uint32_t counter = gFrameCounter;
    harness::RunFrames(1);
    shown = pending && gFrameCounter != counter;
  }
  const double ms = NowMs() - start;
  harness::StopGame();
  if (!shown) {
    report.Failed(name, "nothing was shown");
    return;
  }
  report.Time(name, ms, 300.0, "<= 300 ms");
}

void MeasureLogicRun(Report& report, const Options& options) {
  if (!harness::StartGame()) {
    report.Failed("scripted run", "start-up failed");
    harness::StopGame();
    return;
  }
  // The lowest frame-rate setting: three logic frames in four are not drawn.
  gFrameRate = 15;
  // A first pass loads what the stage loads on first use (textures of the
  // effects, the renderer's shaders); the stage then starts again and the
  // second pass is measured.
  harness::EnterScene(kScenePlay, kSceneTitle);
  for (int frame = 0; frame < options.logicFrames && InPlay(); ++frame) {
    ScriptedFrame(static_cast<uint32_t>(frame));
  }
  harness::EnterScene(kScenePlay, kSceneTitle);
  // The first pass's fighter is no longer the one in play: the set-up frame
  // (which loads the stage) does not count as a frame of the running stage.
  gPlayerActor = nullptr;
  const double setUpStart = NowMs();
  harness::RunFrames(1);
  const double setUpMs = NowMs() - setUpStart;

  // Three kinds of frame: logic only; logic and drawing; logic and the
  // present of the frame before (where the software renderer does most of
  // its work). Allocations count once the fighter is under control, after
  // the stage's loading.
  struct Kind {
    std::vector<double> ms;
    uint64_t allocations = 0;         // the game's own
    uint64_t libraryAllocations = 0;  // the libraries' (the renderer's shaders)
    int steadyFrames = 0;
  };
  Kind logic, drawn, present;
  for (Kind* k : {&logic, &drawn, &present}) k->ms.reserve(static_cast<size_t>(options.logicFrames));
  const bool trace = std::getenv("KORVAN_BENCH_TRACE_ALLOCATIONS") != nullptr;
  const double runStart = NowMs();
  int frames = 0;
  for (; frames < options.logicFrames && InPlay(); ++frames) {
    const bool presents = PresentPending();
    const bool steady = gPlayerActor != nullptr && gPlayerActor->step == 5;
    const uint64_t allocationsBefore = HeapAllocations();
    const uint64_t ownBefore = OwnHeapAllocations();
    if (steady && trace) TraceOwnAllocations(true);
    const double start = NowMs();
    ScriptedFrame(static_cast<uint32_t>(frames));
    const double ms = NowMs() - start;
    TraceOwnAllocations(false);
    Kind& kind = presents ? present : IsDrawingFrame() ? drawn : logic;
    kind.ms.push_back(ms);
    if (steady) {
      const uint64_t own = OwnHeapAllocations() - ownBefore;
      kind.allocations += own;
      kind.libraryAllocations += HeapAllocations() - allocationsBefore - own;
      kind.steadyFrames += 1;
    }
  }
  const double runMs = NowMs() - runStart;
  const bool leftPlay = !InPlay();
  harness::StopGame();

  report.Note("stage set-up frame (models cached)", Format("%.2f ms", setUpMs));
  const double fps = runMs > 0.0 ? 1000.0 * frames / runMs : 0.0;
  report.Note("scripted run", Format("%d frames%s", frames, leftPlay ? ", play ended early" : ""));
  // Real time with room to spare: twice the logic rate.
  report.Rate("scripted run, 1 frame in 4 drawn", fps, "frames/s", 120.0, ">= 120 frames/s (2x 60)");
  // The logic alone, its device upkeep (the clear) included; the median
  // frame, as other work on the machine lands on a few frames.
  const double logicMedian = Percentile(logic.ms, 0.5);
  report.Rate("logic frames without drawing (median frame)", logicMedian > 0.0 ? 1000.0 / logicMedian : 0.0, "frames/s",
              10000.0, ">= 10,000 frames/s");
  report.Note("logic frames without drawing (mean frame)",
              Format("%.0f frames/s", Mean(logic.ms) > 0.0 ? 1000.0 / Mean(logic.ms) : 0.0));
  report.Time("logic frame without drawing, 99th percentile", Percentile(logic.ms, 0.99), kFrameBudgetMs, "<= 16 ms");
  report.Note("logic frame without drawing, worst", Format("%.2f ms", Percentile(logic.ms, 1.0)));
  report.Time("logic frame with drawing, mean", Mean(drawn.ms), kFrameBudgetMs, "<= 16 ms");
  report.Time("logic frame with the present, mean", Mean(present.ms), kFrameBudgetMs, "<= 16 ms");
  auto perFrame = [](const Kind& k) {
    return k.steadyFrames > 0 ? static_cast<double>(k.allocations) / k.steadyFrames : 0.0;
  };
  // Nothing is allocated per frame once the stage has loaded what it uses.
  report.Amount("heap allocations per logic frame, not drawn", perFrame(logic), "", 0.0, "0");
  report.Amount("heap allocations per logic frame, drawn", perFrame(drawn), "", 0.0, "0");
  report.Amount("heap allocations per logic frame with the present", perFrame(present), "", 0.0, "0");
  uint64_t library = 0;
  int steady = 0;
  for (const Kind* k : {&logic, &drawn, &present}) {
    library += k->libraryAllocations;
    steady += k->steadyFrames;
  }
  report.Note("  the libraries' own (the renderer's shaders)",
              Format("%.3g per frame", steady > 0 ? static_cast<double>(library) / steady : 0.0));
}

namespace {

// The game as it starts without settings (full screen), or in a window of
// the back buffer's size at 640x480.
bool StartGameIn(bool windowed) {
  if (!windowed) return harness::StartGame();
  return harness::EnterFreshWorkDir() && harness::WriteScreenMode(1) && harness::BootGame() && gWindowed == 1;
}

}  // namespace

// The stage drawn at each resolution full screen, where the present copies
// the picture into the window through the brightness ramp, and at 640x480
// in a window, where frames go straight into the window and the present
// only swaps.
void MeasurePlayDrawing(Report& report, const Options& options) {
  struct Run {
    const Resolution& resolution;
    bool windowed;
  };
  const Run runs[] = {
      {kResolutions[0], false}, {kResolutions[1], false}, {kResolutions[2], false}, {kResolutions[1], true}};
  for (const Run& run : runs) {
    const Resolution& r = run.resolution;
    const std::string name = Format("stage frame drawn at %s%s", r.name, run.windowed ? " in a window" : "");
    if (!StartGameIn(run.windowed)) {
      report.Failed(name, "start-up failed");
      harness::StopGame();
      gWindowed = 0;
      continue;
    }
    gResolution = r.setting;
    gFrameRate = 60;
    const bool entered = EnterStage();
    const bool sized = gDevice != nullptr && gDevice->BackBufferWidth() == static_cast<uint32_t>(r.width);
    if (!entered || !sized) {
      report.Failed(name, entered ? "wrong back-buffer size" : "play did not start");
      harness::StopGame();
      gResolution = kResolution640x480;
      gWindowed = 0;
      continue;
    }
    const uint64_t drawsBefore = gDevice->GlDrawCount();
    int frames = 0;
    const double ms = MedianBatchMs(options.drawFrames, [&frames](int i) {
      if (!InPlay()) return false;
      ScriptedFrame(static_cast<uint32_t>(i));
      ++frames;
      return true;
    });
    const double draws = frames > 0 ? static_cast<double>(gDevice->GlDrawCount() - drawsBefore) / frames : 0.0;
    const bool intoWindow = gDevice->DrawsIntoWindow();
    harness::StopGame();
    gResolution = kResolution640x480;
    gWindowed = 0;
    // At 640x480, the window's size, half the frame is left to the rest.
    if (r.width == 640) {
      report.Time(name, ms, kFrameBudgetMs / 2.0, "<= 8 ms (half of 16 ms)");
    } else {
      report.Time(name, ms, kFrameBudgetMs, "<= 16 ms (drawing at 60/s)");
    }
    if (run.windowed) {
      report.Note("  drawn straight into the window", intoWindow ? "yes" : "no (copied by the present)");
    } else {
      report.Note(Format("  GL draws per stage frame at %s", r.name), Format("%.1f", draws));
    }
  }
}

}  // namespace bench
