// Platform-internal: the thread that sounds load on. Only platform/*.cpp
// include this header.
//
// The slow part of loading sounds (resampling the waves, reading the sound
// font) runs on one thread, one job after another, while the game goes on;
// whatever needs a job's result waits for its future. One job at a time keeps
// no more than one wave's working buffers in memory.
//
// The thread starts with the first job and waits for the next one until the
// last holder lets go (every loader and every performance holds the queue),
// when it finishes what is queued and is joined. It is joined as well before
// the process forks and when the process exits, each time after the jobs
// queued have run: a forked copy finds every load finished and no lock held
// by a thread it does not have, and no thread of ours is left running while
// an ending process is torn down. Where no thread can be made, a job runs on
// the thread that queues it, before QueueSoundLoad returns.
//
// So a job takes none of the game's locks (the mixer's or any other): the
// thread that forks, or that queues the job, may hold one while the job has
// to finish. A job works on what it was given and keeps its result to itself
// until the future has been waited on; whoever waited then publishes it
// under the locks it needs.
#pragma once

#include <functional>
#include <future>

namespace plat {

void HoldSoundLoading();
// The last release runs what is queued and joins the thread.
void ReleaseSoundLoading();
std::future<void> QueueSoundLoad(std::function<void()> job);

}  // namespace plat
