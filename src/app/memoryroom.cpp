#include "memoryroom.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <limits>

namespace vorlix {

namespace {

// The value in kB of a field of /proc/meminfo, or empty.
std::optional<std::size_t> fieldKiB(std::string_view meminfo, std::string_view name) {
    for (std::size_t at = 0; at < meminfo.size();) {
        std::size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos) end = meminfo.size();
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(name) || line.size() == name.size() || line[name.size()] != ':')
            continue;
        line.remove_prefix(name.size() + 1);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        std::size_t kib = 0;
        const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), kib);
        if (error != std::errc() || rest == line.data()) return std::nullopt;
        return kib;
    }
    return std::nullopt;
}

// /proc/meminfo read whole into a buffer on the stack: no allocation, where
// memory may be what is short. It is some 1.5 KB.
std::optional<std::size_t> fromProcMeminfo() {
    char buffer[16384];
    const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::size_t size = 0;
    while (size < sizeof buffer) {
        const ssize_t n = ::read(fd, buffer + size, sizeof buffer - size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        size += std::size_t(n);
    }
    ::close(fd);
    return availableInMeminfo(std::string_view(buffer, size));
}

}  // namespace

std::optional<std::size_t> availableInMeminfo(std::string_view meminfo) {
    const auto available = fieldKiB(meminfo, "MemAvailable");
    if (!available) return std::nullopt;
    constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max() / 1024;
    const std::size_t swap = fieldKiB(meminfo, "SwapFree").value_or(0);
    if (*available > kMost || swap > kMost - *available)
        return std::numeric_limits<std::size_t>::max();
    return (*available + swap) * 1024;
}

bool memoryAvailable(std::size_t bytes, const MemorySource& system) {
    const std::optional<std::size_t> available = system ? system() : fromProcMeminfo();
    if (available && bytes > *available) return false;
    // A mapping of its own, not malloc: the compiler may drop a malloc whose
    // memory is never used, and the sanitizers' allocators abort on a large
    // request instead of failing it.
    void* room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) return false;
    munmap(room, bytes);
    return true;
}

}  // namespace vorlix
