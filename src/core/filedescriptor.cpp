/*
 * Thin wrappers over POSIX file calls. Fd owns one descriptor and closes the old one when reset to
 * another. The free functions repeat a call that EINTR interrupted and report other failures as
 * false or a negative descriptor, with errno set.
 */
#include "filedescriptor.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace vorlix {

void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

// fd_ is cleared before the close, so a failed close never leaves it open to be closed again; on
// an empty Fd, close(-1) fails and the result is false.
bool Fd::close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

bool readToEnd(int fd, qint64 sizeHint, QByteArray& out) {
    // One byte more than the size, so the read that finds the end needs no
    // larger buffer.
    out.resize(qsizetype(qMax<qint64>(sizeHint, 0)) + 1);
    qsizetype done = 0;
    for (;;) {
        // A full buffer grows by half of what was read, at least 64 KiB: a hint of 0 gives 1 byte,
        // then 65537 once that byte is read.
        if (done == out.size()) out.resize(done + qMax<qsizetype>(done / 2, 64 * 1024));
        const ssize_t n = ::read(fd, out.data() + done, size_t(out.size() - done));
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

bool writeAllAt(int fd, const char* data, qsizetype size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write of zero bytes would make no progress and loop forever, so it fails with EIO.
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

}  // namespace vorlix
