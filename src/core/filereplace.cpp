#include "filereplace.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "fileplace.h"
#include "inplacewrite.h"
#include "stagedfile.h"
#include "vorlixerror.h"

namespace vorlix {

void replaceFileContents(const QString& path, const QByteArray& bytes) {
    FilePlace place;
    openPlace(place, path);
    struct stat st;
    if (!statAt(place.dir.get(), place.name.constData(), st, AT_SYMLINK_NOFOLLOW)) {
        if (errno != ENOENT) cannotCreate(path, errno);
        createNew(place, bytes);
        return;
    }
    if (S_ISLNK(st.st_mode)) {
        // Look at what the link leads to without opening it: opening a
        // device or a FIFO can already do something.
        struct stat to;
        if (!statAt(place.dir.get(), place.name.constData(), to, 0)) cannotCreate(path, errno);
        if (!S_ISREG(to.st_mode)) notAFile(path, to);
        writeInPlace(place, bytes);
        return;
    }
    if (!S_ISREG(st.st_mode)) notAFile(path, st);
    if (st.st_nlink == 1 && st.st_uid == ::geteuid() && replaceByRename(place, st, bytes)) return;
    writeInPlace(place, bytes);
}

}  // namespace vorlix
