#include "rescuefile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include "vorlixerror.h"

namespace vorlix {

namespace {

constexpr qsizetype kNameMax = 255;

QByteArray rescueName(const QByteArray& name) {
    const QByteArray suffix =
        ".vorlix-rescue-" +
        QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
    QByteArray base = name;
    if (base.size() + suffix.size() > kNameMax) {
        // Never in the middle of a UTF-8 sequence.
        qsizetype cut = kNameMax - suffix.size();
        while (cut > 0 && (uchar(base[cut]) & 0xC0) == 0x80) --cut;
        base.truncate(cut);
    }
    return base + suffix;
}

// Writes old to a new file in the folder open at dir; its name, or the empty
// text when it could not be written whole and synced (nothing is left then).
QByteArray writeRescue(int dir, bool syncable, const QByteArray& name, const QByteArray& old) {
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray rescue = rescueName(name);
        Fd fd(openAt(dir, rescue.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
        if (!fd.valid()) {
            if (errno == EEXIST) continue;
            return QByteArray();
        }
        if (writeAllAt(fd.get(), old.constData(), old.size(), 0) && syncFd(fd.get())) {
            // Synced: an error from close no longer says anything about the
            // bytes, and a folder that cannot be synced still shows the name.
            fd.reset();
            if (syncable) syncFd(dir);
            return rescue;
        }
        fd.reset();
        unlinkAt(dir, rescue.constData());
        return QByteArray();
    }
    return QByteArray();
}

bool sameFolder(int a, int b) {
    struct stat sa, sb;
    return statFd(a, sa) && statFd(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

void leftDamaged(const FilePlace& place, int err, const QByteArray& old) {
    const QString start =
        writeFailure(place.path, err) + QStringLiteral(". The file was left damaged");
    const auto saved = [&](const QString& rescue) {
        throw VorlixError(start +
                          QStringLiteral("; its old contents were saved as \"%1\".").arg(rescue));
    };

    if (const QByteArray name = writeRescue(place.dir.get(), place.dirSyncable, place.name, old);
        !name.isEmpty())
        saved(
            QFile::decodeName(place.encoded.left(place.encoded.size() - place.name.size()) + name));

    const QString temp = QDir::tempPath();
    Fd tempDir(openAt(AT_FDCWD, QFile::encodeName(temp).constData(), O_RDONLY | O_DIRECTORY));
    if (tempDir.valid() && !sameFolder(tempDir.get(), place.dir.get())) {
        if (const QByteArray name = writeRescue(tempDir.get(), true, place.name, old);
            !name.isEmpty())
            saved(QDir(temp).filePath(QFile::decodeName(name)));
    }
    throw VorlixError(
        start +
        QStringLiteral(
            ", and its old contents are lost: no copy could be saved beside it or in \"%1\".")
            .arg(temp));
}

}  // namespace vorlix
