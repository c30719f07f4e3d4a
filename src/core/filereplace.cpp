#include "filereplace.h"

#include <QFile>

#include "vorlixerror.h"

#if defined(Q_OS_UNIX)
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <algorithm>
#include <map>
#include <optional>
#if defined(Q_OS_LINUX)
#include <sys/xattr.h>
#endif

#include "filedescriptor.h"
#else
#include <QSaveFile>
#endif

namespace vorlix {

namespace {

[[noreturn]] void fail(const char* what, const QString& path, const QString& reason) {
    throw VorlixError(QStringLiteral("%1 \"%2\": %3").arg(QLatin1String(what), path, reason));
}

}  // namespace

#if defined(Q_OS_UNIX)

namespace {

QString systemReason(int err) {
    return QString::fromLocal8Bit(::strerror(err));
}

[[noreturn]] void cannotCreate(const QString& path, int err) {
    fail("Cannot create file", path, systemReason(err));
}

[[noreturn]] void cannotWrite(const QString& path, int err) {
    fail("Cannot write file", path, systemReason(err));
}

[[noreturn]] void notAFile(const QString& path, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) cannotCreate(path, EISDIR);
    fail("Cannot create file", path, QStringLiteral("not a regular file"));
}

int openAt(int dir, const char* name, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::openat(dir, name, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool syncFd(int fd) {
    int rc;
    do rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// Writes all of data at offset. A full disk first takes part of the data
// without an error; only the next write fails and says why, so go on writing
// until all is taken or a write fails.
bool writeAllAt(int fd, const char* data, qsizetype size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool cutAt(int fd, qsizetype size) {
    int rc;
    do rc = ::ftruncate(fd, off_t(size));
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// Writes the first `head` bytes over the start of the file, cuts it off after
// all of them and syncs.
bool putContents(int fd, const QByteArray& bytes, qsizetype head) {
    return writeAllAt(fd, bytes.constData(), head, 0) && cutAt(fd, bytes.size()) && syncFd(fd);
}

// The folder and the name of one path, and the folder opened for the *at()
// calls, so that every step works in the same folder.
struct Place {
    QString path;
    QByteArray encoded;
    QByteArray name;
    Fd dir;
    bool dirSyncable = false;
};

void openPlace(Place& place, const QString& path) {
    place.path = path;
    place.encoded = QFile::encodeName(path);
    const qsizetype slash = place.encoded.lastIndexOf('/');
    QByteArray folder;
    if (slash < 0) {
        folder = ".";
        place.name = place.encoded;
    } else {
        folder = slash == 0 ? QByteArray("/") : place.encoded.left(slash);
        place.name = place.encoded.mid(slash + 1);
    }
    if (place.name.isEmpty() || place.name == "." || place.name == "..") {
        // A path that ends in a slash, "." or "..": it names a folder, or
        // nothing that a file could be made at.
        struct stat st;
        if (::stat(place.encoded.constData(), &st) != 0) cannotCreate(path, errno);
        cannotCreate(path, S_ISDIR(st.st_mode) ? EISDIR : ENOTDIR);
    }
    place.dir.reset(openAt(AT_FDCWD, folder.constData(), O_RDONLY | O_DIRECTORY));
    place.dirSyncable = place.dir.valid();
    // A folder that may be searched but not read still takes files; it just
    // cannot be synced.
#if defined(O_PATH)
    if (!place.dir.valid() && errno == EACCES)
        place.dir.reset(openAt(AT_FDCWD, folder.constData(), O_PATH | O_DIRECTORY));
#endif
    if (!place.dir.valid()) cannotCreate(path, errno);
}

// Syncs the folder, so that a new or changed name survives a power cut.
// Some file systems cannot sync a folder at all (EINVAL): that is no failure.
bool syncFolder(const Place& place) {
    if (!place.dirSyncable) return true;
    return syncFd(place.dir.get()) || errno == EINVAL;
}

void createNew(const Place& place, const QByteArray& bytes) {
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

// The extended attributes of a file, name to value; nullopt when they cannot
// all be read. A file system without them gives an empty set.
using Attributes = std::map<QByteArray, QByteArray>;

#if defined(Q_OS_LINUX)
template <typename List, typename Get>
std::optional<Attributes> readAttributes(List list, Get get) {
    QByteArray names;
    for (;;) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP) return Attributes();
            return std::nullopt;
        }
        names.resize(size);
        const ssize_t got = list(names.data(), size_t(size));
        if (got >= 0) {
            names.resize(got);
            break;
        }
        if (errno != ERANGE) return std::nullopt;  // ERANGE: one was added meanwhile
    }
    Attributes out;
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty()) continue;
        QByteArray value;
        for (;;) {
            const ssize_t size = get(name.constData(), nullptr, 0);
            if (size < 0) return std::nullopt;
            value.resize(size);
            const ssize_t got = get(name.constData(), value.data(), size_t(size));
            if (got >= 0) {
                value.resize(got);
                break;
            }
            if (errno != ERANGE) return std::nullopt;
        }
        out.emplace(name, value);
    }
    return out;
}

// Gives the new file exactly the old file's extended attributes: ACLs, user
// attributes, security labels. False when one of them cannot be set or an
// attribute that the folder gave the new file cannot be removed.
bool copyAttributes(const Place& place, int to) {
    const auto from = readAttributes(
        [&](char* buf, size_t size) { return ::llistxattr(place.encoded.constData(), buf, size); },
        [&](const char* name, void* buf, size_t size) {
            return ::lgetxattr(place.encoded.constData(), name, buf, size);
        });
    const auto now = readAttributes(
        [&](char* buf, size_t size) { return ::flistxattr(to, buf, size); },
        [&](const char* name, void* buf, size_t size) { return ::fgetxattr(to, name, buf, size); });
    if (!from || !now) return false;
    for (const auto& [name, value] : *now)
        if (!from->count(name) && ::fremovexattr(to, name.constData()) != 0) return false;
    for (const auto& [name, value] : *from) {
        const auto it = now->find(name);
        if (it != now->end() && it->second == value) continue;
        if (::fsetxattr(to, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    }
    return true;
}
#else
// Without a known way to compare them, assume the file carries attributes
// that a new file would lose, and keep the file itself.
bool copyAttributes(const Place&, int) {
    return false;
}
#endif

// Makes the new file look like the old one to everyone who uses it: group,
// permission bits, extended attributes. Its owner is the old file's already.
bool takeOver(const Place& place, int fd, const struct stat& old) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_uid != old.st_uid) return false;
    if (st.st_gid != old.st_gid && ::fchown(fd, uid_t(-1), old.st_gid) != 0) return false;
    if (!copyAttributes(place, fd)) return false;
    // After the ACL: with one, the group bits are its mask, which the old
    // file's mode holds already.
    if (::fchmod(fd, old.st_mode & 07777) != 0) return false;
    return ::fstat(fd, &st) == 0 && st.st_gid == old.st_gid &&
           (st.st_mode & 07777) == (old.st_mode & 07777);
}

QByteArray temporaryName() {
    return ".vorlix-" + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
}

// A new file in the folder, not yet in the way of anyone: unnamed where the
// file system allows it, so that even a killed process leaves nothing behind.
struct Staged {
    Fd fd;
    QByteArray name;  // empty while unnamed
};

bool stage(const Place& place, Staged& staged) {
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
bool nameStaged(const Place& place, Staged& staged) {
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

void discard(const Place& place, Staged& staged) {
    staged.fd.reset();
    if (!staged.name.isEmpty()) ::unlinkat(place.dir.get(), staged.name.constData(), 0);
    staged.name.clear();
}

// Replaces the file by a new one in a single rename. False, with nothing
// changed, when the new file cannot be made to stand in for the old one;
// raises when writing it fails.
bool replaceByRename(const Place& place, const struct stat& old, const QByteArray& bytes) {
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

void writeInPlace(const Place& place, const QByteArray& bytes) {
    // O_NONBLOCK: should the name have become a FIFO since it was looked at,
    // the open must not wait for a reader; fstat then refuses it.
    Fd fd(openAt(place.dir.get(), place.name.constData(), O_RDWR | O_NONBLOCK));
    if (!fd.valid()) cannotCreate(place.path, errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) cannotCreate(place.path, errno);
    if (!S_ISREG(st.st_mode)) notAFile(place.path, st);

    QByteArray old;
    if (!readToEnd(fd.get(), st.st_size, old)) cannotWrite(place.path, errno);
    // Blocks the file holds already are written over, not allocated again.
    struct statvfs fs;
    if (::fstatvfs(fd.get(), &fs) == 0) {
        const unsigned long long room =
            (unsigned long long)fs.f_bavail * fs.f_frsize + (unsigned long long)st.st_blocks * 512;
        if ((unsigned long long)bytes.size() > room) cannotWrite(place.path, ENOSPC);
    }
    // Puts back the first `touched` old bytes and the old length.
    const auto restore = [&](int err, qsizetype touched) {
        putContents(fd.get(), old, touched);
        cannotWrite(place.path, err);
    };
    // What goes beyond the old end is written and synced first: should the
    // device fail on the blocks it has to find for it, the old bytes are
    // still untouched and cutting the file back is all it takes. Only then
    // are the old blocks written over.
    if (bytes.size() > old.size() && (!writeAllAt(fd.get(), bytes.constData() + old.size(),
                                                  bytes.size() - old.size(), off_t(old.size())) ||
                                      !syncFd(fd.get())))
        restore(errno, 0);
    if (!putContents(fd.get(), bytes, std::min(bytes.size(), old.size())))
        restore(errno, old.size());
    if (!fd.close()) cannotWrite(place.path, errno);
}

}  // namespace

void replaceFileContents(const QString& path, const QByteArray& bytes) {
    Place place;
    openPlace(place, path);
    struct stat st;
    if (::fstatat(place.dir.get(), place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) cannotCreate(path, errno);
        createNew(place, bytes);
        return;
    }
    if (S_ISLNK(st.st_mode)) {
        // Look at what the link leads to without opening it: opening a
        // device or a FIFO can already do something.
        struct stat to;
        if (::fstatat(place.dir.get(), place.name.constData(), &to, 0) != 0)
            cannotCreate(path, errno);
        if (!S_ISREG(to.st_mode)) notAFile(path, to);
        writeInPlace(place, bytes);
        return;
    }
    if (!S_ISREG(st.st_mode)) notAFile(path, st);
    if (st.st_nlink == 1 && st.st_uid == ::geteuid() && replaceByRename(place, st, bytes)) return;
    writeInPlace(place, bytes);
}

#else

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
