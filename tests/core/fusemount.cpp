/*
 * Mounts the backing folder through the kernel's FUSE device and serves each request on a thread
 * of its own. The constructor opens /dev/fuse, mounts it with that descriptor in the options and
 * starts serve, which reads one request at a time and hands it to answer. answer carries out each
 * operation on the same path below backing_ and sends the result through reply as a payload or a
 * negative errno. paths_ maps every node id given to the kernel to its path; entryOf and RENAME
 * write it, pathOf and answer read it. File handles are the backing descriptors themselves, opened
 * by OPEN or CREATE and closed by RELEASE.
 */
#include "fusemount.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fuse.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <QFile>
#include <cstring>
#include <vector>

namespace {

// Node ids are the backing inode numbers moved up by one, so that none can be
// the root's id, which the kernel fixes at 1.
quint64 nodeOf(const struct stat& st) {
    return quint64(st.st_ino) + 1;
}

void fillAttr(fuse_attr& a, const struct stat& st, quint64 node) {
    // Zeroing first leaves the nanosecond parts of the times and every unset field at 0; block
    // size is fixed at 4096 whatever the backing file system uses.
    std::memset(&a, 0, sizeof a);
    a.ino = node;
    a.size = quint64(st.st_size);
    a.blocks = quint64(st.st_blocks);
    a.atime = quint64(st.st_atim.tv_sec);
    a.mtime = quint64(st.st_mtim.tv_sec);
    a.ctime = quint64(st.st_ctim.tv_sec);
    a.mode = st.st_mode;
    a.nlink = quint32(st.st_nlink);
    a.uid = st.st_uid;
    a.gid = st.st_gid;
    a.rdev = quint32(st.st_rdev);
    a.blksize = 4096;
}

}  // namespace

FuseMount::FuseMount(const QString& backing, const QString& mountPoint, int renameError,
                     int linkError)
    : backing_(QFile::encodeName(backing)),
      mountPoint_(QFile::encodeName(mountPoint)),
      renameError_(renameError),
      linkError_(linkError) {
    // The root maps to the empty path, so pathOf(1) is backing_ itself and a child of the root
    // becomes "/name". This is set before the thread starts, which is the only other user of
    // paths_.
    paths_[FUSE_ROOT_ID] = QByteArray();
    fd_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        failed_ =
            QStringLiteral("cannot open /dev/fuse: ") + QString::fromLocal8Bit(strerror(errno));
        return;
    }
    // For descriptor 5 run by root this reads "fd=5,rootmode=40000,user_id=0,group_id=0"; rootmode
    // is octal, so the root is a directory.
    const QByteArray options = QByteArray("fd=") + QByteArray::number(fd_) +
                               ",rootmode=40000,user_id=" + QByteArray::number(::getuid()) +
                               ",group_id=" + QByteArray::number(::getgid());
    if (::mount("vorlixtest", mountPoint_.constData(), "fuse", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        failed_ = QStringLiteral("cannot mount FUSE: ") + QString::fromLocal8Bit(strerror(errno));
        ::close(fd_);
        // Reset so the destructor does not close the descriptor a second time.
        fd_ = -1;
        return;
    }
    mounted_ = true;
    // The thread exists only once mounted_ is set, which is what the destructor checks before
    // joining.
    thread_ = std::thread([this] { serve(); });
}

FuseMount::~FuseMount() {
    if (mounted_) {
        // Once the mount is gone the kernel ends the connection, and the
        // thread's next read says so.
        if (::umount2(mountPoint_.constData(), 0) != 0)
            ::umount2(mountPoint_.constData(), MNT_DETACH);
        thread_.join();
    }
    if (fd_ >= 0) ::close(fd_);
}

void FuseMount::serve() {
    // The minimum read buffer plus 1 MiB, the max_write granted at INIT, so the largest write
    // request fits in one read with its header.
    std::vector<char> buffer(FUSE_MIN_READ_BUFFER + (1 << 20));
    for (;;) {
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n < 0) {
            // ENOENT: a request taken back before it was read.
            if (errno == EINTR || errno == EAGAIN || errno == ENOENT) continue;
            return;  // ENODEV: unmounted
        }
        // A read too short to hold a header is dropped without an answer.
        if (size_t(n) >= sizeof(fuse_in_header)) answer(buffer.data(), size_t(n));
    }
}

void FuseMount::reply(quint64 unique, int error, const void* data, size_t size) {
    fuse_out_header out{};
    out.unique = unique;
    // The kernel expects a negative errno; reply(u, ENOENT) sends error -2 and a length of just
    // the header, because a payload is dropped whenever error is nonzero.
    out.error = -error;
    out.len = quint32(sizeof out + (error ? 0 : size));
    iovec parts[2] = {{&out, sizeof out}, {const_cast<void*>(data), error ? 0 : size}};
    // A write can fail only for a request the kernel has given up on.
    (void)!::writev(fd_, parts, data && !error ? 2 : 1);
}

QByteArray FuseMount::pathOf(quint64 node) const {
    const auto it = paths_.find(node);
    // An unknown node falls back to a fixed name below backing_ instead of to backing_ itself.
    return backing_ + (it == paths_.end() ? QByteArray("/.unknown") : it->second);
}

// Looks path (below backing_) up and fills a fuse_entry_out; false with errno
// set when there is nothing there.
bool FuseMount::entryOf(const QByteArray& path, void* entryOut) {
    struct stat st {};
    // lstat describes a symbolic link as itself, not its target.
    if (::lstat((backing_ + path).constData(), &st) != 0) return false;
    const quint64 node = nodeOf(st);
    // Two names for one inode share a node id, so the name looked up last is the one kept.
    paths_[node] = path;
    fuse_entry_out& e = *static_cast<fuse_entry_out*>(entryOut);
    // Zeroing leaves the entry and attribute timeouts at 0, so the kernel keeps neither and asks
    // again at every use.
    std::memset(&e, 0, sizeof e);
    e.nodeid = node;
    fillAttr(e.attr, st, node);
    return true;
}

void FuseMount::answer(const char* request, size_t size) {
    fuse_in_header in;
    std::memcpy(&in, request, sizeof in);
    const char* arg = request + sizeof in;
    const size_t argSize = size - sizeof in;
    const quint64 u = in.unique;
    // count before operator[] keeps an unknown node from adding an entry to paths_.
    const QByteArray here = paths_.count(in.nodeid) ? paths_[in.nodeid] : QByteArray("/.unknown");
    // The name is NUL-terminated in the request: with here "/a" and name "b" this gives "/a/b".
    const auto child = [&](const char* name) { return here + "/" + QByteArray(name); };
    const auto replyEntry = [&](const QByteArray& path) {
        fuse_entry_out e;
        if (entryOf(path, &e))
            reply(u, 0, &e, sizeof e);
        else
            reply(u, errno);
    };
    // For calls that return 0 or -1; errno is read only when the call failed.
    const auto done = [&](int result) { reply(u, result == 0 ? 0 : errno); };

    switch (in.opcode) {
        case FUSE_INIT: {
            fuse_init_in init{};
            std::memcpy(&init, arg, qMin(argSize, sizeof init));
            fuse_init_out out{};
            out.major = FUSE_KERNEL_VERSION;
            // The major version is ours; the minor is the lower of the kernel's and ours.
            out.minor = qMin<quint32>(init.minor, FUSE_KERNEL_MINOR_VERSION);
            out.max_readahead = init.max_readahead;
            out.max_write = 1 << 20;
            out.time_gran = 1;
            reply(u, 0, &out, sizeof out);
            return;
        }
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
        case FUSE_INTERRUPT:
            return;  // these take no answer
        case FUSE_LOOKUP:
            replyEntry(child(arg));
            return;
        case FUSE_GETATTR: {
            struct stat st {};
            if (::lstat(pathOf(in.nodeid).constData(), &st) != 0) return reply(u, errno);
            fuse_attr_out out{};
            fillAttr(out.attr, st, in.nodeid);
            reply(u, 0, &out, sizeof out);
            return;
        }
        case FUSE_SETATTR: {
            fuse_setattr_in s{};
            std::memcpy(&s, arg, qMin(argSize, sizeof s));
            const QByteArray p = pathOf(in.nodeid);
            // Only a new size and a new mode are applied; any other field in the request is
            // ignored, yet fresh attributes are still returned.
            if ((s.valid & FATTR_SIZE) && ::truncate(p.constData(), off_t(s.size)) != 0)
                return reply(u, errno);
            if ((s.valid & FATTR_MODE) && ::chmod(p.constData(), s.mode & 07777) != 0)
                return reply(u, errno);
            struct stat st {};
            if (::lstat(p.constData(), &st) != 0) return reply(u, errno);
            fuse_attr_out out{};
            fillAttr(out.attr, st, in.nodeid);
            reply(u, 0, &out, sizeof out);
            return;
        }
        case FUSE_READLINK: {
            char target[4096];
            const ssize_t n = ::readlink(pathOf(in.nodeid).constData(), target, sizeof target);
            if (n < 0) return reply(u, errno);
            // readlink does not terminate its result, and exactly n bytes are sent; a target
            // longer than 4096 bytes comes back cut.
            reply(u, 0, target, size_t(n));
            return;
        }
        case FUSE_SYMLINK: {
            const char* name = arg;
            // The request holds the new name, then the link target, each ending in NUL.
            const char* target = name + std::strlen(name) + 1;
            if (::symlink(target, (backing_ + child(name)).constData()) != 0)
                return reply(u, errno);
            replyEntry(child(name));
            return;
        }
        case FUSE_MKDIR: {
            fuse_mkdir_in m{};
            std::memcpy(&m, arg, sizeof m);
            const char* name = arg + sizeof m;
            // The caller's umask is applied here and the mode limited to permission bits.
            if (::mkdir((backing_ + child(name)).constData(), m.mode & ~m.umask & 07777) != 0)
                return reply(u, errno);
            replyEntry(child(name));
            return;
        }
        case FUSE_UNLINK:
            done(::unlink((backing_ + child(arg)).constData()));
            return;
        case FUSE_RMDIR:
            done(::rmdir((backing_ + child(arg)).constData()));
            return;
        case FUSE_RENAME: {
            fuse_rename_in r{};
            std::memcpy(&r, arg, sizeof r);
            const char* from = arg + sizeof r;
            const char* to = from + std::strlen(from) + 1;
            // An unknown new parent counts as the root: newdir unknown and "x" give "/x".
            const QByteArray target =
                (paths_.count(r.newdir) ? paths_[r.newdir] : QByteArray()) + "/" + QByteArray(to);
            if (::rename((backing_ + child(from)).constData(), (backing_ + target).constData()) !=
                0)
                return reply(u, errno);
            struct stat st {};
            // The moved inode's node id now points at its new name.
            if (::lstat((backing_ + target).constData(), &st) == 0) paths_[nodeOf(st)] = target;
            reply(u, 0);
            return;
        }
        case FUSE_RENAME2:
            // Every rename with flags is answered with the chosen error and nothing is renamed.
            reply(u, renameError_);
            return;
        case FUSE_LINK:
            reply(u, linkError_);
            return;
        case FUSE_CREATE: {
            fuse_create_in c{};
            std::memcpy(&c, arg, sizeof c);
            const char* name = arg + sizeof c;
            const int fd = ::open((backing_ + child(name)).constData(),
                                  int(c.flags) | O_CREAT | O_CLOEXEC, c.mode & ~c.umask & 07777);
            if (fd < 0) return reply(u, errno);
            struct {
                fuse_entry_out entry;
                fuse_open_out open;
            } out{};
            if (!entryOf(child(name), &out.entry)) {
                // errno is saved before close, which may overwrite it.
                const int error = errno;
                ::close(fd);
                return reply(u, error);
            }
            // The backing descriptor itself is the handle; READ, WRITE and RELEASE use it
            // directly.
            out.open.fh = quint64(fd);
            reply(u, 0, &out, sizeof out);
            return;
        }
        case FUSE_OPEN: {
            fuse_open_in o{};
            std::memcpy(&o, arg, sizeof o);
            // INIT grants no flags, so the kernel sends a truncation as a SETATTR with a size;
            // only the access and behaviour flags reach this open.
            const int flags = int(o.flags) & ~(O_CREAT | O_EXCL | O_NOCTTY | O_TRUNC);
            const int fd = ::open(pathOf(in.nodeid).constData(), flags | O_CLOEXEC);
            if (fd < 0) return reply(u, errno);
            fuse_open_out out{};
            out.fh = quint64(fd);
            reply(u, 0, &out, sizeof out);
            return;
        }
        case FUSE_READ: {
            fuse_read_in r{};
            std::memcpy(&r, arg, qMin(argSize, sizeof r));
            // The buffer has the size asked for, but only the n bytes read are sent, fewer at the
            // end of the file.
            std::vector<char> data(r.size);
            const ssize_t n = ::pread(int(r.fh), data.data(), data.size(), off_t(r.offset));
            if (n < 0) return reply(u, errno);
            reply(u, 0, data.data(), size_t(n));
            return;
        }
        case FUSE_WRITE: {
            fuse_write_in w{};
            std::memcpy(&w, arg, sizeof w);
            // The data follows fuse_write_in directly in the request.
            const ssize_t n = ::pwrite(int(w.fh), arg + sizeof w, w.size, off_t(w.offset));
            if (n < 0) return reply(u, errno);
            fuse_write_out out{};
            out.size = quint32(n);
            reply(u, 0, &out, sizeof out);
            return;
        }
        case FUSE_RELEASE: {
            fuse_release_in r{};
            std::memcpy(&r, arg, sizeof r);
            ::close(int(r.fh));
            reply(u, 0);
            return;
        }
        case FUSE_FLUSH:
        case FUSE_FSYNC:
        case FUSE_DESTROY:
            // Answered with success and nothing done on the backing files.
            reply(u, 0);
            return;
        default:
            // Whatever the tests do not need: the kernel copes, as with any
            // file system that lacks it.
            reply(u, ENOSYS);
            return;
    }
}
