#pragma once
// The free space that writing over a file needs before a byte of it may be
// written, and whether the file system can give it.
//
// Where the file system writes new bytes over the blocks a file holds
// (ext2/3/4, XFS, tmpfs, FAT, exFAT) and the file shares none of them with
// another file, only what the new bytes take beyond those blocks must be
// free. Everywhere else each block written needs a fresh one, and the old
// ones come free only once the file system commits: on btrfs, bcachefs, ZFS,
// NILFS and F2FS, for a file whose blocks a reflinked copy or a snapshot
// shares, and on any file system not known to write in place (network and
// FUSE file systems among them). There the whole new size must be free, and
// a margin of 1 MiB and 1/64 of the size on top: btrfs's free figure is an
// estimate that leaves out the metadata the new extents and their checksums
// take, and a write that runs out of room half-way is what the check is for.

#include <sys/stat.h>

#include <QtGlobal>

namespace vorlix {

// Whether writing over the file open at fd reuses the blocks it holds: its
// file system is one that writes in place, and the file's block map
// (FIEMAP) shows no extent that is shared or stored encoded (compressed).
// False when unsure: on a file system that may share blocks, a block map
// that cannot be read is a doubt.
bool overwritesInPlace(int fd);

// Whether size bytes may be written over the file open at fd, whose status
// is st, in the folder open at dir: 0 when they may, else the error to refuse
// with. The free space an unprivileged user may take must cover what the
// write needs, as above, and a new file of alsoMade bytes on top (a backup
// about to be made beside it); else ENOSPC. Where each block written needs a
// fresh one, that much is then also claimed for a moment, by a file without
// a name in dir that is given the room and let go again (and the file system
// synced, so that the room comes free at once): free space figures do not
// show a quota such as a btrfs qgroup limit, or what btrfs keeps for its
// metadata, and the claim does. Its ENOSPC or EDQUOT is the answer then.
// The figures count as room when the file system gives none (fstatvfs
// fails, or it reports a size of 0, as a FUSE file system without the call
// does), and the claim when it cannot be made at all (no unnamed files, no
// fallocate, a folder that takes no file): there is nothing to check
// against.
int roomToOverwrite(int fd, int dir, const struct stat& st, qint64 size, qint64 alsoMade = 0);

}  // namespace vorlix
