// What the picture benchmarks share: this process's memory figures and the photos of a folder.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mv::bench {

// A figure of this process's /proc status in kB ("VmHWM:" is the peak resident memory, "VmRSS:"
// the resident memory now); 0 when it cannot be read.
inline long StatusKb(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  return 0;
}

// The JPEG, BMP and GIF files of a folder, in name order.
inline std::vector<std::filesystem::path> Photos(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> photos;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".gif") photos.push_back(e.path());
  }
  std::sort(photos.begin(), photos.end());
  return photos;
}

}  // namespace mv::bench
