/*
 * Checks how a path becomes an eight-byte key and how that key finds a file in a mounted archive.
 * Archives are built in memory, written as entries of a pack file and read back through the global
 * gPackStream, which must be set before a mount; textures come from entry 1, models from entry 2
 * and sounds from entry 3. Each kind has its own global directory that works as a stack of mounts,
 * and lookups search it from the earliest mount. Tests therefore unmount everything and delete the
 * stream when they end.
 */
#include "engine/resources/archives.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "content/writers/archive_writer.h"
#include "content/writers/pack_writer.h"
#include "engine/resources/pack_stream.h"
#include "platform/xfile.h"

#include "tests/engine/resources/temp_path.h"
#include "tests/harness/stderr_capture.h"
namespace {

// The buffer starts as 0x55 so that a byte MakeEntryKey leaves unwritten shows up as a mismatch.
// The string is built with an explicit length because short keys are padded with zero bytes.
std::string KeyText(const char* path) {
  char key[8];
  std::memset(key, 0x55, sizeof key);
  MakeEntryKey(path, key);
  return std::string(key, 8);
}

TEST(EntryKeyTest, KeysDropDirectoryAndExtensionAndUpperCase) {
  // The name is cut at its first dot, so a.b.c gives A, and after eight bytes, so effect2abc gives
  // EFFECT2A. Both kinds of slash end a directory. A path without a file name gives eight zero
  // bytes.
  const struct {
    const char* path;
    std::string key;
  } cases[] = {
      {"ascii16g.bmp", std::string("ASCII16G", 8)},
      {"tex\\effect1.tga", std::string("EFFECT1\0", 8)},
      {"TEX\\Side.BMP", std::string("SIDE\0\0\0\0", 8)},
      {"side.bmp", std::string("SIDE\0\0\0\0", 8)},
      {"x/y/side.tga", std::string("SIDE\0\0\0\0", 8)},
      {"a.b.c", std::string("A\0\0\0\0\0\0\0", 8)},
      {"effect2abc.tga", std::string("EFFECT2A", 8)},
      {"\\lead", std::string("LEAD\0\0\0\0", 8)},
      {"dir\\", std::string(8, '\0')},
      {"", std::string(8, '\0')},
      {"\x83\x83st.x", std::string("\x83\x83ST\0\0\0\0", 8)},  // Shift-JIS bytes stay as they are
  };
  for (const auto& c : cases) EXPECT_EQ(KeyText(c.path), c.key) << c.path;
  EXPECT_EQ(CompareEntryKeys("EFFECT2A", "EFFECT2A"), 0);
  EXPECT_EQ(CompareEntryKeys("EFFECT2A", "EFFECT2B"), -1);
}

TEST(PathHelperTest, HelpersAndTheirBounds) {
  char out[16];
  EXPECT_TRUE(ExtractFileName("model\\ship.x", out, sizeof out));
  EXPECT_STREQ(out, "ship.x");
  EXPECT_TRUE(ExtractFileName("ship.x", out, sizeof out));
  EXPECT_STREQ(out, "ship.x");
  // Names from model files never keep a directory part.
  for (const char* hostile : {"../../etc/passwd", "..\\..\\passwd", "a/..", "..", "c:\\x/../"}) {
    // The result is not checked: a name may be refused or shortened, but what is left in the
    // buffer must hold no separator and must not be the parent directory.
    ExtractFileName(hostile, out, sizeof out);
    EXPECT_EQ(std::strchr(out, '/'), nullptr) << hostile;
    EXPECT_EQ(std::strchr(out, '\\'), nullptr) << hostile;
    EXPECT_STRNE(out, "..") << hostile;
  }
  // The name has 30 characters and the buffer 16 bytes. The call reports failure but still leaves
  // the first 15 characters with a terminator.
  EXPECT_FALSE(ExtractFileName("tex\\a_name_far_too_long_for_it.bmp", out, sizeof out));
  EXPECT_EQ(std::strlen(out), sizeof out - 1);

  EXPECT_TRUE(ExtractExtension("song.mid", out, sizeof out));
  EXPECT_STREQ(out, "mid");
  // A missing extension, like a missing directory below, is a success with an empty string; false
  // is kept for text that does not fit.
  EXPECT_TRUE(ExtractExtension("song", out, sizeof out));
  EXPECT_STREQ(out, "");
  EXPECT_TRUE(ExtractDirectory(".\\XFILE\\ship.x", out, sizeof out));
  EXPECT_STREQ(out, ".\\XFILE\\");
  EXPECT_TRUE(ExtractDirectory("ship.x", out, sizeof out));
  EXPECT_STREQ(out, "");
  // A writable array, because ExtractBaseName changes its input: it puts a zero over each dot of
  // the file name and leaves the dot in the directory part, which the memcmp below checks.
  char path[] = "a.b\\ship.lod.x";
  EXPECT_TRUE(ExtractBaseName(path, out, sizeof out));
  EXPECT_STREQ(out, "ship");
  EXPECT_EQ(std::memcmp(path, "a.b\\ship\0lod\0x", sizeof path), 0);
}

class ArchiveTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Each call drops one mount and returns 0 when none is left, so the loop empties the stack
    // however many mounts the test made.
    while (UnmountSoundArchive()) {
    }
    while (UnmountModelArchive()) {
    }
    while (UnmountTextureArchive()) {
    }
    delete gPackStream;
    gPackStream = nullptr;
    // The stream that had the last pack open is deleted by now, so the files can go.
    for (const std::string& path : paths_) std::remove(path.c_str());
  }

  // Opens a pack file holding the archives as entries 1, 2 and 3.
  void OpenPack(const std::vector<std::vector<uint8_t>>& archives) {
    content::PackWriter pack;
    // Entry 0 stays unused: the first archive becomes entry 1, textures, the second entry 2,
    // models, and the third entry 3, sounds.
    for (size_t i = 0; i < archives.size(); ++i) pack.AddRecord(static_cast<int>(i) + 1, archives[i]);
    // The counter gives each pack of a test its own file, so a second OpenPack does not overwrite
    // the first.
    std::string path = TempPath("archive_" + std::to_string(packs_++)) +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(pack.WriteFile(path));
    // Mounts made from the old stream stay valid after this; the lookup test reads side-1 after
    // its second OpenPack.
    delete gPackStream;
    gPackStream = new PackStream(path.c_str());
    paths_.push_back(path);
  }

  int packs_ = 0;
  std::vector<std::string> paths_;
};

std::vector<uint8_t> Bytes(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

// Entry data has no terminator, so its size sets the length. A missing entry becomes a visible
// marker instead of a null access.
std::string EntryText(const DirectoryEntry* e) {
  return e ? std::string(reinterpret_cast<const char*>(e->data), e->size) : "<none>";
}

TEST_F(ArchiveTest, LookupByKeyEarliestMountAndEntryWin) {
  content::ArchiveWriter first, second;
  ASSERT_TRUE(first.Add("tex\\side.bmp", Bytes("side-1")));
  ASSERT_TRUE(first.Add("effect2a.dds", Bytes("effect2a")));
  EXPECT_FALSE(first.Add("effect2abc.tga", Bytes("shadowed")));  // same key
  // AddUnderKey stores the key as given, which lets the archive hold a duplicate key and a
  // lower-case one that Add would not produce.
  first.AddUnderKey("GRAY\0\0\0\0", "gray-1", 6);
  first.AddUnderKey("GRAY\0\0\0\0", "gray-2", 6);
  first.AddUnderKey("lower\0\0\0", "lower", 5);
  ASSERT_TRUE(second.Add("side.tga", Bytes("side-2")));
  ASSERT_TRUE(second.Add("sky.bmp", Bytes("sky-2")));
  OpenPack({first.Build(), second.Build()});
  ASSERT_TRUE(MountTextureArchive("data\\tex.dat"));
  ASSERT_TRUE(MountModelArchive("data\\mdl.dat"));
  // A second texture archive, mounted after the first.
  OpenPack({second.Build()});
  ASSERT_TRUE(MountTextureArchive("data\\tex.dat"));

  // Five entries from the first archive, as effect2abc.tga was refused, and two from the second.
  EXPECT_EQ(gTextureDirectory.count, 7);
  EXPECT_EQ(EntryText(FindTextureEntry("TEX\\Side.BMP")), "side-1");
  EXPECT_EQ(EntryText(FindTextureEntry("x/y/side.tga")), "side-1");
  EXPECT_EQ(EntryText(FindTextureEntry("effect2abc.tga")), "effect2a");
  EXPECT_EQ(EntryText(FindTextureEntry("gray.bmp")), "gray-1");
  EXPECT_EQ(FindTextureEntry("lower.bmp"), nullptr);  // stored keys are compared as they are
  EXPECT_EQ(EntryText(FindTextureEntry("sky.bmp")), "sky-2");
  // An empty path has an all-zero key and must find nothing.
  EXPECT_EQ(FindTextureEntry(""), nullptr);
  EXPECT_EQ(FindModelEntry("effect2a.x"), nullptr);
  EXPECT_EQ(EntryText(FindModelEntry("sky.x")), "sky-2");
  EXPECT_EQ(UnmountModelArchive(), 1);
  EXPECT_EQ(FindModelEntry("sky.x"), nullptr);
  EXPECT_EQ(UnmountModelArchive(), 0);
  EXPECT_EQ(gModelDirectory.count, 0);
  EXPECT_EQ(UnmountSoundArchive(), 0);
  // The latest mount goes first: its two entries leave, the count falls from 7 to 5, and sky.bmp,
  // which only that archive had, is gone.
  EXPECT_EQ(UnmountTextureArchive(), 1);
  EXPECT_EQ(gTextureDirectory.count, 5);
  EXPECT_EQ(FindTextureEntry("sky.bmp"), nullptr);
  EXPECT_EQ(UnmountTextureArchive(), 1);
  EXPECT_EQ(gTextureDirectory.count, 0);
  EXPECT_EQ(gTextureDirectory.top, 0);
}

// Stores the value lowest byte first. The caller makes sure that four bytes exist from that
// position.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Entries that point outside the archive are left out; a count beyond the
// entry table or the directory's capacity mounts only what is there. Each
// archive's faults are said in one line, once however often it is mounted.
TEST_F(ArchiveTest, MountKeepsOnlyEntriesThatFit) {
  content::ArchiveWriter textures;
  for (const char* n : {"a", "b", "c", "d", "e"}) textures.Add(n, Bytes(n));
  std::vector<uint8_t> damaged = textures.Build();
  // The header takes 16 bytes and each table entry 16 more, with the offset at byte 8 and the size
  // at byte 12 of the entry. Entry 1 therefore has its offset at byte 40.
  PutU32(damaged, 16 + 16 * 1 + 8, 0xFFFFFFF0u);                             // b: offset far outside
  PutU32(damaged, 16 + 16 * 2 + 12, static_cast<uint32_t>(damaged.size()));  // c: size runs past the end
  PutU32(damaged, 0, 1000000);                                               // count beyond the table

  content::ArchiveWriter models;
  for (int i = 0; i < 600; ++i) models.Add(std::string(1, 'm') += std::to_string(i), Bytes("m"));
  OpenPack({damaged, models.Build(), {1, 0, 0}});
  harness::StderrCapture capture;

  ASSERT_TRUE(MountTextureArchive("data\\tex.dat"));
  // The archive is 113 bytes long, so (113 - 16) / 16 leaves room for six entries. The sixth slot
  // is really file data and is dropped along with b and c, leaving a, d and e.
  EXPECT_EQ(gTextureDirectory.count, 3);
  EXPECT_EQ(EntryText(FindTextureEntry("a")), "a");
  EXPECT_EQ(FindTextureEntry("b"), nullptr);
  EXPECT_EQ(FindTextureEntry("c"), nullptr);
  EXPECT_EQ(EntryText(FindTextureEntry("e")), "e");

  ASSERT_TRUE(MountModelArchive("data\\mdl.dat"));
  EXPECT_EQ(gModelDirectory.count, 512);
  // Entries are taken in archive order until the 512 places are full, so m511 is the last to fit.
  EXPECT_EQ(EntryText(FindModelEntry("m511")), "m");
  EXPECT_EQ(FindModelEntry("m512"), nullptr);

  // Three bytes are no archive: mounted with no entries.
  ASSERT_TRUE(MountSoundArchive("data\\snd.dat"));
  EXPECT_EQ(gSoundDirectory.count, 0);
  // The mount stack holds ten; an eleventh mount is refused.
  for (int i = 1; i < kDirectoryMountCapacity; ++i) ASSERT_TRUE(MountSoundArchive("data\\snd.dat"));
  EXPECT_FALSE(MountSoundArchive("data\\snd.dat"));
  EXPECT_EQ(gSoundDirectory.top, kDirectoryMountCapacity);

  const std::string pack = "error: " + gPackStream->Name() + ": ";
  // Compares the whole output, so it also proves that ten mounts of the same short sound archive
  // gave one line and that the refused eleventh added none.
  EXPECT_EQ(capture.Text(), pack +
                                "the texture archive (entry 1): its table claims 1000000 files but has room for 6; its "
                                "file B (1 byte at offset 4294967280) runs past the archive's 113 bytes, and 2 more "
                                "files do: those files are left out (-1)\n" +
                                pack +
                                "the model archive (entry 2): the directory has room for 512 of its 600 files: those "
                                "files are left out (-1)\n" +
                                pack +
                                "the sound archive (entry 3) is 3 bytes long, too short for its 16-byte header (-1)\n");
}

// A packed model whose first objects are not meshes still yields its first
// mesh; a missing, meshless or broken model yields none.
TEST_F(ArchiveTest, OpenModelXFileFindsTheFirstMesh) {
  plat::XMeshDesc desc;
  desc.positions = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  desc.faces = {{0, 1, 2}};
  std::vector<uint8_t> ship = plat::WriteBinaryXFile(desc);  // a Header comes first
  // The material and the frame come before the meshes, and the second mesh checks that the search
  // stops at the first.
  const char text[] =
      "xof 0302txt 0032\nMaterial m { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\nFrame f { }\n"
      "Mesh first { 3; 0;0;0;, 1;0;0;, 0;0;1;; 1; 3;0,1,2;; }\nMesh second { 0; 0; }\n";
  const char meshless[] = "xof 0302txt 0032\nHeader { 1; 0; 1; }\n";
  const char broken[] = "xof 0302txt 0032\nHeader { 1; 0; 1; }\nMaterial { 1; <\n";
  content::ArchiveWriter models;
  models.Add("ship.x", ship);
  models.Add("model\\text.x", text, sizeof text - 1);
  models.Add("none.x", meshless, sizeof meshless - 1);
  models.Add("broken.x", broken, sizeof broken - 1);
  models.Add("junk.x", Bytes("not a model at all"));
  // An empty record stands in as entry 1 so that the models land in entry 2.
  OpenPack({{}, models.Build()});
  ASSERT_TRUE(MountModelArchive("data\\mdl.dat"));

  const plat::XDataObject* mesh = OpenModelXFile("model\\ship.x");
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(mesh->IsMesh());
  // The first value of a mesh is its vertex count. The object is read before CloseModelXFile,
  // which ends the use of the opened file.
  EXPECT_EQ(mesh->values[0].integer, 3u);
  CloseModelXFile();

  mesh = OpenModelXFile("TEXT.X");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->name, "first");
  CloseModelXFile();

  for (const char* name : {"none.x", "broken.x", "junk.x", "absent.x"}) {
    EXPECT_EQ(OpenModelXFile(name), nullptr) << name;
    // Closing must also work after an open that returned null.
    CloseModelXFile();
  }
  CloseModelXFile();  // closing twice is harmless
}

}  // namespace
