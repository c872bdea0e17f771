// Names for a test's scratch files, private to this test process (other
// builds may run the same tests at the same time).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

inline std::string TempPath(const std::string& name) {
  return testing::TempDir() + "korvan_" + std::to_string(getpid()) + "_" + name;
}
