// The whole stand-in data set as the generator assembles it before writing:
// the packed files of each archive, the loose files and the demo stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/generator/picture.h"

namespace datagen {

// One file: its name as the game asks for it (back slashes) and its bytes.
struct NamedFile {
  std::string name;
  Bytes bytes;
};

struct DataSet {
  std::vector<NamedFile> textures;  // the texture archive
  std::vector<NamedFile> models;    // the model archive (binary .X)
  std::vector<NamedFile> sounds;    // the sound archive (.wav, .mid)
  std::vector<NamedFile> loose;     // files beside the pack file
  std::vector<std::int32_t> demo;   // pack entry 0
};

void AddTextures(DataSet& set);
void AddModels(DataSet& set);
void AddSounds(DataSet& set);
void AddSongs(DataSet& set);

// The attract demo's input words, kept in content/demo_inputs.txt (the path
// the build gives the generator) as the demo planner found them.
std::string DemoInputsPath();
// Reads a demo input file; throws std::runtime_error naming the bad line.
std::vector<std::int32_t> ReadDemoInputs(const std::string& path);
// Writes `words` in the same format, `heading` as comment lines above them.
bool WriteDemoInputs(const std::string& path, const std::vector<std::int32_t>& words, const std::string& heading);

// Builds everything, in a fixed order.
DataSet BuildDataSet();

// Writes "KORVAND.DAT" and the loose files under dir; returns the paths written,
// relative to dir.
std::vector<std::string> WriteDataSet(const DataSet& set, const std::string& dir);

}  // namespace datagen
