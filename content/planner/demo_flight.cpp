#include "content/planner/demo_flight.h"

#include <algorithm>

#include "app/app.h"
#include "engine/graphics/camera.h"
#include "engine/input/demo_stream.h"
#include "engine/system/frame_state.h"
#include "engine/system/settings_values.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "tests/harness/headless.h"

namespace demo_flight {

namespace {

// The title's prompt, its 1080 idle frames and its fade take about 1130
// frames; the run start and the stage set-up two more.
constexpr int kTitleFrameLimit = 2000;
constexpr int kSetUpFrameLimit = 4;
constexpr float kNoFighter = 1.0e9f;

}  // namespace

bool EnterDemoFromTitle() {
  // The idle timer runs only at 640 by 480, with the menu closed.
  gResolution = kResolution640x480;
  gTitleMenuOpen = 0;
  harness::EnterScene(kSceneTitle);
  for (int i = 0; i < kTitleFrameLimit && gCurrentScene != kSceneDemoPlay; ++i) harness::RunFrames(1);
  if (gCurrentScene != kSceneDemoPlay) return false;
  for (int i = 0; i < kSetUpFrameLimit && gDemoBuffer == nullptr; ++i) harness::RunFrames(1);
  return gCurrentScene == kSceneDemoPlay && gDemoBuffer != nullptr && gDemoReadPos == gDemoBuffer;
}

// The stage clock stands at 1 while the fighter flies in.
bool EntryFlightOver() { return gStageClock > 2; }

float EdgeDistance() {
  const Actor* ship = gPlayerActor;
  if (ship == nullptr || ship->state != kActorLive) return kNoFighter;
  // The clamp's playfield: z between the far and near corners, x between the
  // sides that narrow toward the near edge.
  const Vec4* c = gPlayfieldCorners;
  const Vec3& p = ship->position;
  const float xmin = c[2].x + (c[0].x - c[2].x) * (p.z - c[2].z) / (c[0].z - c[2].z);
  const float xmax = c[3].x + (c[1].x - c[3].x) * (p.z - c[3].z) / (c[1].z - c[3].z);
  return std::min({p.z - c[0].z, c[2].z - p.z, p.x - xmin, xmax - p.x});
}

bool FighterOnScreen(float screen[2]) {
  const Actor* ship = gPlayerActor;
  if (ship == nullptr || ship->state != kActorLive) return false;
  // The play camera follows the rig every logic frame, drawn or not.
  ProjectToScreen(&ship->position, screen);
  return screen[0] > kOffScreen;
}

const Actor* MidBoss1() { return FindActorByType(&MidBoss1Type); }

bool MidBoss1Down() {
  const Actor* boss = MidBoss1();
  return boss != nullptr && boss->hitPoints == 0;
}

namespace {

int32_t Sign(InputWord word, InputWord minus, InputWord plus) {
  return ((word & plus) != 0 ? 1 : 0) - ((word & minus) != 0 ? 1 : 0);
}

}  // namespace

void StickTracker::Move(Axis& axis, int32_t sign, Turn& turn) {
  if (sign == axis.sign) return;
  turn.changes += 1;
  if (sign != 0 && sign == -axis.lastSign && frame_ - axis.lastChange <= kReversalWindow) turn.reversals += 1;
  if (sign != 0) axis.lastSign = sign;
  axis.sign = sign;
  axis.lastChange = frame_;
}

Turn StickTracker::Hold(InputWord word) {
  Turn turn;
  Move(x_, Sign(word, kInputLeft, kInputRight), turn);
  Move(y_, Sign(word, kInputDown, kInputUp), turn);
  turn.holdingLine = (x_.sign != 0 || y_.sign != 0) && frame_ - x_.lastChange > kReversalWindow &&
                     frame_ - y_.lastChange > kReversalWindow;
  frame_ += 1;
  return turn;
}

void FigureCounter::After() {
  figures_.frames += 1;
  figures_.hits = gShieldDamage;
  figures_.kills = gKills;
  figures_.salvos = gChargeBombsUsed;
  figures_.score = gTotalScore;
  if (gPlayerDestroyed) figures_.destroyed = true;
  if (MidBoss1Down()) figures_.midBossDown = true;
  // The entry flight comes in from outside the playfield.
  if (EntryFlightOver() && EdgeDistance() <= kEdgeMargin) {
    figures_.edgeFrames += 1;
    edgeRun_ += 1;
    figures_.longestEdgeStay = std::max(figures_.longestEdgeStay, edgeRun_);
  } else {
    edgeRun_ = 0;
  }
  float screen[2];
  if (FighterOnScreen(screen)) {
    figures_.shownFrames += 1;
    if (screen[1] < kTopQuarterLine) figures_.topQuarterFrames += 1;
  }
  // The word the demo played this frame.
  const Turn turn = stick_.Hold(gInputHeld);
  figures_.turns += turn.changes;
  figures_.reversals += turn.reversals;
}

}  // namespace demo_flight
