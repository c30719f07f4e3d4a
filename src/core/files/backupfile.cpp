/*
 * Saves a file's old contents in a backup before the file is overwritten. It goes beside the file
 * when asked and the folder can be synced, else in the temporary folder, and the constructor
 * throws when neither works. The place is held by reference, so it must outlive the Backup.
 * remove() and leftDamaged() act on whichever folder was used, which isBeside() tells from whether
 * the temporary folder was ever opened.
 */
#include "backupfile.h"

#include <errno.h>
#include <fcntl.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include "stagedfile.h"
#include "vorlixerror.h"

namespace vorlix {

namespace {

constexpr qsizetype kNameMax = 255;

QByteArray backupName(const QByteArray& name) {
    // generate() gives 32 bits, so at most 8 hex digits. Padding makes 0x1a2b read "00001a2b", so
    // the suffix is always 23 bytes.
    const QByteArray suffix =
        ".vorlix-backup-" +
        QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
    QByteArray base = name;
    // With a 250-byte name, cut is 255 - 23 = 232. If byte 232 is a UTF-8 continuation byte, cut
    // steps back to the character's lead byte, so the whole character is dropped.
    if (base.size() + suffix.size() > kNameMax) {
        // Never in the middle of a UTF-8 sequence.
        qsizetype cut = kNameMax - suffix.size();
        while (cut > 0 && (uchar(base[cut]) & 0xC0) == 0x80) --cut;
        base.truncate(cut);
    }
    return base + suffix;
}

}  // namespace

Backup::Backup(const FilePlace& place, const QByteArray& old, bool besideFirst) : place_(place) {
    const auto fresh = [&] { return backupName(place.name); };
    int firstError = 0;
    // A folder that cannot be synced could lose the backup's name in a
    // power cut: the temporary folder keeps it surely.
    if (besideFirst && place.dirSyncable) {
        name_ = createPrivate(place, fresh, old);
        if (!name_.isEmpty()) {
            path_ = besidePath(place, name_);
            return;
        }
        // Kept so the error names why the attempt beside the file failed, not the later failure in
        // the temporary folder.
        firstError = errno;
    }
    const QString temp = QDir::tempPath();
    temp_.path = temp;
    temp_.dir.reset(openAt(AT_FDCWD, QFile::encodeName(temp).constData(), O_RDONLY | O_DIRECTORY));
    temp_.dirSyncable = true;
    if (temp_.dir.valid()) {
        name_ = createPrivate(temp_, fresh, old);
        if (!name_.isEmpty()) {
            path_ = QDir(temp).filePath(QFile::decodeName(name_));
            return;
        }
    }
    // Reached here when besideFirst was false or the folder could not be synced. errno then comes
    // from opening the temporary folder or from creating the backup there.
    if (firstError == 0) firstError = errno;
    throw VorlixError(writeFailure(place.path, firstError) +
                      QStringLiteral(". It was left as it was: its old contents could not be "
                                     "saved first, beside it or in \"%1\".")
                          .arg(temp));
}

void Backup::remove() {
    unlinkAt(isBeside() ? place_.dir.get() : temp_.dir.get(), name_.constData());
}

void Backup::leftDamaged(int err) const {
    throw VorlixError(writeFailure(place_.path, err) +
                      QStringLiteral(". The file was left damaged; its old contents were saved "
                                     "as \"%1\".")
                          .arg(path_));
}

}  // namespace vorlix
