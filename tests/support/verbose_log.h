// What a piece of code writes to the verbose log, with it switched off and on.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace mv::testing {

struct VerboseRuns {
  std::string quiet;    // standard error without MAROVINTA_VERBOSE
  std::string verbose;  // and with MAROVINTA_VERBOSE=1
};

// Runs `run` twice, once without the log and once with it; `run` must do the same both times.
template <class Run>
VerboseRuns CaptureVerboseLog(Run&& run) {
  VerboseRuns out;
  for (const bool verbose : {false, true}) {
    if (verbose)
      setenv("MAROVINTA_VERBOSE", "1", 1);
    else
      unsetenv("MAROVINTA_VERBOSE");
    ::testing::internal::CaptureStderr();
    run();
    (verbose ? out.verbose : out.quiet) = ::testing::internal::GetCapturedStderr();
  }
  unsetenv("MAROVINTA_VERBOSE");
  return out;
}

}  // namespace mv::testing
