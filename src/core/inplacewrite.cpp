#include "inplacewrite.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "overwriteroom.h"

namespace vorlix {

namespace {

// Writes the first `head` bytes over the start of the file, cuts it off after
// all of them and syncs.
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
    if (::fstat(fd.get(), &st) != 0) cannotCreate(place.path, errno);
    if (!S_ISREG(st.st_mode)) notAFile(place.path, st);

    QByteArray old;
    if (!readToEnd(fd.get(), st.st_size, old)) cannotWrite(place.path, errno);
    if (!roomToOverwrite(fd.get(), st, bytes.size())) cannotWrite(place.path, ENOSPC);
    // Puts back the first `touched` old bytes and the old length.
    const auto restore = [&](int err, qsizetype touched) {
        putContents(fd.get(), old, touched);
        cannotWrite(place.path, err);
    };
    // What goes beyond the old end is written and synced first: should the
    // device fail on the blocks it has to find for it, the old bytes are
    // still untouched and cutting the file back is all it takes. Only then
    // are the old blocks written over.
    if (bytes.size() > old.size() && (!writeAllAt(fd.get(), bytes.constData() + old.size(),
                                                  bytes.size() - old.size(), off_t(old.size())) ||
                                      !syncFd(fd.get())))
        restore(errno, 0);
    if (!putContents(fd.get(), bytes, std::min(bytes.size(), old.size())))
        restore(errno, old.size());
    if (!fd.close()) cannotWrite(place.path, errno);
}

}  // namespace vorlix
