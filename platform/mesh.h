// Triangle meshes loaded from .X models: vertices in a flexible vertex
// format, 16-bit indices, one attribute (material) id per face, and the
// materials with their texture names. Drawn one attribute subset at a time
// through the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/maths.h"
#include "platform/video.h"

namespace plat {

class XDataObject;

// The managed-buffers option the game loads its meshes with; a mesh keeps the
// options it was made with.
constexpr uint32_t kMeshManaged = 0x220;
// Position, normal and one texture coordinate set: the format the drawing
// code clones meshes to.
constexpr uint32_t kMeshFvfPositionNormalTex1 = 0x112;

// A material of a model and the texture file it names (empty for none).
// The ambient colour is always 0; a mesh whose file has no material list gets
// one default material, a mid grey.
struct MeshMaterial {
  Material matD3D;
  std::string textureFilename;
};

constexpr uint32_t kNoAdjacentFace = 0xFFFFFFFFu;

class Mesh {
 public:
  Mesh(uint32_t options, uint32_t fvf, uint32_t vertexCount, uint32_t faceCount);

  uint32_t GetNumFaces() const { return static_cast<uint32_t>(attributes_.size()); }
  uint32_t GetNumVertices() const { return vertexCount_; }
  uint32_t GetFVF() const { return fvf_; }
  uint32_t GetOptions() const { return options_; }
  uint32_t GetStride() const { return stride_; }

  // The vertices (GetNumVertices() * GetStride() bytes); after writing
  // through LockVertexBuffer, call UnlockVertexBuffer.
  void* LockVertexBuffer() { return vertices_.data(); }
  void UnlockVertexBuffer() {}
  const uint8_t* Vertices() const { return vertices_.data(); }
  // Three indices per face.
  std::vector<uint16_t>& Indices() { return indices_; }
  const std::vector<uint16_t>& Indices() const { return indices_; }
  std::vector<uint32_t>& Attributes() { return attributes_; }
  const std::vector<uint32_t>& Attributes() const { return attributes_; }

  // Draws the faces whose attribute id is `attribute` as a triangle list in
  // the mesh's vertex format (which stays set on the device). A subset with no
  // faces draws nothing and succeeds.
  bool DrawSubset(Device* device, uint32_t attribute) const;

  // A copy in another vertex format: the components both formats have are
  // copied, the others are zero. NULL for a format without a position.
  Mesh* CloneMeshFVF(uint32_t options, uint32_t fvf) const;

 private:
  uint32_t options_;
  uint32_t fvf_;
  uint32_t stride_;
  uint32_t vertexCount_;
  std::vector<uint8_t> vertices_;
  std::vector<uint16_t> indices_;
  std::vector<uint32_t> attributes_;
  mutable std::vector<uint16_t> subsetScratch_;  // DrawSubset's face list
};

// The centre (mean of the positions) and the radius (greatest distance from
// it) of `count` vertices of format `fvf`. False for no vertices.
bool ComputeBoundingSphere(const void* vertices, uint32_t count, uint32_t fvf, Vec3* centre, float* radius);
// The least and greatest corner of the positions. False for no vertices.
bool ComputeBoundingBox(const void* vertices, uint32_t count, uint32_t fvf, Vec3* minimum, Vec3* maximum);
// Vertex normals of a mesh with normals in its format: each vertex gets the
// normalised sum of the normals of the faces that use it, each weighted by
// the face's area. False when the format has no normal.
bool ComputeNormals(Mesh* mesh);

// The faces that share each edge of each face (edge k runs from corner k to
// corner k+1), by vertex positions; kNoAdjacentFace where none does.
std::vector<uint32_t> GenerateAdjacency(const Mesh& mesh);

// Loads the mesh of a Mesh data object. The vertex format is position, plus a
// normal when the object has MeshNormals, plus one texture coordinate set
// when it has MeshTextureCoords. Returns 0 and sets the outputs (any may be
// NULL except `mesh`); returns -1 on a malformed or oversized mesh (more than
// 65535 vertices), leaving *mesh NULL.
int LoadMeshFromXof(const XDataObject* object, uint32_t options, Device* device, std::vector<uint32_t>* adjacency,
                    std::vector<MeshMaterial>* materials, uint32_t* materialCount, Mesh** mesh);
// The same for a whole .X file (a game file name): every mesh in it, at top level
// or inside frames (moved by the frames' transforms), joined into one.
int LoadMeshFromX(const char* path, uint32_t options, Device* device, std::vector<uint32_t>* adjacency,
                  std::vector<MeshMaterial>* materials, uint32_t* materialCount, Mesh** mesh);
// The same over a .X file in memory.
int LoadMeshFromXInMemory(const void* data, size_t size, uint32_t options, Device* device,
                          std::vector<uint32_t>* adjacency, std::vector<MeshMaterial>* materials,
                          uint32_t* materialCount, Mesh** mesh);

}  // namespace plat
