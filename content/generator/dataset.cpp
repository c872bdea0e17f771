/*
 * Assembles the game's data in memory, then writes it as one pack file plus loose files.
 * BuildDataSet gathers textures, models, sounds, songs and demo words into a DataSet; WriteDataSet
 * turns each archive into a numbered record of the pack and puts the loose files beside it. A
 * refused archive entry or a failed write ends the run with std::runtime_error.
 */
#include "content/generator/dataset.h"

#include <filesystem>
#include <stdexcept>

#include "content/generator/models.h"
#include "content/writers/archive_writer.h"
#include "content/writers/pack_writer.h"
#include "platform/xfile.h"

namespace datagen {

namespace {

// Positions, normals and texture coordinates are pushed once per vertex, so the three lists stay
// parallel and one face index picks the same vertex in each.
Bytes EncodeModel(const ModelMesh& mesh) {
  plat::XMeshDesc desc;
  for (const MeshVertex& v : mesh.vertices) {
    desc.positions.push_back({v.position.x, v.position.y, v.position.z});
    desc.normals.push_back({v.normal.x, v.normal.y, v.normal.z});
    desc.texCoords.push_back({v.u, v.v});
  }
  for (const auto& f : mesh.faces) desc.faces.push_back({f[0], f[1], f[2]});
  for (const MeshMaterial& m : mesh.materials) {
    plat::XMaterialDesc x;
    x.faceColor[0] = m.r;
    x.faceColor[1] = m.g;
    x.faceColor[2] = m.b;
    x.faceColor[3] = m.a;
    x.power = m.power;
    x.specular[0] = m.specular.x;
    x.specular[1] = m.specular.y;
    x.specular[2] = m.specular.z;
    x.emissive[0] = m.emissive.x;
    x.emissive[1] = m.emissive.y;
    x.emissive[2] = m.emissive.z;
    x.textureName = m.texture;
    desc.materials.push_back(x);
  }
  desc.faceMaterials = mesh.faceMaterials;
  return plat::WriteBinaryXFile(desc);
}

Bytes Archive(const std::vector<NamedFile>& files) {
  content::ArchiveWriter writer;
  // A refused Add stops the build; the message names the later of the two clashing files.
  for (const NamedFile& f : files)
    if (!writer.Add(f.name, f.bytes)) throw std::runtime_error("two packed files share the key of " + f.name);
  return writer.Build();
}

// "model\panel.bmp" -> "model/panel.bmp"
std::string HostPath(const std::string& name) {
  std::string p = name;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

}  // namespace

void AddModels(DataSet& set) {
  for (const ModelEntry& m : BuildModels()) {
    Bytes x = EncodeModel(m.mesh);
    // Stored as a copy, because x may be needed again for a loose file below.
    set.models.push_back({m.name, x});
    // The title and the ranking name their fighter under DATA; the game finds
    // it in the model archive by its key, and the file beside it serves a
    // player who looks for it there.
    if (m.name == "model\\myship.x") set.loose.push_back({"DATA\\MYSHIP.X", x});
    if (m.name == "model\\myship2.x") set.loose.push_back({"DATA\\MYSHIP2.X", x});
    if (m.name == "model\\myship3.x") set.loose.push_back({"DATA\\MYSHIP3.X", x});
  }
}

DataSet BuildDataSet() {
  DataSet set;
  AddTextures(set);
  AddModels(set);
  AddSounds(set);
  AddSongs(set);
  set.demo = ReadDemoInputs(DemoInputsPath());
  return set;
}

std::vector<std::string> WriteDataSet(const DataSet& set, const std::string& dir) {
  std::vector<std::string> written;
  content::PackWriter pack;
  // The demo goes in as raw 32-bit words in the host's byte order, so 3600 words make 14400 bytes.
  pack.AddRecord(0, set.demo.data(), set.demo.size() * sizeof(std::int32_t));
  pack.AddRecord(1, Archive(set.textures));
  pack.AddRecord(2, Archive(set.models));
  pack.AddRecord(3, Archive(set.sounds));
  // Reached only once all archives are built, so a key clash throws before the folder is made.
  std::filesystem::create_directories(dir);
  if (!pack.WriteFile(dir + "/KORVAND.DAT")) throw std::runtime_error("cannot write " + dir + "/KORVAND.DAT");
  written.push_back("KORVAND.DAT");
  for (const NamedFile& f : set.loose) {
    const std::string path = HostPath(f.name);
    // DATA\MYSHIP.X becomes DATA/MYSHIP.X, and its DATA folder must exist before the file can be
    // created.
    std::filesystem::create_directories(std::filesystem::path(dir + "/" + path).parent_path());
    if (!content::WriteBytesToFile(dir + "/" + path, f.bytes)) throw std::runtime_error("cannot write " + path);
    written.push_back(path);
  }
  // The game creates no folders: replays and the demo recording are saved
  // into REPLAY, which the installed data set provides empty.
  std::filesystem::create_directories(dir + "/REPLAY");
  // The pack comes first, then the loose files in their order; the REPLAY folder is not listed.
  return written;
}

}  // namespace datagen
