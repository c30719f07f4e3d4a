#pragma once
// An open file descriptor that closes itself, and reading one to its end:
// the plain POSIX calls that reading and writing transcripts share. Every
// call here that a signal can interrupt (EINTR, as on NFS and FUSE) is
// tried again, close() aside: Linux releases the descriptor all the same.

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <QByteArray>
#include <QtGlobal>

namespace vorlix {

// Owns one descriptor, -1 when it holds none.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes what it holds, ignoring the result, and takes fd.
    void reset(int fd = -1);
    // Closes and reports the result: some file systems only report a failed
    // write when the file is closed.
    bool close();

private:
    int fd_ = -1;
};

// Reads fd from its current position to its end into out. sizeHint (the
// size fstat gave) only sizes the first buffer: the file may grow or shrink
// while it is read, and what the reads return is what counts. Returns false
// with errno set when a read fails; std::bad_alloc travels on.
bool readToEnd(int fd, qint64 sizeHint, QByteArray& out);

// openat() with O_CLOEXEC added, fsync(), ftruncate(), fstat(), fstatat(),
// linkat(), renameat(), renameat2() with RENAME_NOREPLACE where there is one
// (EINVAL elsewhere, as a file system without it answers), unlinkat(): each
// tried again when a signal interrupted it. -1 or false with errno set on
// failure.
int openAt(int dir, const char* name, int flags, mode_t mode = 0);
bool syncFd(int fd);
bool cutAt(int fd, qsizetype size);
bool statFd(int fd, struct stat& st);
bool statAt(int dir, const char* name, struct stat& st, int flags);
bool linkAt(int fromDir, const char* from, int toDir, const char* to, int flags);
bool renameAt(int fromDir, const char* from, int toDir, const char* to);
bool renameAtNoReplace(int fromDir, const char* from, int toDir, const char* to);
bool unlinkAt(int dir, const char* name);

// faccessat() for the effective user (AT_EACCESS), fstatvfs(), fchmod(),
// fchown() of the group alone, syncfs(): tried again when interrupted.
bool accessAt(int dir, const char* name, int mode);
bool statVfsFd(int fd, struct statvfs& fs);
bool changeMode(int fd, mode_t mode);
bool changeGroup(int fd, gid_t gid);
bool syncFileSystem(int fd);

// The extended attribute calls on an open file, or on a path that is
// followed: tried again when interrupted. -1 (or false) with errno set.
ssize_t listAttributes(int fd, char* buf, size_t size);
ssize_t getAttribute(int fd, const char* name, void* buf, size_t size);
ssize_t listAttributesAt(const char* path, char* buf, size_t size);
ssize_t getAttributeAt(const char* path, const char* name, void* buf, size_t size);
bool setAttribute(int fd, const char* name, const void* value, size_t size);
bool removeAttribute(int fd, const char* name);

// Runs what close() runs on the file system without giving up fd, by closing
// a duplicate of it: NFS and FUSE report there a write that did not reach
// the server. For a file that fsync() has stored: an EINTR there only says
// that the flush was cut short, and counts as done.
bool flushSynced(int fd);

// Writes all of data at offset. A full disk first takes part of the data
// without an error; only the next write fails and says why, so it goes on
// writing until all is taken or a write fails. False with errno set.
// *written, when asked for, counts the bytes the file took, also when a
// write fails part-way.
bool writeAllAt(int fd, const char* data, qsizetype size, off_t offset,
                qsizetype* written = nullptr);

}  // namespace vorlix
