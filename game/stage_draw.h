// The stage draw task and the play camera task.
#pragma once

struct Task;

void RunStageDrawTask(Task* task);
void RunPlayCameraTask(Task* task);
