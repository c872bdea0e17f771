#include "content/planner/lookahead.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>

#include "content/planner/demo_flight.h"
#include "engine/input/demo_stream.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "game/actor.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "platform/maths.h"
#include "tests/harness/headless.h"

namespace demo_planner {

const InputWord kDirections[kDirectionCount] = {
    0,
    kInputUp,
    kInputUp | kInputRight,
    kInputRight,
    kInputDown | kInputRight,
    kInputDown,
    kInputDown | kInputLeft,
    kInputLeft,
    kInputUp | kInputLeft,
};

namespace {

// A copy that has not answered in this time is stuck (the game does not
// take seconds for a few dozen frames): it is ended and judged failed.
constexpr int kAnswerTimeoutMs = 120000;
constexpr double kFailedValue = -1.0e12;

// ---- Judging the frames a copy plays ------------------------------------------

constexpr double kHitPenalty = 1.0e6;
constexpr double kKillValue = 400.0;
constexpr double kSalvoValue = 3000.0;
constexpr double kMidBossHitPoint = 0.3;
constexpr float kNearSide = 12.0f;   // closer to a side than this costs a little
constexpr float kDanger = 22.0f;     // an enemy shot closer than this costs
constexpr float kAimWidth = 30.0f;   // an enemy this far to the side is still in the line of fire
constexpr float kAimReach = 320.0f;  // and this far ahead
constexpr uint32_t kEnemyShots = kCategoryEnemyBullet | kCategoryEnemyMissile | kCategoryLaserBeam;
// A player keeps the fighter low on the picture, where it is seen: above
// the low line a frame costs more the higher it is, and the top quarter,
// under the score band, costs a lot.
constexpr float kLowLine = 330.0f;
constexpr double kHeightCost = 0.1;  // a frame, a pixel above the low line
constexpr double kTopQuarterCost = 60.0;
// And flies in lines: a component of the stick that changes costs, one that
// reverses costs much more, and a direction held on is worth a little.
constexpr double kTurnCost = 60.0;
constexpr double kReversalCost = 400.0;
constexpr double kLineValue = 15.0;

// The worth of the frames a copy plays, counted from the state it started in.
struct Judge {
  int32_t horizon = 1;
  int32_t played = 0;
  int32_t hits = gShieldDamage;
  int32_t kills = gKills;
  int32_t salvos = gChargeBombsUsed;
  int32_t bossHitPoints = -1;
  demo_flight::StickTracker stick;
  double value = 0.0;

  // Adds the worth of the frame just played.
  void Frame() {
    const double lateness = 1.0 + static_cast<double>(horizon - played) / horizon;
    played += 1;
    if (gShieldDamage > hits) value -= kHitPenalty * (gShieldDamage - hits) * lateness;
    if (gPlayerDestroyed) value -= 100.0 * kHitPenalty;
    value += kKillValue * (gKills - kills) + kSalvoValue * (gChargeBombsUsed - salvos);
    hits = gShieldDamage;
    kills = gKills;
    salvos = gChargeBombsUsed;
    const Actor* boss = demo_flight::MidBoss1();
    if (boss != nullptr && boss->hitPoints >= 0) {
      if (bossHitPoints >= 0) value += kMidBossHitPoint * (bossHitPoints - boss->hitPoints);
      bossHitPoints = boss->hitPoints;
    }
    Steadiness();
    Place();
    Surroundings();
  }

  void Steadiness() {
    const demo_flight::Turn turn = stick.Hold(gInputHeld);
    value -= kTurnCost * turn.changes + kReversalCost * turn.reversals;
    if (turn.holdingLine) value += kLineValue;
  }

  void Place() {
    float screen[2];
    if (!demo_flight::FighterOnScreen(screen)) return;
    const float y = screen[1];
    if (y < kLowLine) value -= kHeightCost * (kLowLine - y);
    if (y < demo_flight::kTopQuarterLine) value -= kTopQuarterCost;
  }

  // Keeping off the sides, out of the way of enemy fire, and lined up with
  // something to shoot.
  void Surroundings() {
    const float edge = demo_flight::EdgeDistance();
    if (edge <= demo_flight::kEdgeMargin) {
      value -= 30.0;
    } else if (edge < kNearSide) {
      value -= kNearSide - edge;
    }
    const Actor* ship = gPlayerActor;
    if (ship == nullptr || ship->state != kActorLive) return;
    const Matrix m = MatrixRotationY(ship->rotation.y * kDegreesToRadians);
    const Vec3 ahead = {-m.m[2][0], -m.m[2][1], -m.m[2][2]};
    const Vec3 side = {m.m[0][0], m.m[0][1], m.m[0][2]};
    float bestAim = 0.0f;
    for (const Actor& a : gActors) {
      if (a.state != kActorLive || a.type == nullptr) continue;
      const uint32_t category = a.type->category;
      const Vec3 d = a.position - ship->position;
      if (category & kEnemyShots) {
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (distance < kDanger) value -= 0.5 * (kDanger - distance) * (kDanger - distance);
      } else if ((category & kCategoryEnemy) && a.hitPoints > 0) {
        const float forward = d.x * ahead.x + d.y * ahead.y + d.z * ahead.z;
        const float lateral = std::fabs(d.x * side.x + d.y * side.y + d.z * side.z);
        if (forward > 10.0f && forward < kAimReach && lateral < kAimWidth)
          bestAim = std::max(bestAim, 1.0f - lateral / kAimWidth);
      }
    }
    value += 4.0 * bestAim;
  }
};

// Writes the words of `count` frames from the current frame on into the stream.
void WriteStretch(int32_t count, InputWord direction, const ChargePlan& charge) {
  const int32_t first = DemoFrame();
  const int32_t room = gDemoBytesLeft / 4;
  for (int32_t i = 0; i < count && i < room; ++i) gDemoReadPos[i] = charge.WordAt(first + i, direction);
}

// A forked copy of the game, answering through a pipe.
struct Copy {
  pid_t pid = -1;
  int fd = -1;
  int index = 0;
};

template <typename Body>
Copy Fork(int index, Body body) {
  Copy copy;
  copy.index = index;
  int ends[2];
  if (pipe(ends) != 0) return copy;
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    // One drawn frame in sixty: the copies only need the logic.
    gFrameRate = 1;
    const Verdict verdict = body();
    const ssize_t written = write(ends[1], &verdict, sizeof verdict);
    _exit(written == static_cast<ssize_t>(sizeof verdict) ? 0 : 1);
  }
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    return copy;
  }
  copy.pid = pid;
  copy.fd = ends[0];
  return copy;
}

// Waits for the copy's answer; a copy that gives none is judged failed.
Verdict Collect(Copy& copy) {
  Verdict verdict;
  verdict.failed = 1;
  verdict.value = kFailedValue;
  if (copy.pid < 0) return verdict;
  pollfd p = {copy.fd, POLLIN, 0};
  int ready = -1;
  do {
    ready = poll(&p, 1, kAnswerTimeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready == 1) {
    Verdict answer;
    if (read(copy.fd, &answer, sizeof answer) == static_cast<ssize_t>(sizeof answer)) verdict = answer;
  }
  if (verdict.failed) kill(copy.pid, SIGKILL);
  close(copy.fd);
  int status = 0;
  waitpid(copy.pid, &status, 0);
  copy.pid = -1;
  return verdict;
}

// Runs `count` copies, `jobs` at a time, and gathers their answers in order.
template <typename Body>
std::vector<Verdict> RunCopies(int count, int jobs, Body body) {
  std::vector<Verdict> verdicts(static_cast<size_t>(count));
  std::vector<Copy> running;
  int next = 0;
  while (next < count || !running.empty()) {
    while (next < count && static_cast<int>(running.size()) < jobs) {
      const int index = next++;
      running.push_back(Fork(index, [&body, index] { return body(index); }));
    }
    // The oldest copy is collected first; the others go on meanwhile.
    Copy copy = running.front();
    running.erase(running.begin());
    verdicts[static_cast<size_t>(copy.index)] = Collect(copy);
  }
  return verdicts;
}

// In a copy: the candidate's stretch, then each follow-up in a copy of its own.
Verdict JudgeCandidate(InputWord direction, const ChargePlan& charge, const demo_flight::StickTracker& stick) {
  Judge judge;
  judge.stick = stick;
  judge.horizon = kStretchFrames + kFollowFrames;
  PlayStretch(kStretchFrames, direction, charge, [&judge] { judge.Frame(); });
  Verdict verdict;
  verdict.hits = gShieldDamage;
  verdict.kills = gKills;
  verdict.randomDraws = gRandomCallCount;
  const std::vector<Verdict> follow = RunCopies(kDirectionCount, 1, [&](int i) {
    Judge after = judge;
    PlayStretch(kFollowFrames, kDirections[i], charge, [&after] { after.Frame(); });
    Verdict v;
    v.value = after.value;
    return v;
  });
  double best = kFailedValue;
  for (const Verdict& v : follow) best = std::max(best, v.value);
  verdict.value = best;
  return verdict;
}

}  // namespace

InputWord ChargePlan::WordAt(int32_t frame, InputWord direction) const {
  const bool held = frame >= from && frame < until;
  return direction | (held ? gButtonMasks.masks[kButtonA] : 0);
}

int32_t DemoFrame() { return static_cast<int32_t>(gDemoReadPos - gDemoBuffer); }

void PlayStretch(int32_t count, InputWord direction, const ChargePlan& charge,
                 const std::function<void()>& afterFrame) {
  WriteStretch(count, direction, charge);
  for (int32_t i = 0; i < count && gCurrentScene == kSceneDemoPlay; ++i) {
    harness::RunFrames(1);
    afterFrame();
  }
}

std::vector<Verdict> JudgeStretches(const ChargePlan& charge, const demo_flight::StickTracker& stick, int jobs) {
  return RunCopies(kDirectionCount, jobs, [&](int i) { return JudgeCandidate(kDirections[i], charge, stick); });
}

}  // namespace demo_planner
