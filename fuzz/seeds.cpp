// korvan_fuzz_seeds <folder>: the first inputs of each fuzz target, one
// sub-folder per target. The pictures, models, sounds, songs and the demo come
// from the stand-in data set as the generator builds it (cut down where the
// originals are large, so that each run stays quick); the front end's files
// are written by the game's own writers, the PNG and JPEG pictures by the
// decoder tests' encoders.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "content/generator/dataset.h"
#include "content/generator/picture.h"
#include "content/writers/archive_writer.h"
#include "content/writers/pack_writer.h"
#include "engine/input/input.h"
#include "frontend/ranking.h"
#include "frontend/replay_file.h"
#include "frontend/settings.h"
#include "tests/platform/picture_fixtures.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Applied by Smallest alone, and inclusive: a file of exactly 65536 bytes still counts. The waves
// are picked without it, since ShortenWave cuts them anyway.
constexpr size_t kLargestSeed = 64 * 1024;

void Write(const fs::path& path, const Bytes& bytes) {
  if (!content::WriteBytesToFile(path.string(), bytes)) {
    std::fprintf(stderr, "korvan_fuzz_seeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// The data set's names carry folder parts; flattening them lets a seed lie directly in its
// target's folder, so "tex\hull.bmp" becomes "tex-hull.bmp".
std::string SeedName(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '-');
  std::replace(name.begin(), name.end(), '/', '-');
  return name;
}

// The suffix has to be given in lower case, because only the name's characters are lowered:
// "SHIP.X" ends with ".x", but nothing would ever match ".X".
bool EndsWith(const std::string& name, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != suffix[i]) return false;
  }
  return true;
}

// The smallest `count` files of a list that end with the suffix.
std::vector<const datagen::NamedFile*> Smallest(const std::vector<datagen::NamedFile>& files, const char* suffix,
                                                size_t count) {
  // The pointers lead into the caller's list, which must outlive them and must not grow while they
  // are in use.
  std::vector<const datagen::NamedFile*> found;
  for (const datagen::NamedFile& f : files) {
    if (EndsWith(f.name, suffix) && f.bytes.size() <= kLargestSeed) found.push_back(&f);
  }
  // A stable sort keeps files of equal size in list order, so the same data set gives the same
  // seeds on every run.
  std::stable_sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->bytes.size() < b->bytes.size(); });
  if (found.size() > count) found.resize(count);
  return found;
}

// The caller makes sure that four bytes are there. The casts come before the shifts because a byte
// would otherwise be promoted to a signed int, which a shift by 24 can overflow.
uint32_t GetLe32(const Bytes& in, size_t at) {
  return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
         static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

// A wave cut to its first `keep` bytes of samples, its lengths made to match.
Bytes ShortenWave(const Bytes& wave, uint32_t keep) {
  // The first 12 bytes are the RIFF tag, the total length and the WAVE tag, so the wave must be at
  // least that long. The chunks follow, each with a four-byte name and a four-byte length.
  Bytes out(wave.begin(), wave.begin() + 12);
  for (size_t at = 12; at + 8 <= wave.size();) {
    const uint32_t length = GetLe32(wave, at + 4);
    const bool data = std::memcmp(&wave[at], "data", 4) == 0;
    // Just the sample chunk is cut; the format and other chunks stay whole. With keep at 64, a
    // data chunk of 1000 bytes keeps 64 and one of 40 keeps all 40.
    const uint32_t kept = data ? std::min(length, keep) : length;
    // A chunk that claims more bytes than the file has ends the copy, and what was gathered so far
    // is kept.
    if (at + 8 + kept > wave.size()) break;
    const size_t start = out.size();
    out.insert(out.end(), wave.begin() + at, wave.begin() + at + 8 + kept);
    // The chunk header was copied with its old length, so the length is overwritten at its place
    // in the output.
    fixtures::Set32(out, start + 4, kept);
    if (kept % 2 != 0) out.push_back(0);
    // The step uses the source's length, not the kept one, plus the pad byte after an odd length:
    // a chunk of 5 bytes takes 8 + 5 + 1 = 14.
    at += 8 + length + length % 2;
  }
  // The RIFF length leaves out the tag and the length field themselves, hence the 8, and can be
  // set only once all chunks are copied.
  fixtures::Set32(out, 4, static_cast<uint32_t>(out.size() - 8));
  return out;
}

datagen::Picture SmallPicture(int w, int h) {
  datagen::Picture p(w, h);
  for (int y = 0; y < h; ++y) {
    // Pixels whose x + y divides by 3 keep the hash's own top byte; the others have it forced to
    // 255. So (0,0) and (2,1) vary while (1,0) is fixed.
    for (int x = 0; x < w; ++x) p.Set(x, y, datagen::Hash(x, y) | ((x + y) % 3 == 0 ? 0u : 0xFF000000u));
  }
  return p;
}

// A text .X model: one quad with normals, texture coordinates and two materials.
const char kTextModel[] = R"(xof 0303txt 0032
template Vector { <3d82ab5e-62da-11cf-ab39-0020af71e433> FLOAT x; FLOAT y; FLOAT z; }
Header { 1; 0; 1; }
Material Red { 1.0; 0.0; 0.0; 1.0;; 8.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0;; TextureFilename { "tex\\hull.bmp"; } }
Frame Root {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,2.0,1.0;; }
  Mesh Quad {
    4; -1.0;-1.0;0.0;, 1.0;-1.0;0.0;, 1.0;1.0;0.0;, -1.0;1.0;0.0;;
    2; 3;0,1,2;, 3;0,2,3;;
    MeshNormals { 1; 0.0;0.0;-1.0;; 2; 3;0,0,0;, 3;0,0,0;; }
    MeshTextureCoords { 4; 0.0;1.0;, 1.0;1.0;, 1.0;0.0;, 0.0;0.0;; }
    MeshMaterialList { 2; 2; 0, 1;; {Red} Material { 0.0; 0.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; } }
  }
}
)";

void WriteFromSet(const fs::path& dir, const std::vector<const datagen::NamedFile*>& files) {
  for (const datagen::NamedFile* f : files) Write(dir / SeedName(f->name), f->bytes);
}

void WriteReaderSeeds(const datagen::DataSet& set, const fs::path& root) {
  // One joined copy lets Smallest choose across all the kinds of file. It is complete before the
  // first call, as the pointers handed back lead into it.
  std::vector<datagen::NamedFile> allFiles = set.textures;
  allFiles.insert(allFiles.end(), set.loose.begin(), set.loose.end());
  allFiles.insert(allFiles.end(), set.models.begin(), set.models.end());
  allFiles.insert(allFiles.end(), set.sounds.begin(), set.sounds.end());

  const fs::path pictures = root / "picture";
  for (const char* suffix : {".bmp", ".tga", ".dds", ".png", ".jpg"})
    WriteFromSet(pictures, Smallest(allFiles, suffix, 2));
  const datagen::Picture small = SmallPicture(12, 9);
  Write(pictures / "small.bmp", datagen::EncodeBmp(small));
  Write(pictures / "small.tga", datagen::EncodeTga(small));
  Write(pictures / "small.dds", datagen::EncodeDds(small));
  const auto width = static_cast<uint32_t>(small.width), height = static_cast<uint32_t>(small.height);
  Write(pictures / "small.png", fixtures::Png(small.pixels, width, height, false));
  Write(pictures / "small-paletted.png", fixtures::Png(small.pixels, width, height, true));
  Write(pictures / "small.jpg", fixtures::Jpeg(width, height, 200, 120, 40));

  const fs::path models = root / "xfile";
  WriteFromSet(models, Smallest(allFiles, ".x", 3));
  // The size less one leaves out the string's closing zero, which is no part of the model's text.
  Write(models / "quad-text.x", Bytes(kTextModel, kTextModel + sizeof kTextModel - 1));

  WriteFromSet(root / "midi", Smallest(allFiles, ".mid", 3));

  const fs::path sounds = root / "sound";
  std::vector<const datagen::NamedFile*> waves;
  // These point into the set itself and keep its order, not the order of size.
  for (const datagen::NamedFile& f : set.sounds) {
    if (EndsWith(f.name, ".wav")) waves.push_back(&f);
  }
  for (size_t i = 0; i < waves.size() && i < 3; ++i) {
    // The three waves keep at most 64, 264 and 464 bytes of samples.
    Write(sounds / SeedName(waves[i]->name), ShortenWave(waves[i]->bytes, 64 + 200 * static_cast<uint32_t>(i)));
  }
  WriteFromSet(sounds, Smallest(allFiles, ".mid", 1));

  // A small pack file of the data set's own kinds of entries.
  content::PackWriter pack;
  // At most the first 48 words of the demo go in, which makes a record of 192 bytes.
  std::vector<int32_t> demo(set.demo.begin(), set.demo.begin() + std::min<size_t>(set.demo.size(), 48));
  pack.AddRecord(0, demo.data(), demo.size() * sizeof(int32_t));
  content::ArchiveWriter textures, modelArchive, soundArchive;
  for (const datagen::NamedFile* f : Smallest(set.textures, ".bmp", 1)) textures.Add(f->name, f->bytes);
  textures.Add("tex\\small.dds", datagen::EncodeDds(small));
  for (const datagen::NamedFile* f : Smallest(set.models, ".x", 2)) modelArchive.Add(f->name, f->bytes);
  soundArchive.Add(waves.front()->name, ShortenWave(waves.front()->bytes, 32));
  pack.AddRecord(1, textures.Build());
  pack.AddRecord(2, modelArchive.Build());
  pack.AddRecord(3, soundArchive.Build());
  // The remaining 60 bytes are zero. The number 4 below is the one the pack target passes to
  // QueueRawRequest.
  const uint8_t raw[64] = {1, 2, 3, 4};
  pack.AddRawBytes(4, raw, sizeof raw);
  Write(root / "pack" / "small.dat", pack.Build());
}

// The name is taken relative to the working directory, so this works only while the work folder is
// current. A file that cannot be opened comes back as no bytes.
Bytes ReadBack(const char* name) {
  Bytes bytes;
  if (std::FILE* f = std::fopen(name, "rb")) {
    // An int, since a char could not tell the byte 0xFF from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return bytes;
}

// The front end's files, written by the game into a work folder.
void WriteFrontEndSeeds(const datagen::DataSet& set, const fs::path& root) {
  const fs::path work = root / "work";
  fs::create_directories(work / "REPLAY");
  const fs::path old = fs::current_path();
  // The game's writers use bare file names, so the work folder has to be current. The seeds still
  // reach their places because main made root absolute.
  fs::current_path(work);

  std::FILE* file = std::fopen("setting.dat", "wb");
  WriteSettingsFile(file);
  std::fclose(file);
  Write(root / "settings" / "defaults.dat", ReadBack("setting.dat"));

  Bytes masks;
  for (int i = 0; i < kButtonCount; ++i) {
    // Button B gets two bits, 0 and 1, and any other button the bit of its own index, so index 2
    // gives 0x4, stored low byte first as 04 00 00 00.
    const uint32_t mask = (i == kButtonB) ? 0x3u : 1u << i;
    for (int k = 0; k < 4; ++k) masks.push_back(static_cast<uint8_t>(mask >> (8 * k)));
  }
  Write(root / "buttons" / "masks.dat", masks);

  BuildDefaultRankTable();
  const auto* table = reinterpret_cast<const uint8_t*>(&gRankTable);
  // The seed is the table's memory image, byte for byte.
  Write(root / "ranking" / "default.dat", Bytes(table, table + sizeof gRankTable));

  // A replay of the demo's input, with its header filled in as a run ends.
  SetDefaultButtonMasks();
  for (int i = 0; i < kReplayInputCount; ++i) {
    // Each demo word is held for 64 inputs, so inputs 0 to 63 take word 0 and 64 to 127 word 1,
    // starting over at the demo's end. An empty demo gives zeros and never reaches the modulo.
    gReplayInputs[i] = set.demo.empty() ? 0 : set.demo[static_cast<size_t>(i / 64) % set.demo.size()];
  }
  // Cleared first, so that fields not set below are zero.
  gSaveReplayHeader = {};
  gSaveReplayHeader.score = 123400;
  gSaveReplayHeader.stageReached = 1;
  gSaveReplayHeader.shieldDamage = 3;
  gSaveReplayHeader.resolution = kResolution640x480;
  gSaveReplayHeader.shipColor = kShipGreenOrange;
  std::strcpy(gSaveReplayHeader.playerName, "KORVAN");
  std::strcpy(gSaveReplayHeader.date, "2026/12/18 13:45");
  std::strcpy(gSaveReplayHeader.version, kReplayVersion);
  std::strcpy(gReplayFileName, "KV001.REP");
  if (WriteReplayFile() != 1) {
    std::fprintf(stderr, "korvan_fuzz_seeds: cannot write the replay\n");
    std::exit(1);
  }
  Write(root / "replay" / "demo-run.rep", ReadBack("REPLAY/KV001.REP"));

  // The old directory is restored before the work folder is deleted, so the process does not stand
  // in a removed folder.
  fs::current_path(old);
  fs::remove_all(work);
}

// The targets of fuzz/targets.txt: one name a line (lower-case letters,
// digits and '_'), with blank lines and '#' comments. Any other line is
// refused, so that a name the build would pass over is said here.
bool ReadTargets(const char* path, std::vector<std::string>* targets) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) {
    std::fprintf(stderr, "korvan_fuzz_seeds: cannot read %s\n", path);
    return false;
  }
  char line[256];
  int number = 0;
  bool sound = true;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    // Blank and comment lines count too, so the number in a message matches the file.
    ++number;
    std::string name(line);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (name.empty() || name[0] == '#') continue;
    // With no dots or slashes allowed, a name cannot lead out of the seed folder when main deletes
    // the folder of that name.
    const bool plain = std::all_of(name.begin(), name.end(),
                                   [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
    if (!plain) {
      std::fprintf(stderr, "korvan_fuzz_seeds: %s:%d: not a target name: %s\n", path, number, name.c_str());
      // Reading goes on, so a single run reports all the bad lines before the list is refused.
      sound = false;
    }
    targets->push_back(name);
  }
  std::fclose(file);
  if (sound && targets->empty()) {
    std::fprintf(stderr, "korvan_fuzz_seeds: %s lists no target\n", path);
    sound = false;
  }
  return sound;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <seed folder> <fuzz/targets.txt>\n", argv[0]);
    return 2;
  }
  const fs::path root = fs::absolute(argv[1]);
  std::vector<std::string> targets;
  // The list is checked before anything is deleted, so a bad one leaves the earlier seeds in
  // place.
  if (!ReadTargets(argv[2], &targets)) return 1;
  for (const std::string& target : targets) {
    // Old seeds must go, or they would hide a missing seed from the emptiness check at the end.
    fs::remove_all(root / target);
    fs::create_directories(root / target);
  }
  const datagen::DataSet set = datagen::BuildDataSet();
  WriteReaderSeeds(set, root);
  WriteFrontEndSeeds(set, root);
  // A seed for a target not listed found no folder above and stopped the
  // program; a listed target without a seed stops it here.
  for (const std::string& target : targets) {
    if (fs::is_empty(root / target)) {
      std::fprintf(stderr, "korvan_fuzz_seeds: no seeds for the target %s of %s\n", target.c_str(), argv[2]);
      return 1;
    }
  }
  return 0;
}
