#include "fileattributes.h"

#include <errno.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <map>
#include <optional>
#if defined(Q_OS_LINUX)
#include <sys/xattr.h>
#endif

namespace vorlix {

namespace {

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
bool copyAttributes(const FilePlace& place, int to) {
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
bool copyAttributes(const FilePlace&, int) {
    return false;
}
#endif

}  // namespace

bool takeOver(const FilePlace& place, int fd, const struct stat& old) {
    struct stat st;
    if (!statFd(fd, st) || st.st_uid != old.st_uid) return false;
    if (st.st_gid != old.st_gid && ::fchown(fd, uid_t(-1), old.st_gid) != 0) return false;
    if (!copyAttributes(place, fd)) return false;
    // After the ACL: with one, the group bits are its mask, which the old
    // file's mode holds already.
    if (::fchmod(fd, old.st_mode & 07777) != 0) return false;
    return statFd(fd, st) && st.st_gid == old.st_gid &&
           (st.st_mode & 07777) == (old.st_mode & 07777);
}

}  // namespace vorlix
