#include "formerfile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/xattr.h>

#include <QFile>

#include "fileattributes.h"

namespace vorlix {

namespace {

constexpr char kAccessAcl[] = "system.posix_acl_access";

}  // namespace

FormerFile formerFileOf(const QString& chosen, const QString& renamed) {
    FormerFile former;
    QByteArray folder;
    splitPath(QFile::encodeName(chosen), folder, former.name);
    struct stat st;
    if (statAt(AT_FDCWD, folder.constData(), st, 0)) {
        former.folderDevice = st.st_dev;
        former.folderInode = st.st_ino;
    }
    const QByteArray was = QFile::encodeName(renamed);
    if (!statAt(AT_FDCWD, was.constData(), st, 0)) return former;
    former.mode = st.st_mode & 0777;
    former.group = st.st_gid;
    former.acl = attributeAt(was, kAccessAcl);
    former.aclKnown = former.acl || errno == ENODATA || errno == ENOTSUP;
    return former;
}

bool standsWhere(const FormerFile& former, const FilePlace& place) {
    struct stat st;
    return place.name == former.name && statFd(place.dir.get(), st) &&
           st.st_dev == former.folderDevice && st.st_ino == former.folderInode;
}

void giveAccessOf(const FormerFile& former, int fd) {
    struct stat st;
    if (!statFd(fd, st)) return;
    mode_t mode = former.mode;
    bool groupGiven =
        former.group && (st.st_gid == *former.group || changeGroup(fd, *former.group));
    // The file may have an ACL from the folder's default: it goes when the
    // transcript had none, so that nobody the folder names gets in.
    bool aclGiven = former.aclKnown;
    if (aclGiven && former.acl)
        aclGiven =
            setAttribute(fd, kAccessAcl, former.acl->constData(), size_t(former.acl->size()));
    else if (aclGiven)
        aclGiven = removeAttribute(fd, kAccessAcl) || errno == ENODATA || errno == ENOTSUP;
    // The group bits are the group's rights, or with an ACL the most that a
    // named user or group may get: without either of them as it was, they
    // could let in people the transcript did not.
    if (!groupGiven || !aclGiven) mode &= ~mode_t(S_IRWXG);
    changeMode(fd, mode);
}

}  // namespace vorlix
