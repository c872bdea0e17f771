// Flying the attract demo in the real game, headless: the start from the
// title's idle timer, as a player who leaves the title alone sees it, and the
// figures a flight is judged by. The demo planner and the demo test both fly
// it this way, so that what the planner found is what the game plays.
#pragma once

#include <cstdint>

#include "engine/input/input.h"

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

// The fighter's place on the 640 by 480 picture, as the play camera projects
// it; false without a fighter in play or with it outside the view.
bool FighterOnScreen(float screen[2]);
// A fighter above this line of the picture is in its top quarter, under the
// score band, where a viewer loses it.
constexpr float kTopQuarterLine = 120.0f;

// The mid-boss of the first stage while it is in play, else null.
const Actor* MidBoss1();
// It is in play and has no hit points left.
bool MidBoss1Down();

// A component of the held direction that turns to the opposite sign this
// many frames or fewer after its last change reverses: a wobble, not a line.
constexpr int32_t kReversalWindow = 20;

// What one word did to the held direction, over its x and y components.
struct Turn {
  int32_t changes = 0;       // components that changed
  int32_t reversals = 0;     // of those, the ones that reversed
  bool holdingLine = false;  // a direction held, its components unchanged for longer than the window
};

// Follows the direction held by the words a flight plays, one word a frame.
class StickTracker {
 public:
  Turn Hold(InputWord word);

 private:
  struct Axis {
    int32_t sign = 0;      // -1, 0 or 1
    int32_t lastSign = 0;  // the last sign other than 0 it held
    int32_t lastChange = -kReversalWindow - 1;
  };
  // Moves one component to `sign` this frame and counts what that did.
  void Move(Axis& axis, int32_t sign, Turn& turn);

  Axis x_;
  Axis y_;
  int32_t frame_ = 0;
};

struct Figures {
  int32_t frames = 0;            // logic frames of the demo's stage counted
  int32_t hits = 0;              // hits the fighter's shield took
  int32_t kills = 0;             // enemies destroyed
  int32_t salvos = 0;            // full charge-bomb salvos dropped
  int32_t score = 0;             // the total score counted so far
  bool destroyed = false;        // the fighter was shot down
  bool midBossDown = false;      // mid-boss 1 was brought down
  int32_t edgeFrames = 0;        // frames spent pressed against a side
  int32_t longestEdgeStay = 0;   // the longest run of those frames
  int32_t shownFrames = 0;       // frames the fighter was on the picture
  int32_t topQuarterFrames = 0;  // of those, frames in its top quarter
  int32_t turns = 0;             // changes of a component of the held direction
  int32_t reversals = 0;         // of those, reversals
};

// Counts the figures of a flight: call After() once after each logic frame
// of the demo's stage.
class FigureCounter {
 public:
  void After();
  const Figures& Counted() const { return figures_; }
  const StickTracker& Stick() const { return stick_; }

 private:
  Figures figures_;
  StickTracker stick_;
  int32_t edgeRun_ = 0;
};

}  // namespace demo_flight
