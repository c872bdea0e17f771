// Runs of each stage with the real stage script and scripted input, held
// against traces kept in tests/game/golden_runs/: the score, the damage,
// the number of random draws and the live actors after every frame. A change
// that alters one bit of a logic frame shows here as the first frame that
// differs. Drawing never feeds back into play: each stage runs with the logic
// alone, and again once for each part of its frames, up to the end of that
// part, drawing it and running the frames before it with the logic alone.
// Every run repeats the kept trace as far as it goes. The drawn runs go side
// by side, and together they draw every frame.
// KORVAN_WRITE_GOLDEN_RUNS=1 writes the traces anew (from the runs of the
// logic alone) instead.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/system/random.h"
#include "game/actor.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "tests/game/kept_trace.h"
#include "tests/game/play_harness.h"

namespace {

constexpr int kFramesPerStage = 2400;
// Where each stage's drawn parts begin and end. A part runs the frames
// before it first, and a drawn frame costs more as the field fills, so the
// later parts are shorter: each takes about as long as another (stage 2's
// frames are the busiest, so it has more parts).
constexpr int kStage1Parts[] = {0, 740, 1090, 1430, 1710, 2170, kFramesPerStage};
constexpr int kStage2Parts[] = {0, 750, 1130, 1440, 1640, 1840, 2140, 2270, kFramesPerStage};
constexpr int kStage3Parts[] = {0, 690, 1040, 1550, 1850, 2200, kFramesPerStage};
constexpr std::span<const int> kDrawnParts[kStageCount] = {kStage1Parts, kStage2Parts, kStage3Parts};
int DrawnPartCount(int stage) { return static_cast<int>(kDrawnParts[stage].size()) - 1; }
constexpr int kLogicOnly = -1;

std::string TracePath(int stage) { return kept_trace::PathOf("stage" + std::to_string(stage + 1) + ".txt"); }

// Sweeps left and right, climbs and dives, taps the bomb button often and
// holds it for a full charge now and then.
InputWord GoldenInput(uint32_t frame) {
  InputWord word = 0;
  const uint32_t phase = frame / 45 % 4;
  if (phase == 0) word |= kInputLeft;
  if (phase == 2) word |= kInputRight;
  if (frame / 80 % 3 == 1) word |= kInputUp;
  if (frame / 80 % 3 == 2) word |= kInputDown;
  if (frame % 100 == 10) word |= 0x2;                        // B: the angle toggle
  if (frame % 12 < 2) word |= 0x1;                           // taps of A
  if (frame % 700 >= 500 && frame % 700 < 620) word |= 0x1;  // a full charge
  return word;
}

int LiveActors() {
  int live = 0;
  for (const Actor& a : gActors) live += a.state == kActorLive ? 1 : 0;
  return live;
}

struct GoldenCase {
  int stage;
  int drawnPart;  // which part of the frames is drawn, or kLogicOnly
};
// A case by its name, in the test's name and where gtest shows its value.
std::string CaseName(const GoldenCase& c) {
  const std::string stage = "Stage" + std::to_string(c.stage + 1);
  if (c.drawnPart == kLogicOnly) return stage + "LogicOnly";
  return stage + "Drawn" + std::to_string(c.drawnPart + 1) + "of" + std::to_string(DrawnPartCount(c.stage));
}
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << CaseName(c); }

class GoldenRunTest : public PlayHarness, public ::testing::WithParamInterface<GoldenCase> {
 protected:
  // One line per frame: stage frame score damage draws actors, for the
  // frames before `end`. Those from `drawFrom` on are drawn, the others run
  // their logic alone.
  std::vector<std::string> RunStage(int stage, int drawFrom, int end) {
    std::vector<std::string> lines;
    gStartStage = stage;
    EnterPlay(kScenePlay, kSceneTitle);
    ReseedRandom();
    ReseedEffectRandom();
    for (int f = 0; f < end; ++f) {
      if (f == 0 && drawFrom > 0) harness::LogicWithoutDrawing();
      if (f == drawFrom) harness::DrawAgain();
      const SceneId scene = gCurrentScene;
      Frame(GoldenInput(static_cast<uint32_t>(f)));
      char line[96];
      std::snprintf(line, sizeof line, "%d %d %d %d %d %d", stage, f, gTotalScore, gShieldDamage, gRandomCallCount,
                    LiveActors());
      lines.emplace_back(line);
      if (gCurrentScene != scene) break;
    }
    return lines;
  }
};

TEST_P(GoldenRunTest, TheStageRepeatsTheKeptTraceFrameByFrame) {
  const int stage = GetParam().stage;
  const int part = GetParam().drawnPart;
  const bool writing = kept_trace::Writing();
  if (writing && part != kLogicOnly) GTEST_SKIP() << "the traces are written from the logic alone";
  const int drawFrom = part == kLogicOnly ? kFramesPerStage : kDrawnParts[stage][part];
  const int end = part == kLogicOnly ? kFramesPerStage : kDrawnParts[stage][part + 1];
  const std::vector<std::string> run = RunStage(stage, drawFrom, end);
  const std::string path = TracePath(stage);

  if (writing) {
    ASSERT_TRUE(kept_trace::Write(path, run)) << path;
    GTEST_SKIP() << "wrote " << path;
  }

  const std::vector<std::string> kept = kept_trace::Read(path);
  ASSERT_FALSE(kept.empty()) << path;
  const std::vector<std::string> keptToEnd(kept.begin(), kept.begin() + std::min<size_t>(kept.size(), end));
  ASSERT_TRUE(kept_trace::SameAsKept(stage, run, keptToEnd, "stage frame score damage draws actors"));
  // The runs are worth keeping: enemies are shot down and the fighter is hit.
  bool scored = false, hit = false;
  for (const std::string& line : kept) {
    std::istringstream fields(line);
    int lineStage = 0, frame = 0, score = 0, damage = 0;
    fields >> lineStage >> frame >> score >> damage;
    scored = scored || score != 0;
    hit = hit || damage != 0;
  }
  EXPECT_TRUE(scored);
  EXPECT_TRUE(hit);
}

std::vector<GoldenCase> AllCases() {
  std::vector<GoldenCase> cases;
  for (int stage = 0; stage < kStageCount; ++stage) {
    for (int part = 0; part < DrawnPartCount(stage); ++part) cases.push_back({stage, part});
    cases.push_back({stage, kLogicOnly});
  }
  return cases;
}

// Named after the traces: Stage1Drawn1of6 to Stage1Drawn6of6 and
// Stage1LogicOnly hold stage1.txt.
INSTANTIATE_TEST_SUITE_P(Stages, GoldenRunTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return CaseName(info.param); });

}  // namespace
