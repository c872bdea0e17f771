// setting.dat and button.dat as the game writes them, built from the game's
// own tables of their fields, and the first difference between two folders'
// files, named by field where the file has fields.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "frontend/settings.h"
#include "tests/frontend/records_fixture.h"

namespace records_test {

constexpr size_t kSettingsFileSize = 4 * kSettingsFieldCount;
constexpr size_t kButtonFileSize = 4 * kButtonCount;

// A value for one field of setting.dat, named by the global that holds it.
struct SettingsValue {
  const int32_t* field;
  int32_t value;
};

// Where a value stands in setting.dat, by the global that holds it.
inline int SettingsFieldIndex(const int32_t* field) {
  for (int i = 0; i < kSettingsFieldCount; ++i) {
    if (kSettingsFileFields[i].value == field) return i;
  }
  ADD_FAILURE() << "not a field of setting.dat";
  return 0;
}

// setting.dat's values in file order: each field at its default, then the
// values given.
inline std::vector<int32_t> SettingsWords(std::initializer_list<SettingsValue> values = {}) {
  std::vector<int32_t> words;
  for (const SettingsFileField& f : kSettingsFileFields) words.push_back(f.defaultValue);
  for (const SettingsValue& v : values) words[SettingsFieldIndex(v.field)] = v.value;
  return words;
}

// A mask for one logical button.
struct ButtonValue {
  LogicalButton button;
  int32_t mask;
};

// button.dat's masks in file order: the default masks, then those given.
inline std::vector<int32_t> ButtonWords(std::initializer_list<ButtonValue> masks = {}) {
  const ButtonMap held = gButtonMasks;
  SetDefaultButtonMasks();
  std::vector<int32_t> words(gButtonMasks.masks, gButtonMasks.masks + kButtonCount);
  gButtonMasks = held;
  for (const ButtonValue& m : masks) words[m.button] = m.mask;
  return words;
}

// Little-endian int32, as both files hold them.
inline Bytes WordBytes(const std::vector<int32_t>& words) {
  Bytes b;
  for (int32_t w : words) AppendInt(b, w);
  return b;
}

// The field of a file of fields that holds byte `at` ("setting.dat field 5
// (gWindowed)"), or "" for a file without fields.
inline std::string FieldAt(const std::string& file, size_t at) {
  // The game finds its files whatever the case of their names.
  std::string leaf = file.substr(file.rfind('/') + 1);
  for (char& c : leaf) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t index = at / 4;
  if (leaf == "setting.dat" && index < kSettingsFieldCount) {
    return file + " field " + std::to_string(index) + " (" + kSettingsFileFields[index].name + ")";
  }
  static constexpr char kButtonLetters[] = "ABCXYZLR";
  static_assert(sizeof kButtonLetters == kButtonCount + 1, "a letter for each logical button");
  if (leaf == "button.dat" && index < kButtonCount) {
    return file + " mask " + std::to_string(index) + " (button " + kButtonLetters[index] + ")";
  }
  return "";
}

// The first place where a file's bytes differ from those expected: by field
// in setting.dat and button.dat, else by byte; then by size.
inline testing::AssertionResult SameFile(const std::string& file, const Bytes& expected, const Bytes& found) {
  const size_t common = std::min(expected.size(), found.size());
  for (size_t at = 0; at < common; ++at) {
    if (expected[at] == found[at]) continue;
    const std::string field = FieldAt(file, at);
    if (!field.empty() && (at / 4 + 1) * 4 <= common) {
      return testing::AssertionFailure() << field << ": expected " << GetInt(expected, at / 4 * 4) << ", found "
                                         << GetInt(found, at / 4 * 4);
    }
    return testing::AssertionFailure() << file << " byte " << at << ": expected " << int{expected[at]} << ", found "
                                       << int{found[at]};
  }
  if (expected.size() != found.size()) {
    const std::string field = FieldAt(file, common);
    return testing::AssertionFailure() << file << ": expected " << expected.size() << " bytes, found " << found.size()
                                       << (field.empty() ? "" : ", from " + field);
  }
  return testing::AssertionSuccess();
}

// Two folders' files (as FilesOnDisc gives them): the first file that one has
// and the other has not, or the first difference in a file both have.
inline testing::AssertionResult SameFiles(const std::map<std::string, Bytes>& expected,
                                          const std::map<std::string, Bytes>& found) {
  for (const auto& [file, bytes] : expected) {
    const auto there = found.find(file);
    if (there == found.end()) return testing::AssertionFailure() << file << ": expected, not found";
    testing::AssertionResult same = SameFile(file, bytes, there->second);
    if (!same) return same;
  }
  for (const auto& [file, bytes] : found) {
    if (expected.count(file) == 0) return testing::AssertionFailure() << file << ": found, not expected";
  }
  return testing::AssertionSuccess();
}

}  // namespace records_test
