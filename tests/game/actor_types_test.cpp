// kPlayActorTypes is the one list of the types of play that the tests walk
// (the unknown-step test, the whole-stage traces): a type declared beside it
// and left out of it would go unseen there.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/actor_types.h"

namespace {

TEST(ActorTypeListTest, HoldsEveryDeclaredTypeOnceUnderItsOwnName) {
  std::ifstream in(KORVAN_SOURCE_DIR "/game/actor_types.h");
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  const std::regex declaration(R"(extern const ActorType (\w+);)");
  std::vector<std::string> declared;
  for (auto m = std::sregex_iterator(source.begin(), source.end(), declaration); m != std::sregex_iterator(); ++m) {
    declared.push_back((*m)[1]);
  }
  std::vector<std::string> listed;
  for (const ActorType* type : kPlayActorTypes) listed.push_back(type->name);
  ASSERT_FALSE(declared.empty());
  for (const std::string& name : declared) {
    EXPECT_EQ(std::count(listed.begin(), listed.end(), name), 1) << name << " in kPlayActorTypes";
  }
  EXPECT_EQ(listed.size(), declared.size()) << "a row of kPlayActorTypes twice or under another name";
}

}  // namespace
