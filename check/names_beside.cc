// The names beside a batch file, for the check: the one place it reads a
// folder, so that a build without folders (or with other ones) gives the
// names another way.
#include <dirent.h>

#include "check/check.h"

namespace sim {

std::vector<std::string> names_beside(const std::string& path) {
  std::vector<std::string> names;
  size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* d = readdir(dir)) names.push_back(d->d_name);
  closedir(dir);
  return names;
}

}  // namespace sim
