// A figure of this process's /proc status in kB ("VmHWM:" is the peak resident memory, "VmRSS:"
// the resident memory now); 0 when it cannot be read.
#pragma once

#include <cstring>
#include <fstream>
#include <string>

namespace mv::bench {

inline long StatusKb(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  return 0;
}

}  // namespace mv::bench
