/*
 * Thin wrappers over POSIX calls that retry on EINTR and report failure as false or -1 with errno
 * set. Alongside them are the Fd owner, a read-to-end loop, a write that goes on until all bytes
 * are taken, and a flush that closes a duplicate descriptor instead of the real one.
 */
#include "filedescriptor.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vorlix {

namespace {

// Runs call until a signal no longer interrupts it; true when it succeeded.
template <typename Call>
bool retried(Call call) {
    // Assumes the call returns 0 on success. Any other result with errno EINTR is tried again; on
    // a real failure errno is left from the last try.
    int rc;
    do rc = call();
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// The same for a call that returns a size or -1.
template <typename Call>
ssize_t retriedSize(Call call) {
    ssize_t rc;
    do rc = call();
    while (rc < 0 && errno == EINTR);
    return rc;
}

}  // namespace

// The old descriptor is closed before the new one is stored, so an Fd never loses track of one it
// still holds.
void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

bool Fd::close() {
    const int fd = fd_;
    // Cleared before closing, so the destructor never closes this number again, even when close()
    // fails. On an empty Fd this reports EBADF.
    fd_ = -1;
    return ::close(fd) == 0;
}

bool readToEnd(int fd, qint64 sizeHint, QByteArray& out) {
    // One byte more than the size, so the read that finds the end needs no
    // larger buffer.
    out.resize(qsizetype(qMax<qint64>(sizeHint, 0)) + 1);
    qsizetype done = 0;
    for (;;) {
        // With sizeHint 100 the buffer holds 101 bytes. If all 101 arrive, it grows by max(50,
        // 65536) to 65637, so each growth adds at least 64 KiB, or half of what was read.
        if (done == out.size()) out.resize(done + qMax<qsizetype>(done / 2, 64 * 1024));
        const ssize_t n = ::read(fd, out.data() + done, size_t(out.size() - done));
        // A read of 0 means the end. The loop trusts this, not sizeHint, so a file that shrank or
        // grew is read as it now stands.
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += n;
    }
    out.resize(done);
    return true;
}

int openAt(int dir, const char* name, int flags, mode_t mode) {
    int fd;
    // O_CLOEXEC keeps the descriptor from leaking into programs this process starts.
    do fd = ::openat(dir, name, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool syncFd(int fd) {
    return retried([&] { return ::fsync(fd); });
}

bool writeAllAt(int fd, const char* data, qsizetype size, off_t offset, qsizetype* written) {
    if (written) *written = 0;
    while (size > 0) {
        // pwrite() leaves the file offset alone, so other reads and writes through the same
        // descriptor keep their position.
        const ssize_t n = ::pwrite(fd, data, size_t(size), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            // A write that takes nothing and reports no error would loop forever, so it is
            // reported as EIO.
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
        if (written) *written += n;
    }
    return true;
}

bool cutAt(int fd, qsizetype size) {
    return retried([&] { return ::ftruncate(fd, off_t(size)); });
}

bool statFd(int fd, struct stat& st) {
    return retried([&] { return ::fstat(fd, &st); });
}

bool statAt(int dir, const char* name, struct stat& st, int flags) {
    return retried([&] { return ::fstatat(dir, name, &st, flags); });
}

bool linkAt(int fromDir, const char* from, int toDir, const char* to, int flags) {
    return retried([&] { return ::linkat(fromDir, from, toDir, to, flags); });
}

bool renameAt(int fromDir, const char* from, int toDir, const char* to) {
    return retried([&] { return ::renameat(fromDir, from, toDir, to); });
}

bool renameAtNoReplace(int fromDir, const char* from, int toDir, const char* to) {
#if defined(RENAME_NOREPLACE)
    return retried([&] { return ::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE); });
#else
    (void)fromDir, (void)from, (void)toDir, (void)to;
    // Without RENAME_NOREPLACE this fails as a file system lacking it would, so callers need one
    // fallback for both cases.
    errno = EINVAL;
    return false;
#endif
}

bool unlinkAt(int dir, const char* name) {
    return retried([&] { return ::unlinkat(dir, name, 0); });
}

bool accessAt(int dir, const char* name, int mode) {
    // AT_EACCESS checks with the effective user and group, the ones an open would use.
    return retried([&] { return ::faccessat(dir, name, mode, AT_EACCESS); });
}

bool statVfsFd(int fd, struct statvfs& fs) {
    return retried([&] { return ::fstatvfs(fd, &fs); });
}

bool changeMode(int fd, mode_t mode) {
    return retried([&] { return ::fchmod(fd, mode); });
}

bool changeGroup(int fd, gid_t gid) {
    // An owner of -1 leaves the owner unchanged, so only the group moves.
    return retried([&] { return ::fchown(fd, uid_t(-1), gid); });
}

bool syncFileSystem(int fd) {
    return retried([&] { return ::syncfs(fd); });
}

ssize_t listAttributes(int fd, char* buf, size_t size) {
    return retriedSize([&] { return ::flistxattr(fd, buf, size); });
}

ssize_t getAttribute(int fd, const char* name, void* buf, size_t size) {
    return retriedSize([&] { return ::fgetxattr(fd, name, buf, size); });
}

ssize_t listAttributesAt(const char* path, char* buf, size_t size) {
    return retriedSize([&] { return ::listxattr(path, buf, size); });
}

ssize_t getAttributeAt(const char* path, const char* name, void* buf, size_t size) {
    return retriedSize([&] { return ::getxattr(path, name, buf, size); });
}

bool setAttribute(int fd, const char* name, const void* value, size_t size) {
    return retried([&] { return ::fsetxattr(fd, name, value, size, 0); });
}

bool removeAttribute(int fd, const char* name) {
    return retried([&] { return ::fremovexattr(fd, name); });
}

bool flushSynced(int fd) {
    Fd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    // A failed fcntl() leaves the copy invalid, so the result is false with fcntl's errno. An
    // EINTR from the close counts as success, and close() clears the copy so its destructor does
    // nothing.
    return copy.valid() && (copy.close() || errno == EINTR);
}

}  // namespace vorlix
