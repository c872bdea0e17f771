// How gtest shows an actor type: by its record's name, never as a pointer, in
// the values of a parameterised test and in failed asserts on types.
#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "game/actor.h"

inline void PrintTo(const ActorType* type, std::ostream* os) {
  *os << (type == nullptr ? "no type" : type->name != nullptr ? type->name : "an unnamed type");
}
// Names the instances of a suite parameterised on type records by the records.
inline std::string ActorTypeParamName(const testing::TestParamInfo<const ActorType*>& info) { return info.param->name; }
