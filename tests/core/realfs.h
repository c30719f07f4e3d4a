#pragma once
// Real file systems for tests that make faults: a small tmpfs, bind mounts,
// an ext4 file system on a loop device whose backing store can be filled
// up, so that the file system takes data that the device then fails to
// store, and a file system of any type on a loop device, filled up to a
// chosen amount of free space. Every object undoes what it set up when it goes out of scope, also
// when a test fails; a set-up step returns the empty text, or why the
// machine refused it, for GTEST_SKIP.

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <vector>

extern char** environ;

namespace realfs {

// Runs a program; the empty text when it exits with 0, else what it said.
// What it printed goes to *said when asked.
inline QString run(const QStringList& argv, QString* said = nullptr) {
    std::vector<QByteArray> args;
    for (const QString& a : argv) args.push_back(QFile::encodeName(a));
    std::vector<char*> ptrs;
    for (QByteArray& a : args) ptrs.push_back(a.data());
    ptrs.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return QStringLiteral("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    pid_t pid;
    const int rc = posix_spawnp(&pid, ptrs[0], &actions, nullptr, ptrs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    QByteArray output;
    if (rc == 0) {
        char buf[4096];
        for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            output.append(buf, n);
        }
    }
    ::close(pipeFds[0]);
    if (rc != 0) return argv[0] + QStringLiteral(": cannot run it");
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const QString text = QString::fromLocal8Bit(output).trimmed();
    if (said) *said = text;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return QString();
    return argv.join(QLatin1Char(' ')) + QStringLiteral(": ") +
           (text.isEmpty() ? QStringLiteral("failed") : text);
}

// Mounts that are unmounted again, the last one first.
class Mounts {
public:
    Mounts() = default;
    Mounts(const Mounts&) = delete;
    Mounts& operator=(const Mounts&) = delete;
    ~Mounts() {
        for (auto it = points_.rbegin(); it != points_.rend(); ++it)
            run({QStringLiteral("umount"), *it});
    }

    QString tmpfs(const QString& dir, const QString& size) {
        return mount(dir, {QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"),
                           QStringLiteral("-o"), QStringLiteral("size=") + size,
                           QStringLiteral("tmpfs"), dir});
    }

    // Mounts from (a folder or a file) at to; read-only when asked.
    QString bind(const QString& from, const QString& to, bool readOnly) {
        if (const QString e =
                mount(to, {QStringLiteral("mount"), QStringLiteral("--bind"), from, to});
            !e.isEmpty())
            return e;
        if (!readOnly) return QString();
        return run(
            {QStringLiteral("mount"), QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), to});
    }

private:
    QString mount(const QString& at, const QStringList& command) {
        if (::geteuid() != 0) return QStringLiteral("mounting needs root");
        const QString e = run(command);
        if (e.isEmpty()) points_.push_back(at);
        return e;
    }
    std::vector<QString> points_;
};

// A file system on a loop device whose image lies on a tmpfs of its own,
// mounted at fs(): the part that the two kinds below share. Everything is
// undone when the object goes, the last step first.
class LoopMount {
public:
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;
    ~LoopMount() { tearDown(); }

    QString fs() const { return fs_; }

protected:
    LoopMount() = default;

    // Makes root/store, with a tmpfs of storeMiB on it, and root/fs.
    QString prepare(const QString& root, const QString& imageName, int storeMiB) {
        if (::geteuid() != 0) return QStringLiteral("loop devices need root");
        store_ = root + QStringLiteral("/store");
        fs_ = root + QStringLiteral("/fs");
        image_ = store_ + QStringLiteral("/") + imageName;
        if (!QDir().mkpath(store_) || !QDir().mkpath(fs_)) return QStringLiteral("no folders");
        if (const QString e =
                run({QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"),
                     QStringLiteral("-o"), QStringLiteral("size=%1m").arg(storeMiB),
                     QStringLiteral("tmpfs"), store_});
            !e.isEmpty())
            return e;
        storeMounted_ = true;
        return QString();
    }

    // Attaches the image to a loop device and mounts it with mountOptions.
    QString mountFs(const QStringList& mountOptions = {}) {
        QString said;
        if (const QString e = run({QStringLiteral("losetup"), QStringLiteral("--find"),
                                   QStringLiteral("--show"), image_},
                                  &said);
            !e.isEmpty())
            return e;
        loop_ = said.split(QLatin1Char('\n')).last().trimmed();
        if (const QString e =
                run(QStringList{QStringLiteral("mount")} + mountOptions + QStringList{loop_, fs_});
            !e.isEmpty()) {
            detach();
            return e;
        }
        fsMounted_ = true;
        return QString();
    }

    void unmountFs() {
        if (fsMounted_) run({QStringLiteral("umount"), fs_});
        fsMounted_ = false;
        detach();
    }

    QString store_, fs_, image_;

private:
    void detach() {
        if (!loop_.isEmpty()) run({QStringLiteral("losetup"), QStringLiteral("-d"), loop_});
        loop_.clear();
    }

    void tearDown() {
        unmountFs();
        if (storeMounted_) run({QStringLiteral("umount"), store_});
        storeMounted_ = false;
    }

    QString loop_;
    bool storeMounted_ = false;
    bool fsMounted_ = false;
};

// An ext4 file system on a loop device whose image lies on a tmpfs. The image
// is written whole first, then its free blocks are given back (fstrim), so
// that only the blocks the file system uses are stored. fill() then fills the
// tmpfs: the file system still takes new data into memory, but the device
// fails when it has to store a block that was free, as a disk does whose
// backing store ran out. The journal and all blocks in use stay writable.
class FailingDevice : public LoopMount {
public:
    // Makes root/store and root/fs; the file system is then at fs().
    QString setUp(const QString& root) {
        if (const QString e = prepare(root, QStringLiteral("ext4.img"), 40); !e.isEmpty()) return e;
        {
            QFile image(image_);
            if (!image.open(QIODevice::WriteOnly)) return image.errorString();
            const QByteArray zeros(1 << 20, '\0');
            for (int i = 0; i < 32; ++i)
                if (image.write(zeros) != zeros.size()) return image.errorString();
        }
        // mkfs would hand the whole image back (discard) and punch holes
        // where it zeroes the journal and the inode tables: keep the zeros
        // written above instead, so those blocks stay stored. Blocks of one
        // page each, so that fstrim can give back every free one.
        if (const QString e =
                run({QStringLiteral("mkfs.ext4"), QStringLiteral("-q"), QStringLiteral("-F"),
                     QStringLiteral("-b"), QStringLiteral("4096"), QStringLiteral("-E"),
                     QStringLiteral("nodiscard,lazy_itable_init=1,lazy_journal_init=1"), image_});
            !e.isEmpty())
            return e;
        return mountFs(kMountOptions);
    }

    // Stores what the file system holds so far, gives back its free blocks,
    // and fills the backing store.
    QString fill() {
        ::sync();
        if (const QString e = run({QStringLiteral("fstrim"), fs_}); !e.isEmpty()) return e;
        QFile filler(store_ + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly)) return filler.errorString();
        const QByteArray block(64 * 1024, 'f');
        while (filler.write(block) == block.size()) {
        }
        return QString();
    }

    // Unmounts, makes room in the backing store and mounts again: the files
    // then show what reached the device.
    QString remount() {
        unmountFs();
        QFile::remove(store_ + QStringLiteral("/filler"));
        return mountFs(kMountOptions);
    }

private:
    // noinit_itable: the kernel would otherwise zero the inode tables later,
    // again by punching holes.
    inline static const QStringList kMountOptions = {QStringLiteral("-o"),
                                                     QStringLiteral("noinit_itable")};
};

// A file system of a chosen type (btrfs, xfs, ext4) made on a loop device
// whose image is a sparse file on a tmpfs of its own, so that it costs memory
// only for what is written. leaveFree() fills it up to a chosen amount of
// free space, remount() shows what reached the device.
class LoopFileSystem : public LoopMount {
public:
    // Makes root/store and root/fs and a file system of type on an image of
    // sizeMiB; mkfs gets options too.
    QString setUp(const QString& root, const QString& type, int sizeMiB,
                  const QStringList& options = {}) {
        if (const QString e = prepare(root, type + QStringLiteral(".img"), sizeMiB + 16);
            !e.isEmpty())
            return e;
        {
            QFile image(image_);
            if (!image.open(QIODevice::WriteOnly) || !image.resize(qint64(sizeMiB) << 20))
                return image.errorString();
        }
        if (const QString e =
                run(QStringList{QStringLiteral("mkfs.") + type} + options + QStringList{image_});
            !e.isEmpty())
            return e;
        return mountFs();
    }

    // What statvfs shows free for an unprivileged user.
    qint64 freeBytes() const {
        struct statvfs st;
        if (::statvfs(QFile::encodeName(fs_).constData(), &st) != 0) return -1;
        return qint64(st.f_bavail) * qint64(st.f_frsize);
    }

    // Grows a filler file (allocated, not written) until about bytes are
    // free; the file system is synced before each look, since some count
    // space as free only once a transaction is committed.
    QString leaveFree(qint64 bytes) {
        const QByteArray name = QFile::encodeName(fs_ + QStringLiteral("/filler"));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return QStringLiteral("cannot make the filler");
        QString failed;
        for (int round = 0; round < 64; ++round) {
            ::syncfs(fd);
            const qint64 free = freeBytes();
            if (free <= bytes) break;
            struct stat st;
            if (::fstat(fd, &st) != 0 || ::fallocate(fd, 0, st.st_size, free - bytes) != 0) {
                failed = QStringLiteral("cannot grow the filler");
                break;
            }
        }
        ::close(fd);
        if (!failed.isEmpty()) return failed;
        const qint64 free = freeBytes();
        if (free > bytes + (1 << 20) || free < bytes - (1 << 20))
            return QStringLiteral("%1 bytes free, not %2").arg(free).arg(bytes);
        return QString();
    }

    // Unmounts and mounts again: the files then show what reached the device.
    QString remount() {
        unmountFs();
        return mountFs();
    }
};

}  // namespace realfs
