// A kept trace names what broke: stage 1 is played twice from its set-up by
// the real game (logic only), the first run kept, and the second changed on
// its last frame by a planted change to the actors. The failure must name
// the actor's slot, type and step and each field that differs, kept and now,
// from the sums alone; with two actors changed, it must say so.
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "engine/system/random.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/play_scene.h"
#include "tests/game/stage_run_helpers.h"
#include "tests/game/stage_trace.h"
#include "tests/harness/harness.h"

namespace {

using namespace stage_run;

constexpr int kFrames = 400;

std::string FloatText(float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  char text[64];
  std::snprintf(text, sizeof text, "%.9g (0x%08x)", static_cast<double>(f), bits);
  return text;
}

// The first live actor of `type` after `after`.
Actor* Live(const ActorType* type, const Actor* after = nullptr) {
  for (int slot = after == nullptr ? 0 : ActorSlot(after) + 1; slot < kActorCount; ++slot) {
    if (gActors[slot].state == kActorLive && gActors[slot].type == type) return &gActors[slot];
  }
  return nullptr;
}

std::string Named(const Actor* a) {
  return "slot " + std::to_string(ActorSlot(a)) + ", " + a->type->name + " at step " + std::to_string(a->step);
}

class StageTraceTest : public StageRunTest {
 protected:
  void SetUp() override {
    StageRunTest::SetUp();
    harness::LogicWithoutDrawing();
  }

  // Stage 1 from its set-up for kFrames frames, in a game started afresh
  // for each run but the first; `plant` changes the actors after the last
  // frame's logic and says what the failure must name.
  stage_trace::Run Play(stage_trace::Run trace, const std::function<std::string()>& plant = nullptr) {
    if (played) {
      TearDown();
      SetUp();
    }
    played = true;
    gStartStage = 0;
    gStageIndex = 0;
    harness::EnterScene(kScenePlay, kSceneTitle);
    for (int f = 0; f < kFrames; ++f) {
      harness::HoldInput(Weave(f));
      harness::RunFrames(1);
      GiveUnlimitedShield();
      if (f == kFrames - 1 && plant) expected = plant();
      trace.AddFrame(f);
    }
    harness::HoldInput(0);
    return trace;
  }

  // The kept run, then the run with `plant`, held against it.
  std::string FailureWith(const std::function<std::string()>& plant) {
    const stage_trace::Run kept = Play(stage_trace::Run());
    const stage_trace::Run run = Play(stage_trace::Run(kept.Traced()), plant);
    const ::testing::AssertionResult same = run.SameAsKept("stage 1");
    EXPECT_FALSE(same);
    return same.message();
  }

  bool played = false;
  std::string expected;
};

TEST_F(StageTraceTest, ARunRepeatsItsKeptTraceAndItsSums) {
  const stage_trace::Run kept = Play(stage_trace::Run());
  const stage_trace::Run run = Play(stage_trace::Run(kept.Traced()));
  EXPECT_TRUE(run.SameAsKept("stage 1"));
  EXPECT_EQ(run.DrawsLeftAt(), -1);
  const stage_trace::Run again = Play(stage_trace::Run());
  ASSERT_EQ(again.Traced().sums.size(), static_cast<size_t>(kFrames));
  EXPECT_TRUE(again.Traced().sums == kept.Traced().sums);
  // Enough play to name: the fighter, its shots and enemies are out.
  ASSERT_NE(Live(&PlayerShotType), nullptr);
  ASSERT_NE(gPlayerActor, nullptr);
}

// A draw taken from the random stream on one frame: the checks that hang on
// the stream name that frame, where the run's draws left the kept trace's.
TEST_F(StageTraceTest, ChecksOnTheRandomStreamNameWhereTheDrawsLeft) {
  const stage_trace::Run kept = Play(stage_trace::Run());
  EXPECT_EQ(kept.RandomStreamNote(), "(this check depends on the random stream)");
  const stage_trace::Run same = Play(stage_trace::Run(kept.Traced()));
  EXPECT_EQ(same.RandomStreamNote(),
            "(this check depends on the random stream; the run's draws match the kept trace's)");
  const stage_trace::Run run = Play(stage_trace::Run(kept.Traced()), [] {
    NextRandom();
    return std::string();
  });
  EXPECT_EQ(run.DrawsLeftAt(), kFrames - 1);
  EXPECT_EQ(run.RandomStreamNote(),
            "(this check depends on the random stream; the run's draws left the kept trace's at frame " +
                std::to_string(kFrames - 1) + ")");
  EXPECT_NE(std::string(run.SameAsKept("stage 1").message()).find(" in draws (kept "), std::string::npos);
}

struct PlantCase {
  const char* name;
  std::function<std::string()> plant;  // returns what the failure names
  bool ends = true;                    // ... at its end
};
void PrintTo(const PlantCase& c, std::ostream* os) { *os << c.name; }

const PlantCase kPlants[] = {
    {"OneFieldOfTheFighter",
     [] {
       const float was = gPlayerActor->position.x;
       gPlayerActor->position.x += 0.25f;
       return "  one actor differs: " + Named(gPlayerActor) + "\n    position.x: kept " + FloatText(was) + ", now " +
              FloatText(gPlayerActor->position.x);
     }},
    {"TwoFieldsOfAShot",
     [] {
       Actor* shot = Live(&PlayerShotType);
       const int32_t age = shot->age;
       const float spin = shot->spin.z;
       shot->age += 1000;
       shot->spin.z = -2.5f;
       return "  one actor differs: " + Named(shot) + "\n    age: kept " + std::to_string(age) + ", now " +
              std::to_string(shot->age) + "\n    spin.z: kept " + FloatText(spin) + ", now " + FloatText(-2.5f);
     }},
    {"TheTypeAndStepOfAShot",
     [] {
       Actor* shot = Live(&PlayerShotType);
       const int32_t step = shot->step;
       shot->type = &Debris2Type;
       shot->step = step + 7;
       return "  one actor differs: " + Named(shot) +
              "\n    type: kept PlayerShotType, now Debris2Type\n    step: kept " + std::to_string(step) + ", now " +
              std::to_string(step + 7);
     }},
    {"AnActorTheKeptRunHadNot",
     [] {
       const Actor* a = SpawnActor(&SmokeEmitterType, 1.0f, 2.0f, 3.0f, nullptr, &gActors[1500]);
       return "  one actor differs: " + Named(a) + " is new to the run; the kept run had no actor there";
     }},
    {"AnActorTheRunHasNot",
     [] {
       Actor* shot = Live(&PlayerShotType);
       const std::string was = Named(shot);
       FreeActor(shot);
       return "  one actor differs: slot " + std::to_string(ActorSlot(shot)) + " is free, where the kept run had " +
              was.substr(was.find(", ") + 2);
     }},
    {"TwoActors",
     [] {
       Actor* first = Live(&PlayerShotType);
       Live(&PlayerShotType, first)->position.y += 1.0f;
       first->position.y += 1.0f;
       return std::string(
           "  more than one actor differs; the sums differ in position.y\n"
           "  the run's actors new or changed in type or step on this frame:");
     },
     false},
};

class StageTracePlantTest : public StageTraceTest, public ::testing::WithParamInterface<PlantCase> {};

TEST_P(StageTracePlantTest, TheFailureNamesWhatBroke) {
  const std::string message = FailureWith(GetParam().plant);
  EXPECT_NE(message.find("stage 1 first differs at frame " + std::to_string(kFrames - 1) + " in "), std::string::npos)
      << message;
  EXPECT_NE(message.find("digest (kept "), std::string::npos) << message;
  const size_t at = message.find("\n" + expected);
  EXPECT_NE(at, std::string::npos) << "wanted:\n" << expected << "\ngot:\n" << message;
  if (GetParam().ends) {
    EXPECT_EQ(at + 1 + expected.size(), message.size()) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(Plants, StageTracePlantTest, ::testing::ValuesIn(kPlants),
                         [](const ::testing::TestParamInfo<PlantCase>& info) { return std::string(info.param.name); });

}  // namespace
