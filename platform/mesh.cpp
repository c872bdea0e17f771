/*
 * Turns the object trees that XFile yields into meshes with packed vertices, 16-bit indices and an
 * attribute number per triangle, and computes bounds, normals and adjacency from such arrays. The
 * loaders read into MeshBuild, a file's parts being gathered by CollectMeshes and merged by
 * AppendMesh; BuildMesh then packs the arrays and Deliver hands them out. Byte offsets come from
 * LayoutOf, which the readers and writers of vertex memory share. The parsing steps bound counts
 * and indices before using them, so BuildMesh can index without checks. Loaders answer 0 or -1.
 */
#include "platform/mesh.h"

#include <strings.h>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include "platform/xfile.h"

namespace plat {

namespace {

// Where each component of a vertex format lies; -1 when it has none.
struct VertexLayout {
  int position = -1;
  int normal = -1;
  int diffuse = -1;
  int specular = -1;
  int tex0 = -1;
  // Number of texture coordinate sets, each two floats, lying one after another from tex0.
  uint32_t texSets = 0;
  // Bytes from one vertex to the next; 0 marks a format that LayoutOf does not accept.
  uint32_t stride = 0;
};

// Walks the components in the order they lie in a vertex, with `at` as the running offset, so
// moving one test would shift every offset after it. Position, normal and one texture set give
// offsets 0, 12 and 24 and a stride of 32.
VertexLayout LayoutOf(uint32_t fvf) {
  VertexLayout l;
  uint32_t at = 0;
  switch (fvf & kFvfPositionMask) {
    case kFvfXyz:
      l.position = 0;
      at = 12;
      break;
    case kFvfXyzRhw:
      l.position = 0;
      at = 16;
      break;
    default:
      // Without a known position type the layout stays empty: position -1 and stride 0, which
      // callers test for.
      return l;
  }
  if (fvf & kFvfNormal) {
    l.normal = static_cast<int>(at);
    at += 12;
  }
  // The point size takes up room, but its offset is not kept because nothing here reads it.
  if (fvf & kFvfPSize) at += 4;
  if (fvf & kFvfDiffuse) {
    l.diffuse = static_cast<int>(at);
    at += 4;
  }
  if (fvf & kFvfSpecular) {
    l.specular = static_cast<int>(at);
    at += 4;
  }
  l.texSets = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
  // More than eight sets is refused with a fresh empty layout, dropping the offsets found so far.
  if (l.texSets > 8) return VertexLayout{};
  if (l.texSets > 0) l.tex0 = static_cast<int>(at);
  at += 8 * l.texSets;
  l.stride = at;
  return l;
}

// Copies bytes because a vertex buffer is plain uint8_t memory; it relies on Vec3 being exactly
// three floats, the 12 bytes LayoutOf counts.
Vec3 ReadVec3(const uint8_t* p) {
  Vec3 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void WriteVec3(uint8_t* p, const Vec3& v) { std::memcpy(p, &v, sizeof v); }

// A mesh as read from the file, before it becomes vertex and index arrays.
struct MeshBuild {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> texCoords;
  std::vector<uint32_t> corners;        // three position indices per triangle
  // Runs parallel to corners: entry c is the normal for the same triangle corner as corners[c].
  std::vector<uint32_t> normalCorners;  // three normal indices per triangle, when there are normals
  // Indexes materials; AppendMesh shifts the numbers when parts are merged.
  std::vector<uint32_t> attributes;     // one per triangle
  std::vector<MeshMaterial> materials;
  bool hasNormals = false;
  bool hasTexCoords = false;
};

// Reads the member values of an object in order.
class ValueCursor {
 public:
  // Keeps a reference to the object's values, so the object must outlive the cursor.
  explicit ValueCursor(const XDataObject& object) : values_(object.values) {}
  // Accepts a float too and drops its fraction: 3.7 reads as 3. A negative float such as -1.0
  // wraps to 4294967295, which the callers' range checks then refuse.
  bool Integer(uint32_t* out) {
    if (at_ >= values_.size() || values_[at_].kind == XValue::kString) return false;
    const XValue& v = values_[at_++];
    // A float that no integer holds (or not a number) cannot be a count or an index.
    if (v.kind == XValue::kFloat && !(std::fabs(v.real) < 9.0e18f)) return false;
    *out = v.kind == XValue::kInteger ? v.integer : static_cast<uint32_t>(static_cast<int64_t>(v.real));
    return true;
  }
  // Accepts an integer too, taken as signed, so the bits 0xFFFFFFFF read as -1.
  bool Float(float* out) {
    if (at_ >= values_.size() || values_[at_].kind == XValue::kString) return false;
    const XValue& v = values_[at_++];
    *out = v.kind == XValue::kFloat ? v.real : static_cast<float>(static_cast<int32_t>(v.integer));
    return true;
  }
  bool Vector(Vec3* out) { return Float(&out->x) && Float(&out->y) && Float(&out->z); }
  // Leaves *out as it was when the next value is not a string or there is none.
  bool String(std::string* out) {
    if (at_ >= values_.size() || values_[at_].kind != XValue::kString) return false;
    *out = values_[at_++].text;
    return true;
  }
  // Whether `count` more values of `each` numbers could be present.
  bool Holds(uint32_t count, size_t each) const { return count <= (values_.size() - at_) / each; }

 private:
  const std::vector<XValue>& values_;
  // Never passes values_.size(), since each read tests it first; the subtraction in Holds
  // therefore cannot wrap.
  size_t at_ = 0;
};

// Type names match whatever their case.
bool SameType(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A list of faces: a count, then each face's index count and indices, each
// index below `limit`. Faces of more than three corners become fans.
bool ReadFaces(ValueCursor& in, uint32_t limit, std::vector<uint32_t>* corners, std::vector<uint32_t>* faceOf,
               uint32_t* faceCount) {
  // A face takes at least four values, its corner count and three indices, so a count too large
  // for the data is refused before the loop. Zero faces are accepted.
  if (!in.Integer(faceCount) || !in.Holds(*faceCount, 4)) return false;
  for (uint32_t f = 0; f < *faceCount; ++f) {
    uint32_t n;
    if (!in.Integer(&n) || n < 3 || !in.Holds(n, 1)) return false;
    uint32_t first = 0, previous = 0;
    for (uint32_t k = 0; k < n; ++k) {
      uint32_t index;
      if (!in.Integer(&index) || index >= limit) return false;
      if (k == 0) first = index;
      // From the third corner on, each index closes a triangle with the first corner and the one
      // before it: the face 0 1 2 3 gives 0 1 2 and 0 2 3.
      if (k >= 2) {
        corners->insert(corners->end(), {first, previous, index});
        // Records which face of the file the triangle came from, since materials are listed per
        // face; the normals' list passes null because it needs no such record.
        if (faceOf) faceOf->push_back(f);
      }
      previous = index;
    }
  }
  return true;
}

// Stands in where the file names no material: mid-grey diffuse and specular, opaque.
MeshMaterial DefaultMaterial() {
  MeshMaterial m;
  m.matD3D.diffuse = ColorValue{0.5f, 0.5f, 0.5f, 1.0f};
  m.matD3D.specular = ColorValue{0.5f, 0.5f, 0.5f, 1.0f};
  return m;
}

// The numbers must come in this order: diffuse with alpha, power, specular, emissive. Fewer than
// eleven of them fails; fields with no number in the file keep their Material defaults.
bool ReadMaterial(const XDataObject& object, MeshMaterial* out) {
  ValueCursor in(object);
  Material& m = out->matD3D;
  m = Material{};
  if (!in.Float(&m.diffuse.r) || !in.Float(&m.diffuse.g) || !in.Float(&m.diffuse.b) || !in.Float(&m.diffuse.a) ||
      !in.Float(&m.power) || !in.Float(&m.specular.r) || !in.Float(&m.specular.g) || !in.Float(&m.specular.b) ||
      !in.Float(&m.emissive.r) || !in.Float(&m.emissive.g) || !in.Float(&m.emissive.b)) {
    return false;
  }
  // The file gives specular and emissive colours without an alpha, so it is filled in.
  m.specular.a = 1.0f;
  m.emissive.a = 1.0f;
  out->textureFilename.clear();
  for (const XDataObject* child : object.children) {
    if (!SameType(child->type, "TextureFilename")) continue;
    ValueCursor name(*child);
    name.String(&out->textureFilename);
    // Only the first TextureFilename child counts, even when it holds no string; the name then
    // stays empty.
    break;
  }
  return true;
}

// Expects mesh->materials to be empty on entry, as its size is compared with the declared count.
// On success there are exactly materialCount materials and every attribute added is below that
// number.
bool ReadMaterialList(const XDataObject& object, uint32_t faceCount, const std::vector<uint32_t>& faceOf,
                      MeshBuild* mesh) {
  ValueCursor in(object);
  uint32_t materialCount, indexCount;
  if (!in.Integer(&materialCount) || !in.Integer(&indexCount) || !in.Holds(indexCount, 1)) return false;
  // The upper bound keeps a corrupt count from filling memory with default materials further down.
  if (materialCount == 0 || materialCount > 65536) return false;
  // Starting at zero puts every face on the first material when the index list is empty.
  std::vector<uint32_t> perFace(faceCount, 0);
  for (uint32_t i = 0; i < indexCount; ++i) {
    uint32_t m;
    if (!in.Integer(&m) || m >= materialCount) return false;
    // Surplus indices are still read and range-checked, but have no face to go to.
    if (i < faceCount) perFace[i] = m;
  }
  // Faces beyond the list keep its last material.
  for (uint32_t f = indexCount; f < faceCount && indexCount > 0; ++f) perFace[f] = perFace[indexCount - 1];
  // Spreads the choice per face over its triangles: a quad with material 2 adds two entries of 2.
  for (uint32_t f : faceOf) mesh->attributes.push_back(perFace[f]);
  for (const XDataObject* child : object.children) {
    // Material children beyond the declared count are ignored; missing ones are made up with
    // defaults below.
    if (mesh->materials.size() == materialCount) break;
    if (!SameType(child->type, "Material")) continue;
    MeshMaterial m;
    if (!ReadMaterial(*child, &m)) return false;
    mesh->materials.push_back(std::move(m));
  }
  while (mesh->materials.size() < materialCount) mesh->materials.push_back(DefaultMaterial());
  return true;
}

// Positions and faces come before the children, because the children's data are checked against
// vertexCount and spread by faceOf. Only the first child of each known type is used. On failure
// *mesh may be partly filled and must be dropped.
bool ReadMesh(const XDataObject& object, MeshBuild* mesh) {
  ValueCursor in(object);
  uint32_t vertexCount;
  // Checked before the resize, so that a corrupt count cannot ask for a huge allocation.
  if (!in.Integer(&vertexCount) || !in.Holds(vertexCount, 3)) return false;
  mesh->positions.resize(vertexCount);
  for (Vec3& p : mesh->positions) {
    if (!in.Vector(&p)) return false;
  }
  uint32_t faceCount;
  std::vector<uint32_t> faceOf;
  if (!ReadFaces(in, vertexCount, &mesh->corners, &faceOf, &faceCount)) return false;

  bool haveMaterials = false;
  for (const XDataObject* child : object.children) {
    if (SameType(child->type, "MeshNormals") && !mesh->hasNormals) {
      ValueCursor n(*child);
      uint32_t normalCount, normalFaces;
      if (!n.Integer(&normalCount) || !n.Holds(normalCount, 3)) return false;
      mesh->normals.resize(normalCount);
      for (Vec3& v : mesh->normals) {
        if (!n.Vector(&v)) return false;
      }
      if (!ReadFaces(n, normalCount, &mesh->normalCorners, nullptr, &normalFaces)) return false;
      // BuildMesh walks both corner lists with one index, so they must have the same length.
      if (mesh->normalCorners.size() != mesh->corners.size()) return false;
      mesh->hasNormals = true;
    } else if (SameType(child->type, "MeshTextureCoords") && !mesh->hasTexCoords) {
      ValueCursor t(*child);
      uint32_t count;
      // Texture coordinates belong to positions, one each, and have no index list of their own.
      if (!t.Integer(&count) || count != vertexCount || !t.Holds(count, 2)) return false;
      mesh->texCoords.resize(count);
      for (Vec2& uv : mesh->texCoords) {
        if (!t.Float(&uv.x) || !t.Float(&uv.y)) return false;
      }
      mesh->hasTexCoords = true;
    } else if (SameType(child->type, "MeshMaterialList") && !haveMaterials) {
      if (!ReadMaterialList(*child, faceCount, faceOf, mesh)) return false;
      haveMaterials = true;
    }
  }
  // Without a list all triangles share attribute 0 and one default material, so attributes stay
  // valid indices into materials.
  if (!haveMaterials) {
    mesh->attributes.assign(faceOf.size(), 0);
    mesh->materials.push_back(DefaultMaterial());
  }
  return true;
}

// Builds the vertex and index arrays. A position used with several normals
// becomes one vertex per normal, the first keeping its own index.
Mesh* BuildMesh(const MeshBuild& b, uint32_t options) {
  uint32_t fvf = kFvfXyz | (b.hasNormals ? kFvfNormal : 0u) | (b.hasTexCoords ? kFvfTex1 : 0u);
  std::vector<uint32_t> source(b.positions.size());  // position index of each vertex
  // Normal index given to each vertex, -1 while none is. The 64-bit type holds any 32-bit index
  // beside the -1.
  std::vector<int64_t> normalOf(b.positions.size(), -1);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint32_t>(i);
  std::vector<uint32_t> indices(b.corners.size());
  // Maps a position and normal pair to the extra vertex made for it, so that a repeated pair
  // shares that vertex.
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> split;
  for (size_t c = 0; c < b.corners.size(); ++c) {
    uint32_t p = b.corners[c];
    if (!b.hasNormals) {
      indices[c] = p;
      continue;
    }
    uint32_t n = b.normalCorners[c];
    // The first normal met at a position claims the original vertex. If position 2 comes with
    // normal 5 and later with normal 7, vertex 2 keeps 5 and the second pair gets a new vertex at
    // the end.
    if (normalOf[p] < 0 || normalOf[p] == n) {
      normalOf[p] = n;
      indices[c] = p;
      continue;
    }
    auto [it, added] = split.try_emplace({p, n}, static_cast<uint32_t>(source.size()));
    if (added) {
      // source and normalOf grow together, so the new vertex has the same number in both.
      source.push_back(p);
      normalOf.push_back(n);
    }
    indices[c] = it->second;
  }
  // Tested after the splitting, which can raise the count: the indices are stored in 16 bits.
  if (source.size() > 65535) return nullptr;

  Mesh* mesh =
      new Mesh(options, fvf, static_cast<uint32_t>(source.size()), static_cast<uint32_t>(b.corners.size() / 3));
  VertexLayout layout = LayoutOf(fvf);
  uint8_t* out = static_cast<uint8_t*>(mesh->LockVertexBuffer());
  for (size_t v = 0; v < source.size(); ++v, out += layout.stride) {
    WriteVec3(out + layout.position, b.positions[source[v]]);
    // A position that no triangle uses has no normal and keeps the zeros its vertex was created
    // with.
    if (b.hasNormals && normalOf[v] >= 0) WriteVec3(out + layout.normal, b.normals[static_cast<size_t>(normalOf[v])]);
    if (b.hasTexCoords) std::memcpy(out + layout.tex0, &b.texCoords[source[v]], 8);
  }
  mesh->UnlockVertexBuffer();
  for (size_t c = 0; c < indices.size(); ++c) mesh->Indices()[c] = static_cast<uint16_t>(indices[c]);
  mesh->Attributes() = b.attributes;
  return mesh;
}

// Appends `part`, moved by `transform`, to `whole`.
void AppendMesh(MeshBuild* whole, const MeshBuild& part, const Matrix& transform) {
  uint32_t positionBase = static_cast<uint32_t>(whole->positions.size());
  uint32_t normalBase = static_cast<uint32_t>(whole->normals.size());
  uint32_t materialBase = static_cast<uint32_t>(whole->materials.size());
  for (const Vec3& p : part.positions) whole->positions.push_back(Vec3TransformCoord(p, transform));
  // Normalized again because the transform may scale.
  for (const Vec3& n : part.normals) whole->normals.push_back(Vec3Normalize(Vec3TransformNormal(n, transform)));
  whole->texCoords.insert(whole->texCoords.end(), part.texCoords.begin(), part.texCoords.end());
  // Pads with zero coordinates so that there is one per position again, which later parts and
  // BuildMesh rely on.
  if (!part.hasTexCoords) whole->texCoords.resize(whole->positions.size());
  for (uint32_t c : part.corners) whole->corners.push_back(c + positionBase);
  if (part.hasNormals) {
    for (uint32_t c : part.normalCorners) whole->normalCorners.push_back(c + normalBase);
  } else {
    // A part without normals gets zero normals of its own.
    for (size_t i = 0; i < part.corners.size(); ++i) {
      // Every corner names the one zero normal pushed after the loop, whose index is the current
      // size. Sharing it means the part's vertices are not split.
      whole->normalCorners.push_back(static_cast<uint32_t>(whole->normals.size()));
    }
    whole->normals.push_back(Vec3{});
  }
  // If two materials are already there, attribute 0 of this part becomes 2.
  for (uint32_t a : part.attributes) whole->attributes.push_back(a + materialBase);
  whole->materials.insert(whole->materials.end(), part.materials.begin(), part.materials.end());
}

// Collects the meshes of a frame tree; false when one of them is malformed.
bool CollectMeshes(const XDataObject& object, const Matrix& parent, int depth, std::vector<MeshBuild>* parts,
                   std::vector<Matrix>* transforms) {
  // Stops very deep nesting from exhausting the stack; what lies deeper is left out without
  // failing the load.
  if (depth > 32) return true;
  if (object.IsMesh()) {
    parts->emplace_back();
    // parts and transforms grow in step, entry i of one belonging to entry i of the other.
    transforms->push_back(parent);
    return ReadMesh(object, &parts->back());
  }
  if (!SameType(object.type, "Frame")) return true;
  // Stays the identity when the frame has no matrix or one with fewer than sixteen numbers.
  Matrix local = Matrix::Identity();
  for (const XDataObject* child : object.children) {
    if (!SameType(child->type, "FrameTransformMatrix")) continue;
    ValueCursor in(*child);
    Matrix m;
    bool whole = true;
    // Values fill the matrix row by row: number 12 lands in m[3][0], the x translation.
    for (int i = 0; i < 16 && whole; ++i) whole = in.Float(&m.m[i / 4][i % 4]);
    if (whole) local = m;
    break;
  }
  // The frame's own transform acts first, then those of the frames around it.
  Matrix world = MatrixMultiply(local, parent);
  for (const XDataObject* child : object.children) {
    if (!CollectMeshes(*child, world, depth + 1, parts, transforms)) return false;
  }
  return true;
}

// Shared last step of the loaders. The output pointers may be null except mesh, and none is
// written when building failed. The caller takes over the new Mesh.
int Deliver(Mesh* built, const std::vector<MeshMaterial>& mats, std::vector<uint32_t>* adjacency,
            std::vector<MeshMaterial>* materials, uint32_t* materialCount, Mesh** mesh) {
  if (!built) return -1;
  if (adjacency) *adjacency = GenerateAdjacency(*built);
  if (materials) *materials = mats;
  if (materialCount) *materialCount = static_cast<uint32_t>(mats.size());
  *mesh = built;
  return 0;
}

// Reads to the end of the file before building anything, so an error in a later object fails the
// whole load.
int LoadWholeFile(XFile* file, uint32_t options, std::vector<uint32_t>* adjacency, std::vector<MeshMaterial>* materials,
                  uint32_t* materialCount, Mesh** mesh) {
  std::vector<MeshBuild> parts;
  std::vector<Matrix> transforms;
  const XDataObject* object = nullptr;
  XNext next;
  while ((next = file->NextDataObject(&object)) == XNext::kObject) {
    if (!CollectMeshes(*object, Matrix::Identity(), 0, &parts, &transforms)) return -1;
  }
  if (next == XNext::kError || parts.empty()) return -1;
  // A lone unmoved mesh skips the merge, which also leaves its normals exactly as the file has
  // them instead of normalized.
  if (parts.size() == 1 && transforms[0] == Matrix::Identity()) {
    return Deliver(BuildMesh(parts[0], options), parts[0].materials, adjacency, materials, materialCount, mesh);
  }
  MeshBuild whole;
  whole.hasNormals = false;
  whole.hasTexCoords = false;
  for (const MeshBuild& part : parts) {
    whole.hasNormals |= part.hasNormals;
    whole.hasTexCoords |= part.hasTexCoords;
  }
  for (size_t i = 0; i < parts.size(); ++i) AppendMesh(&whole, parts[i], transforms[i]);
  // AppendMesh pads every part with filler coordinates and normals; when no part had real ones the
  // filler is dropped here.
  if (!whole.hasTexCoords) whole.texCoords.clear();
  if (!whole.hasNormals) {
    whole.normals.clear();
    whole.normalCorners.clear();
  }
  return Deliver(BuildMesh(whole, options), whole.materials, adjacency, materials, materialCount, mesh);
}

}  // namespace

// Everything starts at zero, which BuildMesh and CloneMeshFVF count on for components they do not
// write. The casts to size_t keep the products from wrapping at 32 bits.
Mesh::Mesh(uint32_t options, uint32_t fvf, uint32_t vertexCount, uint32_t faceCount)
    : options_(options), fvf_(fvf), stride_(LayoutOf(fvf).stride), vertexCount_(vertexCount) {
  vertices_.assign(static_cast<size_t>(vertexCount) * stride_, 0);
  indices_.assign(static_cast<size_t>(faceCount) * 3, 0);
  attributes_.assign(faceCount, 0);
  // Room for any subset, so that drawing never grows the list.
  subsetScratch_.reserve(indices_.size());
}

// Draws the triangles whose attribute matches, from memory rather than device buffers. The whole
// vertex array is passed, so the indices need no renumbering. The scratch list is rewritten by
// each call although the method is const, so two draws of one mesh must not overlap.
bool Mesh::DrawSubset(Device* device, uint32_t attribute) const {
  if (!device) return false;
  // The subset's faces are gathered into a list kept with the mesh, so that
  // drawing a model every frame allocates nothing once the list has grown.
  // Counted first, then copied through plain pointers: a debug build pays
  // dearly for a growing insert per face.
  std::vector<uint16_t>& subset = subsetScratch_;
  const uint32_t* attributes = attributes_.data();
  const size_t faces = attributes_.size();
  size_t count = 0;
  for (size_t f = 0; f < faces; ++f) count += attributes[f] == attribute ? 1 : 0;
  // A subset without faces counts as drawn; the device is not touched.
  if (count == 0) return true;
  subset.resize(3 * count);
  uint16_t* out = subset.data();
  const uint16_t* corners = indices_.data();
  for (size_t f = 0; f < faces; ++f) {
    if (attributes[f] != attribute) continue;
    std::memcpy(out, corners + 3 * f, 3 * sizeof(uint16_t));
    out += 3;
  }
  device->SetVertexShader(fvf_);
  return device->DrawIndexedPrimitiveUP(kPrimTriangleList, 0, vertexCount_, static_cast<uint32_t>(subset.size() / 3),
                                        subset.data(), vertices_.data(), stride_);
}

// Copies the components both formats have; those only the new format has stay zero. The caller
// owns the clone, and null means the requested format has no usable layout.
Mesh* Mesh::CloneMeshFVF(uint32_t options, uint32_t fvf) const {
  VertexLayout from = LayoutOf(fvf_);
  VertexLayout to = LayoutOf(fvf);
  if (to.position < 0 || to.stride == 0) return nullptr;
  Mesh* clone = new Mesh(options, fvf, vertexCount_, GetNumFaces());
  const uint8_t* src = vertices_.data();
  uint8_t* dst = clone->vertices_.data();
  const uint32_t positionBytes =
      ((fvf & kFvfPositionMask) == kFvfXyzRhw && (fvf_ & kFvfPositionMask) == kFvfXyzRhw) ? 16 : 12;
  for (uint32_t v = 0; v < vertexCount_; ++v, src += from.stride, dst += to.stride) {
    std::memcpy(dst + to.position, src + from.position, positionBytes);
    if (from.normal >= 0 && to.normal >= 0) std::memcpy(dst + to.normal, src + from.normal, 12);
    if (from.diffuse >= 0 && to.diffuse >= 0) std::memcpy(dst + to.diffuse, src + from.diffuse, 4);
    if (from.specular >= 0 && to.specular >= 0) std::memcpy(dst + to.specular, src + from.specular, 4);
    // The smaller number of sets, so the copy neither reads past the source vertex nor writes past
    // the new one.
    uint32_t sets = from.texSets < to.texSets ? from.texSets : to.texSets;
    if (sets > 0) std::memcpy(dst + to.tex0, src + from.tex0, 8 * sets);
  }
  clone->indices_ = indices_;
  clone->attributes_ = attributes_;
  return clone;
}

// Centres the sphere on the mean of the positions, so it holds every vertex but need not be the
// smallest: x values 0, 0 and 3 give centre 1 and radius 2, where 1.5 would do. On failure the
// outputs given are zeroed.
bool ComputeBoundingSphere(const void* vertices, uint32_t count, uint32_t fvf, Vec3* centre, float* radius) {
  VertexLayout layout = LayoutOf(fvf);
  if (centre) *centre = Vec3{};
  if (radius) *radius = 0.0f;
  if (!vertices || count == 0 || layout.position < 0) return false;
  const uint8_t* p = static_cast<const uint8_t*>(vertices);
  Vec3 sum;
  for (uint32_t i = 0; i < count; ++i) sum += ReadVec3(p + static_cast<size_t>(i) * layout.stride);
  Vec3 mean = sum / static_cast<float>(count);
  float greatest = 0.0f;
  for (uint32_t i = 0; i < count; ++i) {
    // Compares squared distances, so one square root at the end is enough.
    float d = Vec3LengthSq(ReadVec3(p + static_cast<size_t>(i) * layout.stride) - mean);
    if (d > greatest) greatest = d;
  }
  if (centre) *centre = mean;
  if (radius) *radius = sqrtf(greatest);
  return true;
}

// Unlike ComputeBoundingSphere, leaves its outputs alone on failure.
bool ComputeBoundingBox(const void* vertices, uint32_t count, uint32_t fvf, Vec3* minimum, Vec3* maximum) {
  VertexLayout layout = LayoutOf(fvf);
  if (!vertices || count == 0 || layout.position < 0) return false;
  const uint8_t* p = static_cast<const uint8_t*>(vertices);
  // Starting from the first vertex avoids made-up limits, and the loop can begin at the second.
  Vec3 lo = ReadVec3(p), hi = lo;
  for (uint32_t i = 1; i < count; ++i) {
    Vec3 v = ReadVec3(p + static_cast<size_t>(i) * layout.stride);
    lo = Vec3{v.x < lo.x ? v.x : lo.x, v.y < lo.y ? v.y : lo.y, v.z < lo.z ? v.z : lo.z};
    hi = Vec3{v.x > hi.x ? v.x : hi.x, v.y > hi.y ? v.y : hi.y, v.z > hi.z ? v.z : hi.z};
  }
  if (minimum) *minimum = lo;
  if (maximum) *maximum = hi;
  return true;
}

// Replaces the normals with the average of the adjoining faces' normals, larger faces weighing
// more because the cross products are summed unnormalized. Vertices are joined by index, not
// position, so split vertices keep a hard edge. A vertex that no face uses gets the zero vector.
bool ComputeNormals(Mesh* mesh) {
  if (!mesh) return false;
  VertexLayout layout = LayoutOf(mesh->GetFVF());
  if (layout.normal < 0) return false;
  uint8_t* v = static_cast<uint8_t*>(mesh->LockVertexBuffer());
  std::vector<Vec3> sums(mesh->GetNumVertices());
  const std::vector<uint16_t>& idx = mesh->Indices();
  auto at = [&](uint16_t i) { return v + static_cast<size_t>(i) * layout.stride; };
  for (size_t f = 0; f + 2 < idx.size(); f += 3) {
    Vec3 a = ReadVec3(at(idx[f]) + layout.position);
    Vec3 b = ReadVec3(at(idx[f + 1]) + layout.position);
    Vec3 c = ReadVec3(at(idx[f + 2]) + layout.position);
    // The cross product's length is twice the face's area.
    Vec3 n = Vec3Cross(b - a, c - a);
    for (int k = 0; k < 3; ++k) sums[idx[f + k]] += n;
  }
  for (size_t i = 0; i < sums.size(); ++i) WriteVec3(v + i * layout.stride + layout.normal, Vec3Normalize(sums[i]));
  mesh->UnlockVertexBuffer();
  return true;
}

// Entry 3 * f + k is the face across the edge from corner k to the next corner of face f, or
// kNoAdjacentFace. Neighbours are found by looking the edge up reversed, so two faces match only
// if they are wound the same way.
std::vector<uint32_t> GenerateAdjacency(const Mesh& mesh) {
  VertexLayout layout = LayoutOf(mesh.GetFVF());
  const uint32_t faces = mesh.GetNumFaces();
  std::vector<uint32_t> adjacency(static_cast<size_t>(faces) * 3, kNoAdjacentFace);
  // Vertices at the same position count as one.
  std::vector<uint32_t> rep(mesh.GetNumVertices());
  std::map<std::tuple<float, float, float>, uint32_t> firstAt;
  for (uint32_t i = 0; i < rep.size(); ++i) {
    Vec3 p = ReadVec3(mesh.Vertices() + static_cast<size_t>(i) * layout.stride + layout.position);
    // Gives each vertex the number of the first one at exactly the same coordinates; without this,
    // vertices split for their normals would look like open edges.
    rep[i] = firstAt.try_emplace({p.x, p.y, p.z}, i).first->second;
  }
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> edgeFace;  // directed edge -> face*3+k
  const std::vector<uint16_t>& idx = mesh.Indices();
  for (uint32_t f = 0; f < faces; ++f) {
    for (uint32_t k = 0; k < 3; ++k) {
      // When several faces have the same directed edge, the first one keeps it.
      edgeFace.try_emplace({rep[idx[3 * f + k]], rep[idx[3 * f + (k + 1) % 3]]}, 3 * f + k);
    }
  }
  for (uint32_t f = 0; f < faces; ++f) {
    for (uint32_t k = 0; k < 3; ++k) {
      auto it = edgeFace.find({rep[idx[3 * f + (k + 1) % 3]], rep[idx[3 * f + k]]});
      // With faces 0 1 2 and 2 1 3, edge 1 of face 0 runs from 1 to 2; its reverse is stored as 3,
      // and 3 / 3 gives face 1. The comparison with f keeps a face with two corners at one
      // position from becoming its own neighbour.
      if (it != edgeFace.end() && it->second / 3 != f) adjacency[3 * f + k] = it->second / 3;
    }
  }
  return adjacency;
}

// Takes one mesh object as it stands, without the transforms of any frames around it. Once mesh is
// known to be non-null it is cleared, so a failed load leaves a null pointer there.
int LoadMeshFromXof(const XDataObject* object, uint32_t options, Device* device, std::vector<uint32_t>* adjacency,
                    std::vector<MeshMaterial>* materials, uint32_t* materialCount, Mesh** mesh) {
  if (!mesh) return -1;
  *mesh = nullptr;
  MeshBuild build;
  if (!object || !object->IsMesh() || !ReadMesh(*object, &build)) return -1;
  return Deliver(BuildMesh(build, options), build.materials, adjacency, materials, materialCount, mesh);
}

// Loads every mesh in the data as a single one; the parsed file lives only until the return, by
// which time the mesh has its own copies.
int LoadMeshFromXInMemory(const void* data, size_t size, uint32_t options, Device* device,
                          std::vector<uint32_t>* adjacency, std::vector<MeshMaterial>* materials,
                          uint32_t* materialCount, Mesh** mesh) {
  if (!mesh) return -1;
  *mesh = nullptr;
  std::unique_ptr<XFile> file = XFile::FromMemory(data, size);
  if (!file) return -1;
  return LoadWholeFile(file.get(), options, adjacency, materials, materialCount, mesh);
}

// Same path as the in-memory loader once the file is open; a file that cannot be opened gives -1
// and a null *mesh.
int LoadMeshFromX(const char* path, uint32_t options, Device* device, std::vector<uint32_t>* adjacency,
                  std::vector<MeshMaterial>* materials, uint32_t* materialCount, Mesh** mesh) {
  if (!mesh) return -1;
  *mesh = nullptr;
  std::unique_ptr<XFile> file = XFile::FromPath(path);
  if (!file) return -1;
  return LoadWholeFile(file.get(), options, adjacency, materials, materialCount, mesh);
}

}  // namespace plat
