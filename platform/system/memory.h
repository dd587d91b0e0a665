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

// Gives the pages of freed blocks inside the heap back to the system. The heap's top can only
// shrink down to the highest block still in use, so the freed stages of a picture change would
// otherwise stay resident.
inline void ReturnFreedMemory() {
  malloc_trim(0);
}

}  // namespace mv
