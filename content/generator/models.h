// The models of the game's preload list, as meshes before encoding.
#pragma once

#include <string>
#include <vector>

#include "content/generator/mesh_builder.h"

namespace datagen {

struct ModelEntry {
  std::string name;  // as the preload list names it
  ModelMesh mesh;
};

std::vector<ModelEntry> BuildModels();

}  // namespace datagen
