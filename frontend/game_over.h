// The game over and ending: after a run that cleared every stage the three
// ending lines fade in, then the game-over picture shows; the name entry
// follows a scoring run begun at the first stage, the title any other.
#pragma once

#include <cstdint>

struct Task;

extern const char* const gEndingLines[3];

// The scene sets up, shows the ending lines after a cleared run, shows the
// picture, then leaves.
enum GameOverPhase : int32_t {
  kGameOverSetUp = 0,
  kGameOverEnding = 1,
  kGameOverPicture = 2,
  kGameOverLeave = 3,
};

void RunGameOverScene();
void RunGameOverTask(Task* task);
