#include "engine/platform/allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

void configureAllocator() {
#if defined(__GLIBC__)
    // The library raises its mapping threshold each time a mapped block is freed, so after the
    // first scene change every picture lands in the heap, whose holes it keeps. A fixed
    // threshold stops that; below a megabyte (the renderer's per-frame copies and pieces) blocks
    // stay in the heap, where they are reused without fresh pages.
    mallopt(M_MMAP_THRESHOLD, int(kOwnMappingBytes));
#endif
}

}  // namespace engine
