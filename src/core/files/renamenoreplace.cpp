#include "renamenoreplace.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "filedescriptor.h"

namespace vorlix {

namespace {

// The errors by which a file system says it lacks the call altogether, as
// opposed to refusing this rename. EINVAL is how the kernel answers a rename
// flag the file system does not know; EPERM is how it answers a hard link on
// one without them.
bool noReplaceRenameUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}
bool hardLinkUnsupported(int error) {
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

}  // namespace

bool renameAtKeepingTarget(int fromDir, const char* from, int toDir, const char* to) {
    if (renameAtNoReplace(fromDir, from, toDir, to)) return true;
    if (!noReplaceRenameUnsupported(errno)) return false;
    // The file system cannot refuse a replace in the rename itself: a hard
    // link refuses an existing name just as atomically.
    if (linkAt(fromDir, from, toDir, to, 0)) {
        if (unlinkAt(fromDir, from)) return true;
        const int err = errno;
        unlinkAt(toDir, to);
        errno = err;
        return false;
    }
    if (!hardLinkUnsupported(errno)) return false;
    // Neither: the best left is to look first. lstat, so that a dangling
    // link at the new name counts as taken too.
    struct stat st {};
    if (statAt(toDir, to, st, AT_SYMLINK_NOFOLLOW)) {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && renameAt(fromDir, from, toDir, to);
}

bool renameNoReplace(const QString& from, const QString& to) {
    return renameAtKeepingTarget(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                                 QFile::encodeName(to).constData());
}

}  // namespace vorlix
