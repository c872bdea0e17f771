// The benchmark program: runs the game headless on the software renderer and
// prints one line per measure with its target and "ok", or "SLOW"/"OVER" for
// a miss. The exit code is 0 unless --strict is given and a target was missed.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "bench/runs.h"

namespace {

void PrintUsage() {
  std::printf(
      "usage: korvan_bench [--strict] [--frames N] [--draw-frames N]\n"
      "  --strict         exit with 1 when a measure misses its target\n"
      "  --frames N       logic frames of the scripted run (default 3600)\n"
      "  --draw-frames N  drawn frames timed at each resolution (default 300)\n");
}

bool ParseCount(const char* text, int* out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > 1000000) return false;
  *out = static_cast<int>(value);
  return true;
}

bool ParseOptions(int argc, char** argv, bench::Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--strict") {
      options->strict = true;
    } else if (arg == "--frames" && i + 1 < argc) {
      if (!ParseCount(argv[++i], &options->logicFrames)) return false;
    } else if (arg == "--draw-frames" && i + 1 < argc) {
      if (!ParseCount(argv[++i], &options->drawFrames)) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bench::Options options;
  if (!ParseOptions(argc, argv, &options)) {
    PrintUsage();
    return 2;
  }
  // Headless: a real OpenGL context on Mesa's software rasteriser, no sound.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The figures depend on what else the machine is doing: say so.
  const char* threads = std::getenv("LP_NUM_THREADS");
  double load = -1.0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = -1.0;
    std::fclose(f);
  }
  std::printf(
      "korvan_bench: software renderer, %s rasteriser threads, %u cores, load %.1f; %d logic frames, %d "
      "drawn frames each\n",
      threads != nullptr ? threads : "the game's choice of", std::thread::hardware_concurrency(), load,
      options.logicFrames, options.drawFrames);
  std::fflush(stdout);

  bench::Report report;
  bench::MeasureStartup(report);  // first, while nothing is warm
  bench::MeasureLogicRun(report, options);
  bench::MeasurePlayDrawing(report, options);
  bench::MeasureSyntheticLoad(report, options);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  report.Amount("peak memory (max RSS)", static_cast<double>(usage.ru_maxrss) / 1024.0, "MB", 256.0,
                "<= 256 MB (our budget)");

  report.Print();
  const int misses = report.Misses();
  std::printf("%d of the targets missed\n", misses);
  return options.strict && misses > 0 ? 1 : 0;
}
