// The game over and ending: after a run that cleared every stage the three
// ending lines fade in, then the game-over picture shows; the name entry
// follows a scoring run begun at the first stage, the title any other.
#pragma once

struct Task;

extern const char* const gEndingLines[3];

void RunGameOverScene();
void RunGameOverTask(Task* task);
