// Program entry point. The command line is not read.
#include <malloc.h>

#include "app/app.h"

int main() {
  // Blocks of 64 KiB and more (decoded pictures, sounds and archives, freed
  // once loaded) go back to the system when freed, as does a free heap top
  // of that size, rather than staying resident for the life of the game.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024);
  return RunGame();
}
