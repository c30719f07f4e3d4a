#include "overwriteroom.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>

#include <algorithm>
#include <vector>

#include "filedescriptor.h"

namespace vorlix {

namespace {

// File systems that write over a file's blocks where they lie, by the type
// statfs reports; mayShare where a reflinked copy can share them.
struct InPlace {
    unsigned long type;
    bool mayShare;
};
constexpr InPlace kInPlace[] = {
    {0xEF53, false},      // ext2, ext3, ext4
    {0x58465342, true},   // XFS
    {0x01021994, false},  // tmpfs
    {0x4d44, false},      // FAT
    {0x2011BAB0, false},  // exFAT
};

enum class BlockMap { Unshared, Shared, Unknown };

// Walks the file's extents in batches until the last one.
BlockMap blockMapOf(int fd) {
    constexpr __u32 kBatch = 64;
    // Holds a struct fiemap with kBatch extents after it, suitably aligned.
    std::vector<__u64> buffer(
        (sizeof(struct fiemap) + kBatch * sizeof(struct fiemap_extent)) / sizeof(__u64) + 1);
    auto* map = reinterpret_cast<struct fiemap*>(buffer.data());
    __u64 start = 0;
    for (;;) {
        std::fill(buffer.begin(), buffer.end(), 0);
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        map->fm_extent_count = kBatch;
        int rc;
        do rc = ::ioctl(fd, FS_IOC_FIEMAP, map);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) return BlockMap::Unknown;
        if (map->fm_mapped_extents == 0) return BlockMap::Unshared;
        for (__u32 i = 0; i < map->fm_mapped_extents; ++i)
            if (map->fm_extents[i].fe_flags & (FIEMAP_EXTENT_SHARED | FIEMAP_EXTENT_ENCODED))
                return BlockMap::Shared;
        const struct fiemap_extent& last = map->fm_extents[map->fm_mapped_extents - 1];
        if (last.fe_flags & FIEMAP_EXTENT_LAST) return BlockMap::Unshared;
        const __u64 next = last.fe_logical + last.fe_length;
        if (next <= start) return BlockMap::Unknown;
        start = next;
    }
}

}  // namespace

bool overwritesInPlace(int fd) {
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0) return false;
    for (const InPlace& known : kInPlace) {
        if ((unsigned long)fs.f_type != known.type) continue;
        // Asked even where blocks are never shared: an encoded extent is
        // rewritten elsewhere too. A file system that cannot say (tmpfs)
        // is trusted by its type, unless it is one that shares blocks.
        switch (blockMapOf(fd)) {
            case BlockMap::Unshared:
                return true;
            case BlockMap::Shared:
                return false;
            case BlockMap::Unknown:
                return !known.mayShare;
        }
    }
    return false;
}

namespace {

// 0 when bytes could be claimed in the folder open at dir, or the claim could
// not be made at all; else ENOSPC or EDQUOT.
int claimFails(int fd, int dir, unsigned long long bytes) {
    Fd claim(openAt(dir, ".", O_WRONLY | O_TMPFILE, 0600));
    if (!claim.valid()) return 0;
    int rc;
    do rc = ::fallocate(claim.get(), 0, 0, off_t(bytes));
    while (rc != 0 && errno == EINTR);
    const int err = rc == 0 ? 0 : errno;
    claim.reset();
    // What was claimed comes free once the file system commits.
    if (rc == 0) syncFileSystem(fd);
    return err == ENOSPC || err == EDQUOT ? err : 0;
}

}  // namespace

int roomToOverwrite(int fd, int dir, const struct stat& st, qint64 size, qint64 alsoMade) {
    struct statvfs fs;
    const bool figures = statVfsFd(fd, fs) && fs.f_blocks != 0;
    const unsigned long long unit = figures ? (fs.f_frsize ? fs.f_frsize : fs.f_bsize) : 4096ULL;
    const auto blocks = [&](qint64 bytes) {
        return ((unsigned long long)bytes + unit - 1) / unit * unit;
    };
    const unsigned long long free = figures ? (unsigned long long)fs.f_bavail * unit : 0;
    const unsigned long long made = blocks(alsoMade);
    if (overwritesInPlace(fd)) {
        if (!figures) return 0;
        return blocks(size) + made <= free + (unsigned long long)st.st_blocks * 512 ? 0 : ENOSPC;
    }
    unsigned long long wanted = blocks(size) + made;
    wanted += wanted / 64 + (1ULL << 20);
    if (figures && wanted > free) return ENOSPC;
    return claimFails(fd, dir, wanted);
}

}  // namespace vorlix
