#pragma once
// Whether an amount of memory can be had now, before work that cannot fail
// safely half-way asks for it. Two tests, and both must pass:
//  - that much address space is taken and given back at once. It is never
//    touched, so the test costs no memory. It fails under a limit on the
//    address space (ulimit -v) and when the system would refuse so large a
//    request outright;
//  - it is no more than the memory the system has available: MemAvailable
//    plus SwapFree of /proc/meminfo. Under the kernel's default overcommit
//    the address space is granted far beyond what can be backed; the memory
//    is then found missing only when it is touched, and the kernel ends the
//    process there, with no error to report.
// When /proc/meminfo cannot be read or gives no MemAvailable, only the
// first test counts.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace vorlix {

// MemAvailable plus SwapFree, in bytes, from a text in the form of
// /proc/meminfo ("MemAvailable:   24080028 kB" a line); empty when it holds
// no MemAvailable. A missing SwapFree counts as none.
std::optional<std::size_t> availableInMeminfo(std::string_view meminfo);

// Where the system's figure comes from: an empty result means the system
// tells none. An empty source reads /proc/meminfo.
using MemorySource = std::function<std::optional<std::size_t>()>;

bool memoryAvailable(std::size_t bytes, const MemorySource& system = {});

}  // namespace vorlix
