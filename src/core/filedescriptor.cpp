#include "filedescriptor.h"

#include <errno.h>
#include <unistd.h>

namespace vorlix {

void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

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

}  // namespace vorlix
