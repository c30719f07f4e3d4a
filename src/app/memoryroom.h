#pragma once
// Whether an amount of memory can be had now, before work that cannot fail
// safely half-way asks for it: that much address space is taken and given
// back at once. It is never touched, so the test costs no memory. It fails
// under a limit on the address space (ulimit -v) and when the system would
// refuse so large a request outright.

#include <cstddef>

namespace vorlix {

bool memoryAvailable(std::size_t bytes);

}  // namespace vorlix
