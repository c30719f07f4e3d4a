#include "stagedfile.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <QRandomGenerator>

#include "fileattributes.h"

namespace vorlix {

namespace {

QByteArray temporaryName() {
    return ".vorlix-" + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
}

// A new file in the folder, not yet in the way of anyone: unnamed where the
// file system allows it, so that even a killed process leaves nothing behind.
struct Staged {
    Fd fd;
    QByteArray name;  // empty while unnamed
};

bool stage(const FilePlace& place, Staged& staged) {
#if defined(O_TMPFILE)
    staged.fd.reset(openAt(place.dir.get(), ".", O_WRONLY | O_TMPFILE, 0600));
    if (staged.fd.valid()) return true;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
#endif
    for (;;) {
        staged.name = temporaryName();
        staged.fd.reset(openAt(place.dir.get(), staged.name.constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
        if (staged.fd.valid()) return true;
        if (errno != EEXIST) {
            staged.name.clear();
            return false;
        }
    }
}

// Gives the unnamed file a temporary name, the step before the rename.
bool nameStaged(const FilePlace& place, Staged& staged) {
    if (!staged.name.isEmpty()) return true;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(staged.fd.get());
    for (;;) {
        const QByteArray name = temporaryName();
        if (::linkat(AT_FDCWD, self.constData(), place.dir.get(), name.constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            staged.name = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
}

void discard(const FilePlace& place, Staged& staged) {
    staged.fd.reset();
    if (!staged.name.isEmpty()) ::unlinkat(place.dir.get(), staged.name.constData(), 0);
    staged.name.clear();
}

}  // namespace

void createNew(const FilePlace& place, const QByteArray& bytes) {
    Fd fd(openAt(place.dir.get(), place.name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                 0666));
    if (!fd.valid()) cannotCreate(place.path, errno);
    struct stat made;
    const bool known = ::fstat(fd.get(), &made) == 0;
    const auto undo = [&](int err) {
        // Nothing stood at the name before, so nothing may stand there after
        // a failure; but never remove what someone else put there meanwhile.
        struct stat now;
        fd.reset();
        if (known &&
            ::fstatat(place.dir.get(), place.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_dev == made.st_dev && now.st_ino == made.st_ino)
            ::unlinkat(place.dir.get(), place.name.constData(), 0);
        cannotWrite(place.path, err);
    };
    if (!writeAllAt(fd.get(), bytes.constData(), bytes.size(), 0) || !syncFd(fd.get())) undo(errno);
    if (!fd.close()) undo(errno);
    if (!syncFolder(place)) undo(errno);
}

bool replaceByRename(const FilePlace& place, const struct stat& old, const QByteArray& bytes) {
    Staged staged;
    if (!stage(place, staged)) return false;
    if (!takeOver(place, staged.fd.get(), old)) {
        discard(place, staged);
        return false;
    }
    if (!writeAllAt(staged.fd.get(), bytes.constData(), bytes.size(), 0) ||
        !syncFd(staged.fd.get())) {
        const int err = errno;
        discard(place, staged);
        cannotWrite(place.path, err);
    }
    if (!nameStaged(place, staged)) {
        discard(place, staged);
        return false;
    }
    if (!staged.fd.close()) {
        const int err = errno;
        discard(place, staged);
        cannotWrite(place.path, err);
    }
    if (::renameat(place.dir.get(), staged.name.constData(), place.dir.get(),
                   place.name.constData()) != 0) {
        const int err = errno;
        discard(place, staged);
        // A name that cannot be replaced (a mount point, a file that is
        // immutable or append-only) may still be written in place, or
        // refused there with the reason that applies to the file itself.
        if (err == EBUSY || err == EPERM || err == EACCES) return false;
        cannotWrite(place.path, err);
    }
    if (!syncFolder(place)) cannotWrite(place.path, errno);
    return true;
}

}  // namespace vorlix
