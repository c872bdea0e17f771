// korvan_demo_planner <demo input file> [--jobs N]: finds the attract demo's
// input by playing it. The game runs headless from its title, and the demo
// starts from the title's idle timer exactly as a player sees it; the input
// of each stretch of frames is the candidate that did best when played on in
// copies of the game (content/planner/lookahead.h). The fighter is to take no
// hit, destroy the waves as they come, drop a full charge-bomb salvo and, if
// it can, bring down the first mid-boss; the demo ends after 90 to 120
// seconds with the word that holds A, B and C. The words are written to the
// file (content/demo_inputs.txt, which the data set generator copies into
// pack entry 0); rebuild the data set after running it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "content/generator/dataset.h"
#include "content/planner/demo_flight.h"
#include "content/planner/lookahead.h"
#include "engine/input/demo_stream.h"
#include "engine/input/input.h"
#include "engine/system/random.h"
#include "game/actor.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "tests/harness/headless.h"

namespace {

using demo_flight::FigureCounter;
using demo_flight::Figures;
using demo_planner::ChargePlan;
using demo_planner::DemoFrame;
using demo_planner::kDirectionCount;
using demo_planner::kDirections;
using demo_planner::kStretchFrames;
using demo_planner::Verdict;

// 90 to 120 seconds of the stage at 60 logic frames a second.
constexpr int32_t kShortestDemo = 5400;
constexpr int32_t kLongestDemo = 7200;
constexpr int32_t kKillsWanted = 30;
// Demo frames from which a full charge starts among the waves; while the
// mid-boss fights (it comes at stage frame 3600) a charge starts whenever the
// bombs are ready, since salvos hurt it most.
constexpr int32_t kChargeStarts[] = {1500, 2700};
// Frames the scene takes to leave after the end word: the black pause.
constexpr int kLeaveFrameLimit = 30;

struct Options {
  std::string output;
  int jobs = 6;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--jobs" && i + 1 < argc) {
      options->jobs = std::atoi(argv[++i]);
      if (options->jobs < 1 || options->jobs > 64) return false;
    } else if (!arg.empty() && arg[0] != '-' && options->output.empty()) {
      options->output = arg;
    } else {
      return false;
    }
  }
  return !options->output.empty();
}

void PrintUsage() {
  std::fprintf(stderr,
               "usage: korvan_demo_planner <demo input file> [--jobs N]\n"
               "  flies the attract demo through the game and writes its input words\n"
               "  (normally content/demo_inputs.txt; rebuild the data set afterwards)\n"
               "  --jobs N  copies of the game judging candidates at a time (default 6)\n");
}

// The planner's own stream in place of pack entry 0: room for the longest
// demo, written a stretch ahead of the frames that read it.
void TakeOverStream() {
  delete[] reinterpret_cast<uint8_t*>(gDemoBuffer);
  gDemoBuffer = reinterpret_cast<int32_t*>(new uint8_t[kLongestDemo * sizeof(int32_t)]());
  gDemoReadPos = gDemoBuffer;
  gDemoBytesLeft = kLongestDemo * static_cast<int32_t>(sizeof(int32_t));
}

// The first mid-boss's hit points while it is in play, else 0.
int32_t MidBossHitPoints() {
  const Actor* boss = demo_flight::MidBoss1();
  return boss != nullptr ? boss->hitPoints : 0;
}

struct Flight {
  FigureCounter counter;
  ChargePlan charge;
  size_t nextCharge = 0;
  int32_t diverged = 0;

  void Play(int32_t count, InputWord direction) {
    demo_planner::PlayStretch(count, direction, charge, [this] { counter.After(); });
  }

  // Past 90 seconds with the waves' share of kills and a salvo dropped, and
  // the mid-boss down or gone; or out of time.
  bool Done() const {
    const Figures& f = counter.Counted();
    const int32_t frame = DemoFrame();
    if (frame + kStretchFrames + 1 >= kLongestDemo) return true;
    if (frame < kShortestDemo || f.kills < kKillsWanted || f.salvos < 1 || frame <= charge.until) return false;
    return MidBossHitPoints() <= 0;
  }

  void StartChargeWhenDue() {
    const int32_t frame = DemoFrame();
    if (frame <= charge.until || gBombCooldown != 0 || gSalvoRemaining != 0) return;
    const bool scheduled = nextCharge < std::size(kChargeStarts) && frame >= kChargeStarts[nextCharge];
    if (!scheduled && MidBossHitPoints() <= 0) return;
    if (scheduled) nextCharge += 1;
    charge.from = frame;
    charge.until = frame + demo_planner::kChargeFrames;
  }

  // One decision: every direction judged, the best one played.
  void Decide(int jobs, int* previous) {
    StartChargeWhenDue();
    const std::vector<Verdict> verdicts = demo_planner::JudgeStretches(charge, counter.Stick(), jobs);
    int best = *previous;
    for (int i = 0; i < kDirectionCount; ++i) {
      // Keeping the stick where it is wins a tie: a player does not waggle.
      if (verdicts[i].value > verdicts[best].value + 1.0) best = i;
      if (verdicts[i].failed) std::printf("  frame %d: the copy judging direction %d gave no answer\n", DemoFrame(), i);
    }
    Play(kStretchFrames, kDirections[best]);
    const Verdict& chosen = verdicts[best];
    const Figures& f = counter.Counted();
    if (!chosen.failed && !harness::QuitReceived() &&
        (chosen.hits != f.hits || chosen.kills != f.kills || chosen.randomDraws != gRandomCallCount)) {
      diverged += 1;
      std::printf("  frame %d: the game did not play what its copy played (hits %d/%d, kills %d/%d, draws %d/%d)\n",
                  DemoFrame(), f.hits, chosen.hits, f.kills, chosen.kills, gRandomCallCount, chosen.randomDraws);
    }
    *previous = best;
  }
};

void PrintFigures(const char* heading, const Figures& f) {
  std::printf(
      "%s: frames %d, hits %d, kills %d, salvos %d, score %d, mid-boss 1 %s, %d frames at a side (longest %d),\n"
      "  %d of %d frames in the top quarter, %d turns, %d reversals\n",
      heading, f.frames, f.hits, f.kills, f.salvos, f.score, f.midBossDown ? "down" : "not down", f.edgeFrames,
      f.longestEdgeStay, f.topQuarterFrames, f.shownFrames, f.turns, f.reversals);
  std::fflush(stdout);
}

std::string Heading(const Figures& f, int32_t words) {
  char text[512];
  std::snprintf(text, sizeof text,
                "The attract demo's input (pack entry 0), written by korvan_demo_planner:\n"
                "one line per run of frames, \"word count\", the word in hex.\n"
                "Played from the title: %d words, %d hits, %d kills, %d salvos, mid-boss 1 %s,\n"
                "%d of %d frames in the top quarter of the picture, %d reversals of the stick.\n"
                "Record again with: korvan_demo_planner content/demo_inputs.txt, then rebuild.",
                words, f.hits, f.kills, f.salvos, f.midBossDown ? "down" : "not down", f.topQuarterFrames,
                f.shownFrames, f.reversals);
  return text;
}

int Plan(const Options& options) {
  if (!demo_flight::EnterDemoFromTitle()) {
    std::fprintf(stderr, "korvan_demo_planner: the title never started the demo\n");
    return 1;
  }
  TakeOverStream();
  Flight flight;
  // The fighter's entry flight takes no input.
  // A quit (SDL turns SIGINT and SIGTERM into one) stops the frames.
  const auto flying = [] { return gCurrentScene == kSceneDemoPlay && !harness::QuitReceived(); };
  while (flying() && !demo_flight::EntryFlightOver()) flight.Play(1, 0);
  std::printf("entry flight over at frame %d\n", DemoFrame());
  int previous = 0;
  int32_t reported = 0;
  while (flying() && !flight.Done()) {
    flight.Decide(options.jobs, &previous);
    if (DemoFrame() >= reported + 300) {
      reported = DemoFrame();
      PrintFigures("  so far", flight.counter.Counted());
      if (MidBossHitPoints() > 0) std::printf("  mid-boss 1 at %d hit points\n", MidBossHitPoints());
    }
  }
  if (harness::QuitReceived()) {
    std::fprintf(stderr, "korvan_demo_planner: stopped at frame %d; nothing written\n", DemoFrame());
    return 1;
  }
  if (gCurrentScene != kSceneDemoPlay) {
    std::fprintf(stderr, "korvan_demo_planner: the demo ended at frame %d before its end word\n", DemoFrame());
    return 1;
  }
  // The end word: the scene goes on to the ranking after its black pause.
  gDemoReadPos[0] = ButtonsAbcMask();
  const int32_t words = DemoFrame() + 1;
  // The stage's tear-down frees the stream.
  const std::vector<int32_t> stream(gDemoBuffer, gDemoBuffer + words);
  harness::RunFrames(1);
  flight.counter.After();
  for (int i = 0; i < kLeaveFrameLimit && gCurrentScene == kSceneDemoPlay; ++i) harness::RunFrames(1);
  const Figures& f = flight.counter.Counted();
  PrintFigures("demo", f);
  if (flight.diverged != 0) std::printf("the game differed from its copies %d times\n", flight.diverged);
  if (gCurrentScene != kSceneRanking) {
    std::fprintf(stderr, "korvan_demo_planner: the demo did not go on to the ranking\n");
    return 1;
  }
  if (!datagen::WriteDemoInputs(options.output, stream, Heading(f, words))) {
    std::fprintf(stderr, "korvan_demo_planner: cannot write %s\n", options.output.c_str());
    return 1;
  }
  std::printf("wrote %d words to %s\n", words, options.output.c_str());
  return f.hits == 0 && !f.destroyed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    PrintUsage();
    return 2;
  }
  // The copies of the game are forked, and a fork keeps no thread but the
  // one that forked: Mesa's software rasteriser must draw on the calling
  // thread, and its shader cache must not write from a thread of its own.
  // The frame-rate timer's thread only counts frames shown. With the dummy
  // audio driver no thread mixes sound, and the sound loader's thread
  // finishes its loads and is joined before every fork.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("LP_NUM_THREADS", "0", 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  if (!harness::StartGame()) {
    std::fprintf(stderr, "korvan_demo_planner: the game did not start\n");
    return 1;
  }
  // The flight is judged by the logic alone: the device renders nothing, in
  // the game and in its copies.
  harness::LogicWithoutDrawing();
  const int result = Plan(options);
  harness::StopGame();
  return result;
}
