// The models of the game's list (game/model_list.h), as meshes before
// encoding.
#pragma once

#include <string>
#include <vector>

#include "content/generator/mesh_builder.h"

namespace datagen {

struct ModelEntry {
  std::string name;  // as the list names it
  ModelMesh mesh;
};

// In the list's order; throws std::runtime_error naming a model of the list
// that has no stand-in here, or one built here that the list does not name.
std::vector<ModelEntry> BuildModels();

}  // namespace datagen
