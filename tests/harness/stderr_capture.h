// What the program writes to standard error while a capture lives: the error
// hook's lines, for tests that check what a failure said.
//
//   harness::StderrCapture capture;
//   ... the game runs ...
//   EXPECT_NE(capture.Text().find("rank.dat"), std::string::npos);
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace harness {

class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    char pattern[] = "/tmp/korvan-stderr-XXXXXX";
    const int fd = mkstemp(pattern);
    path_ = pattern;
    saved_ = dup(2);
    dup2(fd, 2);
    close(fd);
  }
  ~StderrCapture() {
    Restore();
    std::remove(path_.c_str());
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Everything written so far; the capture ends with the first call.
  std::string Text() {
    Restore();
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

// The lines of `text` that contain `part`, each with its newline.
inline std::string LinesWith(const std::string& text, const std::string& part) {
  std::string found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(part) != std::string::npos) found += line + "\n";
  }
  return found;
}

}  // namespace harness
