// How the process hands memory back to the system.
#pragma once

#include <malloc.h>

namespace mv {

// Blocks of 4 MB and more come from their own mappings and go back to the system when freed.
// Without it glibc raises its threshold after the first large free, and the pictures of later
// changes, smaller than the largest one so far, stay in the heap after they are freed.
inline void KeepLargeBlocksMapped() {
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
}

}  // namespace mv
