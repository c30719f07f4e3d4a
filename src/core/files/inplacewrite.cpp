#include "inplacewrite.h"

// The order of the steps, each chosen so that a failure costs the least:
//  1. The old bytes are read into memory, and the write goes ahead only when
//     the file system has the room it needs (overwriteroom.h).
//  2. The old bytes are kept in a backup file (backupfile.h), synced,
//     before a byte of the file is written over: from then on a kill or a
//     power cut at any moment leaves the old text whole, in the file or in
//     the backup. Where it went to the temporary folder, the room is asked
//     again once it is made.
//  3. What goes beyond the old end is written and synced first: should the
//     device fail on the fresh blocks it takes, the old bytes are still
//     untouched and cutting the file back is all it takes.
//  4. The new bytes go over the old ones, the rest is cut off, the file is
//     synced. Then a duplicate of its descriptor is closed: a file system
//     that reports a failed write only when a descriptor is closed (a FUSE
//     file system may write out then, and may take fsync for nothing) says
//     so while the old bytes can still be put back. Local file systems do
//     nothing on close. After that, the bytes are where the file system
//     keeps them, and the backup goes; the last close can no longer lose
//     them: its result (EINTR, EIO) is no failure of the save. On Linux the
//     descriptor is released whatever close returns.
//  5. On a failure the old bytes that were written over, and the old length,
//     are put back and synced, and the backup goes. Where blocks are copied
//     on write, that needs fresh blocks as well, and those the failed write
//     freed come free only once the file system commits: so it syncs the
//     file system and tries once more. When that fails too, the error says
//     the file was left damaged and names the backup.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "backupfile.h"
#include "overwriteroom.h"

namespace vorlix {

namespace {

// Writes the first `head` bytes over the start of the file, makes it as long
// as all of them and syncs.
bool putContents(int fd, const QByteArray& bytes, qsizetype head) {
    return writeAllAt(fd, bytes.constData(), head, 0) && cutAt(fd, bytes.size()) && syncFd(fd);
}

}  // namespace

void writeInPlace(const FilePlace& place, const QByteArray& bytes) {
    // O_NONBLOCK: should the name have become a FIFO since it was looked at,
    // the open must not wait for a reader; fstat then refuses it.
    Fd fd(openAt(place.dir.get(), place.name.constData(), O_RDWR | O_NONBLOCK));
    if (!fd.valid()) cannotCreate(place.path, errno);
    struct stat st;
    if (!statFd(fd.get(), st)) cannotCreate(place.path, errno);
    if (!S_ISREG(st.st_mode)) notAFile(place.path, st);

    QByteArray old;
    if (!readToEnd(fd.get(), st.st_size, old)) cannotWrite(place.path, errno);
    // The backup goes beside the file only where the file system holds both
    // it and what the overwrite needs; else to the temporary folder, which is
    // on another file system as a rule. There the room is asked again once
    // it is made: should it share the file system, or the quota, after all,
    // it is counted then.
    const int dir = place.dir.get();
    const bool roomBeside = roomToOverwrite(fd.get(), dir, st, bytes.size(), old.size()) == 0;
    if (!roomBeside) {
        if (const int err = roomToOverwrite(fd.get(), dir, st, bytes.size()))
            cannotWrite(place.path, err);
    }
    Backup backup(place, old, roomBeside);
    if (!backup.isBeside()) {
        if (const int err = roomToOverwrite(fd.get(), dir, st, bytes.size())) {
            backup.remove();
            cannotWrite(place.path, err);
        }
    }

    // Puts back the first `changed` old bytes and the old length.
    const auto putBack = [&](int err, qsizetype changed) {
        if (!putContents(fd.get(), old, changed)) {
            syncFileSystem(fd.get());
            if (!putContents(fd.get(), old, changed)) backup.leftDamaged(err);
        }
        backup.remove();
        cannotWrite(place.path, err);
    };
    if (bytes.size() > old.size() && (!writeAllAt(fd.get(), bytes.constData() + old.size(),
                                                  bytes.size() - old.size(), off_t(old.size())) ||
                                      !syncFd(fd.get())))
        putBack(errno, 0);
    qsizetype done = 0;
    if (!writeAllAt(fd.get(), bytes.constData(), std::min(bytes.size(), old.size()), 0, &done))
        putBack(errno, done);
    // Cutting may have dropped the old tail already: all of it goes back.
    if (!cutAt(fd.get(), bytes.size()) || !syncFd(fd.get()) || !flushSynced(fd.get()))
        putBack(errno, old.size());
    backup.remove();
    fd.reset();
}

}  // namespace vorlix
