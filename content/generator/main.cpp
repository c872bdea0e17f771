// korvan_datagen <directory>: writes the stand-in data set into the directory.
#include <cstdio>
#include <exception>

#include "content/generator/dataset.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data directory>\n", argv[0]);
    return 2;
  }
  try {
    const datagen::DataSet set = datagen::BuildDataSet();
    datagen::WriteDataSet(set, argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvan_datagen: %s\n", e.what());
    return 1;
  }
  return 0;
}
