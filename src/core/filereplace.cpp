#include "filereplace.h"

#include <QFile>

#include "vorlixerror.h"

#if defined(Q_OS_UNIX)
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileplace.h"
#include "inplacewrite.h"
#include "stagedfile.h"
#else
#include <QSaveFile>
#endif

namespace vorlix {

#if defined(Q_OS_UNIX)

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

#else

namespace {

[[noreturn]] void fail(const char* what, const QString& path, const QString& reason) {
    throw VorlixError(QStringLiteral("%1 \"%2\": %3").arg(QLatin1String(what), path, reason));
}

}  // namespace

void replaceFileContents(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered, so that a full disk fails in write() and not silently in
    // commit(), which could otherwise report success over an empty file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail("Cannot create file", path, file.errorString());
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            fail("Cannot write file", path, reason);
        }
        done += written;
    }
    if (!file.commit()) fail("Cannot write file", path, file.errorString());
}

#endif

}  // namespace vorlix
