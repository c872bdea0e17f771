// Stand-in for the file name resolver until the real one lands: back slashes
// become forward slashes and a leading ".\" is dropped; case is kept.
#include "platform/files.h"

namespace plat {

std::string ResolvePath(const char* gameName) {
  std::string path = gameName ? gameName : "";
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.rfind("./", 0) == 0) path.erase(0, 2);
  return path;
}

}  // namespace plat
