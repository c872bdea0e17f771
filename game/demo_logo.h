// The logo the attract demo shows in a corner of the play screen.
#pragma once

struct Task;

// The small task that spawns the logo on its first step.
void RunDemoLogoTask(Task* task);
