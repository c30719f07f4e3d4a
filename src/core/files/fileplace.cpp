#include "fileplace.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>

#include <QFile>

#include "vorlixerror.h"

namespace vorlix {

namespace {

QString systemReason(int err) {
    return QString::fromLocal8Bit(::strerror(err));
}

}  // namespace

QString writeFailure(const QString& path, int err) {
    return QStringLiteral("Cannot write file \"%1\": %2").arg(path, systemReason(err));
}

void cannotCreate(const QString& path, int err) {
    failOnFile(QStringLiteral("Cannot create file"), path, systemReason(err));
}

void cannotWrite(const QString& path, int err) {
    throw VorlixError(writeFailure(path, err));
}

void notAFile(const QString& path, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) cannotCreate(path, EISDIR);
    failOnFile(QStringLiteral("Cannot create file"), path, QStringLiteral("not a regular file"));
}

void openPlace(FilePlace& place, const QString& path) {
    place.path = path;
    place.encoded = QFile::encodeName(path);
    QByteArray folder;
    splitPath(place.encoded, folder, place.name);
    if (place.name.isEmpty() || place.name == "." || place.name == "..") {
        // A path that ends in a slash, "." or "..": it names a folder, or
        // nothing that a file could be made at.
        struct stat st;
        if (!statAt(AT_FDCWD, place.encoded.constData(), st, 0)) cannotCreate(path, errno);
        cannotCreate(path, S_ISDIR(st.st_mode) ? EISDIR : ENOTDIR);
    }
    place.dir.reset(openAt(AT_FDCWD, folder.constData(), O_RDONLY | O_DIRECTORY));
    place.dirSyncable = place.dir.valid();
    // A folder that may be searched but not read still takes files; it just
    // cannot be synced.
    if (!place.dir.valid() && errno == EACCES)
        place.dir.reset(openAt(AT_FDCWD, folder.constData(), O_PATH | O_DIRECTORY));
    if (!place.dir.valid()) cannotCreate(path, errno);
}

void splitPath(const QByteArray& path, QByteArray& folder, QByteArray& name) {
    const qsizetype slash = path.lastIndexOf('/');
    folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    name = slash < 0 ? path : path.mid(slash + 1);
}

QString besidePath(const FilePlace& place, const QByteArray& name) {
    return QFile::decodeName(place.encoded.left(place.encoded.size() - place.name.size()) + name);
}

bool syncFolder(const FilePlace& place) {
    // Some file systems cannot sync a folder at all (EINVAL): that is no failure.
    if (!place.dirSyncable) return true;
    return syncFd(place.dir.get()) || errno == EINVAL;
}

}  // namespace vorlix
