#include "memoryroom.h"

#include <sys/mman.h>

namespace vorlix {

bool memoryAvailable(std::size_t bytes) {
    // A mapping of its own, not malloc: the compiler may drop a malloc whose
    // memory is never used, and the sanitizers' allocators abort on a large
    // request instead of failing it.
    void* room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) return false;
    munmap(room, bytes);
    return true;
}

}  // namespace vorlix
