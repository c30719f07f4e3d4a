#include "platformfile.h"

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

bool renameNoReplace(const QString& from, const QString& to) {
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (renameAtNoReplace(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData())) return true;
    if (!noReplaceRenameUnsupported(errno)) return false;
    // The file system cannot refuse a replace in the rename itself: a hard
    // link refuses an existing name just as atomically.
    if (linkAt(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), 0)) {
        if (unlinkAt(AT_FDCWD, src.constData())) return true;
        unlinkAt(AT_FDCWD, dst.constData());
        return false;
    }
    if (!hardLinkUnsupported(errno)) return false;
    // Neither: the best left is to look first. lstat, so that a dangling
    // link at the new name counts as taken too.
    struct stat st {};
    if (statAt(AT_FDCWD, dst.constData(), st, AT_SYMLINK_NOFOLLOW) || errno != ENOENT) return false;
    return renameAt(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData());
}

}  // namespace vorlix
