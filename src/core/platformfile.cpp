#include "platformfile.h"

#include <QFile>

#if defined(Q_OS_LINUX)
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif

namespace vorlix {

bool renameNoReplace(const QString& from, const QString& to) {
#if defined(Q_OS_LINUX)
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot refuse a replace in the rename itself: a hard
    // link refuses an existing name just as atomically.
    if (::link(src.constData(), dst.constData()) != 0) return false;
    if (::unlink(src.constData()) == 0) return true;
    ::unlink(dst.constData());
    return false;
#else
    // Qt's own rename refuses an existing target; on the other desktops it
    // uses the platform's no-replace rename where there is one.
    return QFile::rename(from, to);
#endif
}

}  // namespace vorlix
