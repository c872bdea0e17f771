// The generated data set mounted as the game mounts it: the pack file of the
// build's data directory with its three archives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/resources/archives.h"
#include "engine/resources/pack_stream.h"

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

// The model preload list, in its order.
inline const std::vector<std::string>& ModelNames() {
  static const std::vector<std::string> names = {
      "model\\myship.x",   "model\\myship2.x",  "model\\myship3.x",  "model\\ebomb.x",   "model\\jtama.x",
      "model\\zako1.x",    "model\\zako2.x",    "model\\zako3.x",    "model\\zako3_2.x", "model\\zako4.x",
      "model\\hzako1.x",   "model\\bzako1.x",   "model\\bzako1c.x",  "model\\heli1.x",   "model\\heli2.x",
      "model\\tank2.x",    "model\\tank2H.x",   "model\\snake_h.x",  "model\\snake_b.x", "model\\snake_t.x",
      "model\\mboss1.x",   "model\\mboss2.x",   "model\\senkan1.x",  "model\\senkanH.x", "model\\senkanH2.x",
      "model\\boss1.x",    "model\\boss2_h.x",  "model\\boss2_b.x",  "model\\boss2_t.x", "model\\boss3.x",
      "model\\missile1.x", "model\\missile2.x", "model\\missile3.x", "model\\tama.x",    "model\\tama2.x",
      "model\\hahen1.x",   "model\\hahen2.x",   "model\\item.x",     "model\\laser.x",   "model\\iwa.x"};
  return names;
}

// The sound table: effects and built-in songs come from the sound archive,
// the songs under midi\ from loose files.
inline const std::vector<std::string>& SoundNames() {
  static const std::vector<std::string> names = {
      "bang01a.wav",    "bomb.wav",           "bom09a.wav",        "air01.wav",         "bokan.wav",
      "bom05a.wav",     "bom05b.wav",         "kin.wav",           "bom12a.wav",        "bang01.wav",
      "jet01.wav",      "jet02.wav",          "bashi.wav",         "hyupa2.wav",        "bubu.wav",
      "bashi2.wav",     "gasa.wav",           "neko.wav",          "win.wav",           "sinpi5.wav",
      "basi.wav",       "dstage01.mid",       "dstage02.mid",      "dstage03.mid",      "dboss.mid",
      "dlastboss.mid",  "dentry.mid",         "midi\\stage01.mid", "midi\\stage02.mid", "midi\\stage03.mid",
      "midi\\boss.mid", "midi\\lastboss.mid", "midi\\entry.mid"};
  return names;
}

inline std::vector<uint8_t> EntryBytes(const DirectoryEntry* e) {
  return e ? std::vector<uint8_t>(e->data, e->data + e->size) : std::vector<uint8_t>();
}

}  // namespace content_test
