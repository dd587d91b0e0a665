// The verbose log: one line per event on standard error, only when MAROVINTA_VERBOSE=1. For
// telling why something the user asked for did not happen (a picture that was refused).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace mv {

inline bool Verbose() {
  const char* v = std::getenv("MAROVINTA_VERBOSE");
  return v != nullptr && std::string_view(v) == "1";
}

// Safe from any thread: one write per line.
inline void VerboseLog(std::string_view line) {
  if (!Verbose()) return;
  std::fprintf(stderr, "marovinta: %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace mv
