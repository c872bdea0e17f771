// The generated data set mounted as the game mounts it: the pack file of the
// build's data directory with its three archives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/sound.h"
#include "engine/resources/archives.h"
#include "engine/resources/pack_stream.h"
#include "game/model_list.h"

namespace content_test {

inline std::string DataDir() { return KORVAN_TEST_DATA_DIR; }

// A loose file of the set by the name the game gives it ("midi\\boss.mid").
inline std::filesystem::path LoosePath(const std::string& gameName) {
  std::string p = gameName;
  if (p.rfind(".\\", 0) == 0) p = p.substr(2);
  for (char& c : p)
    if (c == '\\') c = '/';
  return std::filesystem::path(DataDir()) / p;
}

inline std::vector<uint8_t> ReadLoose(const std::string& gameName) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(LoosePath(gameName).c_str(), "rb");
  if (!f) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return bytes;
}

class MountedDataSet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    delete gPackStream;
    gPackStream = new PackStream((DataDir() + "/KORVAND.DAT").c_str());
    ASSERT_TRUE(MountTextureArchive("data\\tex.dat"));
    ASSERT_TRUE(MountModelArchive("data\\mdl.dat"));
    ASSERT_TRUE(MountSoundArchive("data\\snd.dat"));
  }
  static void TearDownTestSuite() {
    while (UnmountSoundArchive()) {
    }
    while (UnmountModelArchive()) {
    }
    while (UnmountTextureArchive()) {
    }
    delete gPackStream;
    gPackStream = nullptr;
  }
};

// Every picture the game asks the texture cache or the sky cube for.
inline const std::vector<std::string>& TextureNames() {
  static const std::vector<std::string> names = {
      "gray.bmp",         "ascii16g.bmp",     "presents.tga",     "logo.tga",        "gameover.tga",
      "angle.bmp",        "stage1.bmp",       "stage2.bmp",       "stage3.bmp",      "tex\\side.bmp",
      "tex\\sky.bmp",     "tex\\effect1.tga", "tex\\effect2.dds", "tex\\charge.tga", "tex\\charge.dds",
      "tex\\o_light.tga", "tex\\b_light.tga", "tex\\laser.tga",   "tex\\warning.tga"};
  return names;
}

// The game's model list, in its order.
inline const std::vector<std::string>& ModelNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> files;
    for (const ModelPreloadEntry* row = kModelPreloadList; row->file != nullptr; ++row) files.push_back(row->file);
    return files;
  }();
  return names;
}

// The sound table: effects and built-in songs come from the sound archive,
// the songs under midi\ from loose files.
inline const std::vector<std::string>& SoundNames() {
  static const std::vector<std::string> names(std::begin(gSoundNames), std::end(gSoundNames));
  return names;
}

inline std::vector<uint8_t> EntryBytes(const DirectoryEntry* e) {
  return e ? std::vector<uint8_t>(e->data, e->data + e->size) : std::vector<uint8_t>();
}

}  // namespace content_test
