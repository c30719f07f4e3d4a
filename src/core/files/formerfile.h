#pragma once
// The transcript that Open renamed away: the folder and the name it stood
// at, and who could use it there. Save makes a new file at that name when
// it writes the cleaned text where the transcript stood; that file must be
// no easier to read than the transcript was. POSIX only.

#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <optional>

#include "fileplace.h"

namespace vorlix {

struct FormerFile {
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    QByteArray name;  // in the file system's encoding
    // Its permission bits; 0600 when they could not be read, so that what
    // cannot be told is kept private.
    mode_t mode = 0600;
    std::optional<gid_t> group;  // nullopt: unknown
    // Its access ACL (the system.posix_acl_access attribute); nullopt when
    // it has none.
    std::optional<QByteArray> acl;
    bool aclKnown = false;
};

// What chosen, the path the user opened, was before it was renamed to
// renamed. Raises nothing: what cannot be read is taken as private.
FormerFile formerFileOf(const QString& chosen, const QString& renamed);

// Whether place, where a new file is about to be made, is where former stood.
bool standsWhere(const FormerFile& former, const FilePlace& place);

// Gives the new file open at fd, which the user owns and which was made
// with no rights for anyone else, former's permission bits, group and ACL.
// What cannot be given is left out so that the file grants less, never
// more: without its group or its ACL, the file's group bits stay empty.
void giveAccessOf(const FormerFile& former, int fd);

}  // namespace vorlix
