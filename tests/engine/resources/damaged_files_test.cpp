// Damaged pack files, archives, models and pictures, a few hundred seeded
// variants of each: every one must end in a clean failure or a valid result
// (the sanitizers catch any read or write out of bounds).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "content/writers/archive_writer.h"
#include "content/writers/pack_writer.h"
#include "engine/resources/archives.h"
#include "engine/resources/pack_stream.h"
#include "platform/image.h"
#include "platform/mesh.h"
#include "platform/xfile.h"
#include "tests/platform/picture_fixtures.h"

#include "tests/engine/resources/temp_path.h"
namespace {

using Bytes = std::vector<uint8_t>;

// One damaged copy: cut short, bytes changed, or 32-bit words overwritten
// with values that break sizes and offsets; half of the changes hit the
// given places (tables, counts, length words) when there are any.
Bytes Damage(const Bytes& original, std::mt19937& rng, const std::vector<size_t>& hotSpots = {}) {
  Bytes b = original;
  // Picks an index below n, or 0 when n is 0, which also avoids a division by zero. Half of the
  // picks try a hot spot; one that lies beyond n is ignored and a random index is used instead.
  auto pick = [&](size_t n) {
    if (n == 0) return size_t{0};
    if (!hotSpots.empty() && rng() % 2 == 0) {
      size_t at = hotSpots[rng() % hotSpots.size()];
      if (at < n) return at;
    }
    return static_cast<size_t>(rng() % n);
  };
  // Kind 0 just cuts the file, 1 replaces bytes, 2 flips single bits and 3 overwrites words. The
  // generators have fixed seeds, so a variant number stands for the same damage in each run, but
  // an added or removed draw here changes the variants that follow.
  const int kind = static_cast<int>(rng() % 4);
  if (kind == 0 || b.empty()) {
    // The + 1 lets the new length be anything from empty to the full size, so now and then a copy
    // stays whole.
    b.resize(pick(b.size() + 1));
    return b;
  }
  const int changes = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < changes && !b.empty(); ++i) {
    size_t at = pick(b.size());
    if (kind == 1) {
      b[at] = static_cast<uint8_t>(rng());
    } else if (kind == 2) {
      b[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
    } else if (at + 4 <= b.size()) {
      static const uint32_t kWords[] = {0, 1, 3, 0x7FFFFFFFu, 0x7FFFFFFDu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFu, 40000};
      fixtures::Set32(b, at, kWords[rng() % (sizeof kWords / sizeof kWords[0])]);
    }
  }
  // A third of the changed copies are cut as well, which combines a wrong size with missing data.
  if (rng() % 3 == 0) b.resize(pick(b.size() + 1));
  return b;
}

// Gives repeatable bytes, each 13 more than the one before modulo 256: seed 1 starts 1, 14, 27.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + 13 * i);
  return v;
}

TEST(DamagedFilesTest, PackFiles) {
  content::PackWriter pack;
  pack.AddRecord(0, Pattern(300, 1));
  pack.AddRecord(1, Pattern(5000, 2));
  // An empty record between two full ones: its length word is followed directly by that of the
  // third record.
  pack.AddRecord(1, Pattern(0, 3));
  pack.AddRecord(1, Pattern(40000, 4));
  pack.AddRecord(2, Pattern(7, 5));
  const Bytes good = pack.Build();
  // The sector table's entries and each record's length word.
  const size_t at1 = static_cast<size_t>(pack.EntrySector(1)) * content::PackWriter::kSectorSize;
  const std::vector<size_t> hot = {0,
                                   4,
                                   8,
                                   12,
                                   at1,
                                   at1 + 4 + 5000,
                                   at1 + 4 + 5000 + 4,
                                   static_cast<size_t>(pack.EntrySector(2)) * content::PackWriter::kSectorSize};
  const std::string path = TempPath("damaged_pack");
  std::mt19937 rng(1234);
  for (int variant = 0; variant < 300; ++variant) {
    Bytes bytes = Damage(good, rng, hot);
    ASSERT_TRUE(content::WriteBytesToFile(path, bytes));
    gPackStream = new PackStream(path.c_str());
    // Entry 3 was never added, and entries 0 and 2 have one record each, so the loops also read
    // past what the pack holds.
    for (int entry = 0; entry < 4; ++entry) {
      SeekPackEntry(entry, 0);
      for (int record = 0; record < 3; ++record) {
        // A value ReadPackEntry may not return, so a call that leaves the length unset fails the
        // check below.
        int32_t length = -2;
        uint8_t* data = static_cast<uint8_t*>(ReadPackEntry(&length));
        ASSERT_GE(length, -1) << variant;
        ASSERT_LE(static_cast<size_t>(length < 0 ? 0 : length), bytes.size()) << variant;
        // Data comes back exactly when the length is positive; an empty record and a failed read
        // both give null.
        ASSERT_EQ(data == nullptr, length <= 0) << variant;
        if (data) {
          // Reading the last byte lets the address sanitizer catch a buffer shorter than the
          // reported length. Volatile keeps the compiler from dropping the read.
          volatile uint8_t last = data[length - 1];  // the whole record is there
          (void)last;
        }
        // The caller owns the record, and deleting null is allowed.
        delete[] data;
      }
    }
    // Failed reads must not leave the stream marked busy either.
    EXPECT_EQ(gPackStream->IsPackBusy(), 0);
    delete gPackStream;
    gPackStream = nullptr;
  }
  std::remove(path.c_str());
}

// Every directory entry must lie inside the mounted buffer: reading all of
// its bytes would trip the address sanitizer otherwise.
uint32_t TouchEntries(const ResourceDirectory& directory) {
  uint32_t sum = 0;
  for (int32_t i = 0; i < directory.count; ++i) {
    for (uint32_t k = 0; k < directory.entries[i].size; ++k) sum += directory.entries[i].data[k];
  }
  return sum;
}

TEST(DamagedFilesTest, ArchivesAndPackedModels) {
  plat::XMeshDesc desc;
  desc.positions = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  desc.faces = {{0, 1, 2}};
  content::ArchiveWriter archive;
  archive.Add("ship.x", plat::WriteBinaryXFile(desc));
  archive.Add("a.bmp", Pattern(100, 1));
  archive.Add("b.wav", Pattern(3, 2));
  archive.Add("c.mid", Pattern(1000, 3));
  const Bytes good = archive.Build();
  // The count and every entry's offset and size.
  std::vector<size_t> hot = {0};
  for (size_t i = 0; i < 4; ++i) {
    hot.push_back(16 + 16 * i + 8);
    hot.push_back(16 + 16 * i + 12);
  }
  const std::string path = TempPath("damaged_archive_pack");
  std::mt19937 rng(5678);
  for (int variant = 0; variant < 300; ++variant) {
    content::PackWriter pack;
    Bytes damaged = Damage(good, rng, hot);
    // The same damaged bytes go into entries 1 to 3, so the texture, model and sound mounts all
    // meet them.
    pack.AddRecord(1, damaged);
    pack.AddRecord(2, damaged);
    pack.AddRecord(3, damaged);
    ASSERT_TRUE(pack.WriteFile(path));
    gPackStream = new PackStream(path.c_str());
    // The result is ignored, because a refused mount is as good as one that keeps some entries;
    // the checks below look at what the directories hold.
    MountTextureArchive("data\\tex.dat");
    MountModelArchive("data\\mdl.dat");
    MountSoundArchive("data\\snd.dat");
    // No more entries than the damaged table has room for.
    const size_t room = damaged.size() >= 16 ? (damaged.size() - 16) / 16 : 0;
    EXPECT_LE(static_cast<size_t>(gTextureDirectory.count), room);
    TouchEntries(gTextureDirectory);
    TouchEntries(gModelDirectory);
    TouchEntries(gSoundDirectory);
    if (const plat::XDataObject* mesh = OpenModelXFile("ship.x")) {
      plat::Mesh* loaded = nullptr;
      // Zero means success. A mesh may have odd contents after the damage, but its indices must
      // stay below its vertex count.
      if (plat::LoadMeshFromXof(mesh, plat::kMeshManaged, nullptr, nullptr, nullptr, nullptr, &loaded) == 0) {
        for (uint16_t index : loaded->Indices()) ASSERT_LT(index, loaded->GetNumVertices());
      }
      // Stands outside the check because loaded is still null when loading fails, and deleting
      // null does nothing.
      delete loaded;
    }
    // Called even when no model was found. The model file is closed before its archive is
    // unmounted, and the stream goes last.
    CloseModelXFile();
    while (UnmountSoundArchive()) {
    }
    while (UnmountModelArchive()) {
    }
    while (UnmountTextureArchive()) {
    }
    delete gPackStream;
    gPackStream = nullptr;
  }
  std::remove(path.c_str());
}

// Accepts two outcomes: a failure that leaves the mesh null, or a mesh that agrees with itself. A
// fatal assertion here returns to the caller only, so the remaining variants still run.
void CheckLoads(const Bytes& bytes) {
  plat::Mesh* mesh = nullptr;
  std::vector<plat::MeshMaterial> materials;
  std::vector<uint32_t> adjacency;
  uint32_t count = 0;
  if (plat::LoadMeshFromXInMemory(bytes.data(), bytes.size(), plat::kMeshManaged, nullptr, &adjacency, &materials,
                                  &count, &mesh) != 0) {
    ASSERT_EQ(mesh, nullptr);
    return;
  }
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(materials.size(), count);
  // Adjacency holds one neighbour for each of a triangle's three edges.
  ASSERT_EQ(adjacency.size(), 3u * mesh->GetNumFaces());
  for (uint16_t index : mesh->Indices()) ASSERT_LT(index, mesh->GetNumVertices());
  // Each attribute is an index into the materials, so it must stay below their count.
  for (uint32_t a : mesh->Attributes()) ASSERT_LT(a, count);
  Vec3 centre;
  float radius;
  // The sphere is not checked; the call is made so that the sanitizers see the vertex data being
  // walked.
  plat::ComputeBoundingSphere(mesh->Vertices(), mesh->GetNumVertices(), mesh->GetFVF(), &centre, &radius);
  delete mesh;
}

TEST(DamagedFilesTest, ModelFiles) {
  plat::XMeshDesc desc;
  desc.positions = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  desc.normals = desc.positions;
  desc.texCoords = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  // A square and a triangle, so the loader has to deal with faces of different corner counts and
  // split the square.
  desc.faces = {{0, 1, 2, 3}, {0, 2, 1}};
  desc.materials.resize(2);
  desc.materials[0].textureName = "hull.bmp";
  desc.faceMaterials = {0, 1};
  const Bytes binary = plat::WriteBinaryXFile(desc);
  // The text form adds what the binary one lacks: a template, a frame with a matrix, separate
  // normal indices and a material referred to by name.
  const char text[] =
      "xof 0302txt 0032\ntemplate Vector { <3D82AB5E-62DA-11cf-AB39-0020AF71E433> FLOAT x; FLOAT y; FLOAT z; }\n"
      "Header { 1; 0; 1; }\nMaterial Red { 1;0;0;1;; 5; 0;0;0;; 0;0;0;; TextureFilename { \"a.bmp\"; } }\n"
      "Frame F { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n"
      " Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 2; 4;0,1,2,3;, 3;0,2,1;;\n"
      "  MeshNormals { 2; 0;0;1;, 0;0;-1;; 2; 4;0,0,0,0;, 3;1,1,1;; }\n"
      "  MeshMaterialList { 1; 2; 0, 0;; { Red } } } }\n";
  const Bytes textBytes(text, text + sizeof text - 1);
  std::mt19937 rng(91011);
  for (int variant = 0; variant < 300; ++variant) {
    SCOPED_TRACE(variant);
    // No hot spots are given for models, so the damage is spread evenly over the bytes.
    CheckLoads(Damage(binary, rng));
    CheckLoads(Damage(textBytes, rng));
  }
}

TEST(DamagedFilesTest, Pictures) {
  using fixtures::Reference;
  std::vector<Bytes> pictures;
  pictures.push_back(fixtures::Bmp24Reference());
  pictures.push_back(fixtures::Bmp(3, 2, 8, 1, {0, 0xFFFFFF, 0xFF}, {1, 1, 1, 2, 1, 0, 0, 0, 0, 3, 1, 2, 0, 0, 0, 1}));
  pictures.push_back(fixtures::Bmp(3, 2, 4, 2, {0, 0xFFFFFF}, {0, 3, 0x10, 0x10, 0, 0, 3, 0x01, 0, 1}));
  pictures.push_back(fixtures::Bmp(3, 2, 4, 0, {0, 0xFFFFFF, 0xFF00}, fixtures::Bytes(8, 0x12)));
  pictures.push_back(fixtures::Tga(10, 24, 0, {0x85, 1, 2, 3}));
  pictures.push_back(fixtures::Tga(9, 8, 0x20, {0x02, 0, 1, 0, 0x82, 1}, {0xFF000000u, 0xFFFFFFFFu}, 32));
  pictures.push_back(fixtures::Tga(2, 32, 0x28, fixtures::Bytes(24, 0x40)));
  const uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
  pictures.push_back(fixtures::Dds(3, 2, 0x41, 0, 32, masks, fixtures::Bytes(24, 0x33)));
  for (const char* code : {"DXT1", "DXT3", "DXT5"}) {
    // A 6 by 5 picture needs 2 by 2 blocks of 4 by 4 pixels. At 16 bytes a block that is 64 bytes
    // for DXT3 and DXT5; DXT1 uses 8 a block and leaves half unread.
    pictures.push_back(fixtures::Dds(6, 5, 0x4, fixtures::FourCc(code), 0, nullptr, Pattern(4 * 16, 7)));
  }
  pictures.push_back(fixtures::Png(Reference(), 3, 2, false));
  pictures.push_back(fixtures::Png(Reference(), 3, 2, true));
  pictures.push_back(fixtures::Jpeg(16, 16, 10, 200, 30));
  std::mt19937 rng(121314);
  for (size_t p = 0; p < pictures.size(); ++p) {
    plat::Image image;
    // The undamaged picture must decode first; otherwise the variants would only exercise the
    // earliest rejection.
    ASSERT_TRUE(plat::DecodeImage(pictures[p].data(), pictures[p].size(), &image)) << "picture " << p;
    for (int variant = 0; variant < 200; ++variant) {
      Bytes bytes = Damage(pictures[p], rng);
      if (plat::DecodeImage(bytes.data(), bytes.size(), &image)) {
        ASSERT_GT(image.width, 0u);
        ASSERT_LE(image.width, plat::kMaxImageSide);
        // The cast makes the product 64 bits wide on 64-bit platforms, so a wrapped 32-bit product
        // cannot match by accident.
        ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height);
      } else {
        // The image is shared by the variants, so this also checks that a failed decode clears the
        // pixels of an earlier success.
        ASSERT_TRUE(image.pixels.empty());
      }
    }
  }
}

}  // namespace
