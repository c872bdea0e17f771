// The front end's readers open their files by name in the working directory:
// their fuzz targets run in a folder of their own and write each input there
// under the name the game reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Makes a fresh folder under the system's temporary folder the working
// directory (once per process), with the REPLAY folder inside it.
void EnterScratchFolder();
// Empties the scratch folder (leaving an empty REPLAY folder) and writes the
// input as the file of that path (relative to the scratch folder).
void WriteInputFile(const char* path, const uint8_t* data, size_t size);

}  // namespace fuzz
