// The attract demo's input, kept in content/ as the demo planner wrote it: a
// run-length text of "word count" lines (the word in hex), with '#' starting
// a comment. The generator copies the words into pack entry 0 as they stand.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "content/generator/dataset.h"

namespace datagen {

std::string DemoInputsPath() { return KORVAN_DEMO_INPUTS; }

std::vector<std::int32_t> ReadDemoInputs(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the demo input " + path);
  std::vector<std::int32_t> words;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string::size_type hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string wordText, countText, extra;
    if (!(fields >> wordText)) continue;  // blank or comment only
    const std::string where = path + ":" + std::to_string(number);
    if (!(fields >> countText) || (fields >> extra)) throw std::runtime_error(where + ": not a \"word count\" line");
    char* end = nullptr;
    errno = 0;
    const unsigned long word = std::strtoul(wordText.c_str(), &end, 16);
    if (*end != '\0' || errno != 0 || word > 0xFFFFFFFFul) throw std::runtime_error(where + ": bad word " + wordText);
    const long count = std::strtol(countText.c_str(), &end, 10);
    if (*end != '\0' || count < 1 || count > 1000000) throw std::runtime_error(where + ": bad count " + countText);
    words.insert(words.end(), static_cast<std::size_t>(count),
                 static_cast<std::int32_t>(static_cast<std::uint32_t>(word)));
  }
  return words;
}

bool WriteDemoInputs(const std::string& path, const std::vector<std::int32_t>& words, const std::string& heading) {
  std::ostringstream out;
  std::istringstream lines(heading);
  for (std::string line; std::getline(lines, line);) out << "# " << line << '\n';
  for (std::size_t i = 0; i < words.size();) {
    std::size_t run = 1;
    while (i + run < words.size() && words[i + run] == words[i]) ++run;
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIx32 " %zu\n", static_cast<std::uint32_t>(words[i]), run);
    out << text;
    i += run;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << out.str();
  file.close();
  return static_cast<bool>(file);
}

}  // namespace datagen
