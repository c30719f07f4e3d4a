// The room check holds a request against the memory the system has
// available (MemAvailable plus SwapFree), besides the address space: under
// the kernel's default overcommit the address space alone is granted far
// beyond what can be backed, and the process is then killed, not refused.

#include "memoryroom.h"

#include <gtest/gtest.h>

#include <QFile>
#include <optional>
#include <string_view>

namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;

TEST(MemoryRoomTest, TakesMemAvailablePlusSwapFreeFromMeminfo) {
    struct Row {
        const char* what;
        std::string_view meminfo;
        std::optional<std::size_t> bytes;
    };
    const Row rows[] = {
        {"both, among the other fields",
         "MemTotal:       24682152 kB\nMemFree:        22000000 kB\n"
         "MemAvailable:   24080028 kB\nBuffers:          100 kB\nSwapTotal:  2097148 kB\n"
         "SwapFree:        1000000 kB\n",
         (24080028 + std::size_t(1000000)) * kKiB},
        {"no swap", "MemAvailable:   2048 kB\nSwapFree:              0 kB\n", 2 * kMiB},
        {"no SwapFree line", "MemAvailable: 4 kB\n", 4 * kKiB},
        {"no line end after the last field", "SwapFree: 1 kB\nMemAvailable: 3 kB", 4 * kKiB},
        {"no MemAvailable (an old kernel)", "MemTotal: 100 kB\nMemFree: 50 kB\nSwapFree: 9 kB\n",
         std::nullopt},
        {"a field whose name only begins the same", "MemAvailableX: 5 kB\n", std::nullopt},
        {"a value that is no number", "MemAvailable: kB\n", std::nullopt},
        {"nothing", "", std::nullopt},
        {"a value too large to count in bytes",
         "MemAvailable: 18446744073709551615 kB\nSwapFree: 1 kB\n", SIZE_MAX},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(vorlix::availableInMeminfo(row.meminfo), row.bytes);
    }
}

// This kernel's own file is in the form read.
TEST(MemoryRoomTest, ThisSystemsMeminfoGivesAFigure) {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    const QByteArray text = meminfo.readAll();
    const auto bytes = vorlix::availableInMeminfo(std::string_view(text.data(), text.size()));
    ASSERT_TRUE(bytes.has_value()) << text.toStdString();
    EXPECT_GT(*bytes, 0u);
}

// The figure comes from the source given, so no test needs gigabytes: a request
// above it is refused, though the address space would be granted.
TEST(MemoryRoomTest, RefusesMoreThanTheSystemHasAvailable) {
    struct Row {
        const char* what;
        std::optional<std::size_t> system;
        std::size_t request;
        bool granted;
    };
    const Row rows[] = {
        {"less than available", 64 * kMiB, 32 * kMiB, true},
        {"just what is available", 64 * kMiB, 64 * kMiB, true},
        {"one byte more than available", 64 * kMiB, 64 * kMiB + 1, false},
        {"far more than available", 64 * kMiB, 1024 * kMiB, false},
        {"nothing available", 0, 1, false},
        {"the system tells nothing: the address space alone counts", std::nullopt, 64 * kMiB, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(vorlix::memoryAvailable(row.request, [&row] { return row.system; }), row.granted);
    }
}

}  // namespace
