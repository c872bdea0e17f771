// Flying the attract demo in the real game, headless: the start from the
// title's idle timer, as a player who leaves the title alone sees it, and the
// figures a flight is judged by. The demo planner and the demo test both fly
// it this way, so that what the planner found is what the game plays.
#pragma once

#include <cstdint>

struct Actor;

namespace demo_flight {

// A fighter this close to a side of the playfield (world units) is pressed
// against it.
constexpr float kEdgeMargin = 3.0f;

// With the game started (harness::StartGame): the title at 640 by 480, left
// idle until its timer starts the attract demo, then the demo's run start and
// stage set-up. True once the stage is set up and the demo stream is open
// with its first word not yet read; false when the demo never started.
bool EnterDemoFromTitle();

// The fighter's entry flight is over and it takes the input.
bool EntryFlightOver();

// The distance from the fighter to the nearest side of the playfield, as the
// fighter's clamp draws the sides; a large value without a fighter in play.
float EdgeDistance();

// The mid-boss of the first stage while it is in play, else null.
const Actor* MidBoss1();
// It is in play and has no hit points left.
bool MidBoss1Down();

struct Figures {
  int32_t frames = 0;           // logic frames of the demo's stage counted
  int32_t hits = 0;             // hits the fighter's shield took
  int32_t kills = 0;            // enemies destroyed
  int32_t salvos = 0;           // full charge-bomb salvos dropped
  int32_t score = 0;            // the total score counted so far
  bool destroyed = false;       // the fighter was shot down
  bool midBossDown = false;     // mid-boss 1 was brought down
  int32_t edgeFrames = 0;       // frames spent pressed against a side
  int32_t longestEdgeStay = 0;  // the longest run of those frames
};

// Counts the figures of a flight: call After() once after each logic frame
// of the demo's stage.
class FigureCounter {
 public:
  void After();
  const Figures& Counted() const { return figures_; }

 private:
  Figures figures_;
  int32_t edgeRun_ = 0;
};

}  // namespace demo_flight
