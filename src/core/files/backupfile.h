#pragma once
// The old contents of a file about to be written in place, kept in a file of
// their own from before the first byte is written over until the new bytes
// are stored: whatever stops the write (a failure, a kill, a power cut), the
// old text is whole in the file or in its backup. POSIX only.
//
// The backup is made beside the file, in the folder of the name it is saved
// under, when that folder takes a new file and can be synced and the caller
// finds room for it there; otherwise in the user's temporary folder (TMPDIR,
// else /tmp). It is named
// `<name>.vorlix-backup-<8 hex digits>`, the name cut short at a character's
// start where the whole would be too long. It is private to the user
// (permission bits 0600), since the old text may be private and the backup
// belongs to whoever runs the program, not to the owner of the file; it is
// made as stagedfile.h's createPrivate makes a file: exclusively, never
// through a link, under its name only once it is whole and synced, and its
// folder synced after.

#include <QByteArray>
#include <QString>

#include "fileplace.h"

namespace vorlix {

class Backup {
public:
    // Keeps old, the contents of the file at place. Raises VorlixError when
    // no backup can be made, before anything was written to the file:
    //     Cannot write file "<path>": <reason>. It was left as it was: its
    //     old contents could not be saved first, beside it or in
    //     "<temporary folder>".
    // The reason is the system's own text for the first failure. besideFirst
    // false goes straight to the temporary folder.
    Backup(const FilePlace& place, const QByteArray& old, bool besideFirst);
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    // Whether it was made beside the file, not in the temporary folder.
    bool isBeside() const { return !temp_.dir.valid(); }

    // Removes the backup once the file holds its new bytes, or its old ones
    // again. A backup that cannot be removed stays, holding the old text.
    void remove();

    // Raises the error of a write that failed with err and left the file
    // damaged, naming the backup:
    //     Cannot write file "<path>": <reason>. The file was left damaged;
    //     its old contents were saved as "<backup path>".
    [[noreturn]] void leftDamaged(int err) const;

private:
    const FilePlace& place_;
    FilePlace temp_;  // the temporary folder, where the backup went there
    QString path_;
    QByteArray name_;
};

}  // namespace vorlix
