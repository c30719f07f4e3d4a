#include "fileattributes.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <QList>

namespace vorlix {

namespace {

// The value of attribute name that get(name, buf, size) reads; nullopt with
// errno set when it cannot be read.
template <typename Get>
std::optional<QByteArray> readValue(Get get, const char* name) {
    QByteArray value;
    for (;;) {
        const ssize_t size = get(name, nullptr, 0);
        if (size < 0) return std::nullopt;
        value.resize(size);
        const ssize_t got = get(name, value.data(), size_t(size));
        if (got >= 0) {
            value.resize(got);
            return value;
        }
        if (errno != ERANGE) return std::nullopt;  // ERANGE: it grew meanwhile
    }
}

// The extended attributes of a file, name to value; nullopt when they cannot
// all be read. A file system without them gives an empty set.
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
        const auto value = readValue(get, name.constData());
        if (!value) return std::nullopt;
        out.emplace(name, *value);
    }
    return out;
}

std::optional<Attributes> attributesOf(int fd) {
    return readAttributes([&](char* buf, size_t size) { return listAttributes(fd, buf, size); },
                          [&](const char* name, void* buf, size_t size) {
                              return getAttribute(fd, name, buf, size);
                          });
}

// Gives the new file exactly the attributes from: ACLs, user attributes,
// security labels. False when one of them cannot be set or an attribute that
// the folder gave the new file cannot be removed.
bool copyAttributes(const Attributes& from, int to) {
    const auto now = attributesOf(to);
    if (!now) return false;
    for (const auto& [name, value] : *now)
        if (!from.count(name) && !removeAttribute(to, name.constData())) return false;
    for (const auto& [name, value] : from) {
        const auto it = now->find(name);
        if (it != now->end() && it->second == value) continue;
        if (!setAttribute(to, name.constData(), value.constData(), size_t(value.size())))
            return false;
    }
    return true;
}

// The attributes of the file that stands at place, if it is still old.
std::optional<Attributes> attributesOfOld(const FilePlace& place, const struct stat& old) {
    // O_PATH: the user's own file may be one that the user may not read.
    Fd at(openAt(place.dir.get(), place.name.constData(), O_PATH | O_NOFOLLOW));
    struct stat st;
    if (!at.valid() || !statFd(at.get(), st) || st.st_dev != old.st_dev || st.st_ino != old.st_ino)
        return std::nullopt;
    // /proc/self/fd/N is followed to the file open at N, though it was
    // opened only as a place.
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(at.get());
    return readAttributes(
        [&](char* buf, size_t size) { return listAttributesAt(path.constData(), buf, size); },
        [&](const char* name, void* buf, size_t size) {
            return getAttributeAt(path.constData(), name, buf, size);
        });
}

}  // namespace

std::optional<QByteArray> attributeAt(const QByteArray& path, const char* name) {
    return readValue([&](const char* n, void* buf,
                         size_t size) { return getAttributeAt(path.constData(), n, buf, size); },
                     name);
}

bool takeOver(const FilePlace& place, int fd, const struct stat& old) {
    struct stat st;
    if (!statFd(fd, st) || st.st_uid != old.st_uid) return false;
    if (st.st_gid != old.st_gid && !changeGroup(fd, old.st_gid)) return false;
    const auto attributes = attributesOfOld(place, old);
    if (!attributes || !copyAttributes(*attributes, fd)) return false;
    // After the ACL: with one, the group bits are its mask, which the old
    // file's mode holds already.
    if (!changeMode(fd, old.st_mode & 07777)) return false;
    return statFd(fd, st) && st.st_gid == old.st_gid &&
           (st.st_mode & 07777) == (old.st_mode & 07777);
}

}  // namespace vorlix
