// The attract demo as the built data set ships it, played by the game from
// the title's idle timer to its end word: the fighter must fly it clean. The
// input was found by the demo planner (content/planner/) for the game as it
// plays now; a change of play that throws the fighter off shows here.
#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "content/planner/demo_flight.h"
#include "engine/input/demo_stream.h"
#include "tests/harness/harness.h"

namespace {

constexpr const char* kRecordAgain =
    "the demo stream no longer fits the game: run korvan_demo_planner content/demo_inputs.txt and rebuild";

// The black pause between the end word and the next scene.
constexpr int kLeaveFrames = 10;
// A fighter that sits against a side this long flies like no player.
constexpr int32_t kLongestStayAtASide = 120;
// A viewer follows the fighter where a player keeps it: in the top quarter
// of the picture, under the score band, at most one frame in ten.
constexpr double kMostTopQuarterShare = 0.10;
// A skilled player weaves in lines: few reversals of the held direction.
constexpr int32_t kMostReversals = 40;

class AttractDemoTest : public harness::GameTest {};

TEST_F(AttractDemoTest, FliesFromTheTitleToTheRankingWithoutAHit) {
  harness::LogicWithoutDrawing();  // the flight is judged by its figures alone
  ASSERT_TRUE(demo_flight::EnterDemoFromTitle()) << "the title's idle timer did not start the demo";
  const int32_t words = gDemoBytesLeft / 4;  // pack entry 0
  EXPECT_GE(words, 5400) << "90 to 120 seconds";
  EXPECT_LE(words, 7200) << "90 to 120 seconds";

  demo_flight::FigureCounter counter;
  int32_t read = 0;
  int framesAfterEnd = 0;
  for (int i = 0; i < words + 3 * kLeaveFrames && gCurrentScene == kSceneDemoPlay; ++i) {
    harness::RunFrames(1);
    if (gDemoBuffer == nullptr) continue;  // the stage is torn down
    if (read == words) framesAfterEnd += 1;
    read = static_cast<int32_t>(gDemoReadPos - gDemoBuffer);
    counter.After();
  }
  const demo_flight::Figures& f = counter.Counted();
  EXPECT_EQ(gCurrentScene, kSceneRanking) << "the demo did not go on to the ranking; " << kRecordAgain;
  EXPECT_EQ(read, words) << "the demo ended before its end word; " << kRecordAgain;
  EXPECT_LE(framesAfterEnd, kLeaveFrames) << "the end word did not end the demo; " << kRecordAgain;
  EXPECT_EQ(f.hits, 0) << kRecordAgain;
  EXPECT_FALSE(f.destroyed) << kRecordAgain;
  EXPECT_GT(f.score, 0) << kRecordAgain;
  EXPECT_GE(f.kills, 30) << kRecordAgain;
  EXPECT_GE(f.salvos, 1) << "no full charge-bomb salvo; " << kRecordAgain;
  EXPECT_LT(f.longestEdgeStay, kLongestStayAtASide) << "pressed against a side; " << kRecordAgain;
  EXPECT_TRUE(f.midBossDown) << "the mid-boss was not brought down; " << kRecordAgain;
  ASSERT_GT(f.shownFrames, words / 2) << "the fighter was off the picture";
  EXPECT_LE(f.topQuarterFrames, kMostTopQuarterShare * f.shownFrames)
      << f.topQuarterFrames << " of " << f.shownFrames << " frames in the top quarter; " << kRecordAgain;
  EXPECT_LE(f.reversals, kMostReversals) << "the fighter wobbles (" << f.turns << " turns); " << kRecordAgain;
}

// Reversals as the demo is judged by: a component that turns to the opposite
// sign within 20 frames of its last change, through a neutral stick or not.
TEST(StickTrackerTest, CountsReversalsOfEachComponentWithinTheWindow) {
  struct Stretch {
    InputWord word;
    int frames;
  };
  struct Case {
    const char* name;
    std::vector<Stretch> flight;
    int32_t turns;
    int32_t reversals;
  };
  const InputWord up = kInputUp, down = kInputDown, left = kInputLeft, right = kInputRight;
  const Case cases[] = {
      {"a held line", {{right, 200}}, 1, 0},
      {"right then left at once", {{right, 10}, {left, 10}}, 2, 1},
      {"right, let go, left", {{right, 30}, {0, 5}, {left, 10}}, 3, 1},
      {"left on the window's last frame", {{right, 20}, {left, 10}}, 2, 1},
      {"left one frame past the window", {{right, 21}, {left, 10}}, 2, 0},
      {"a long pause between", {{right, 10}, {0, 40}, {left, 10}}, 3, 0},
      {"a diagonal to its opposite", {{up | right, 10}, {down | left, 10}}, 4, 2},
      {"a turn onto the other component", {{right, 10}, {up, 10}}, 3, 0},
      {"buttons are no direction", {{right, 10}, {right | kInputButton1, 10}, {right, 10}}, 1, 0},
  };
  for (const Case& c : cases) {
    demo_flight::StickTracker stick;
    demo_flight::Turn sum;
    for (const Stretch& s : c.flight) {
      for (int i = 0; i < s.frames; ++i) {
        const demo_flight::Turn t = stick.Hold(s.word);
        sum.changes += t.changes;
        sum.reversals += t.reversals;
      }
    }
    EXPECT_EQ(sum.changes, c.turns) << c.name;
    EXPECT_EQ(sum.reversals, c.reversals) << c.name;
  }
}

}  // namespace
