#pragma once
// A file system of a chosen type (ext4, btrfs) on a loop device, for tests
// that must see what a real file system of that kind does. Its image is a
// sparse file on a tmpfs of its own, so it costs memory only for what is
// written. Everything is undone when the object goes, also when a test
// fails; setUp() returns the empty text, or why the machine refused, for
// GTEST_SKIP.

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>

#include "realfs.h"

namespace realfs {

class LoopFs {
public:
    LoopFs() = default;
    LoopFs(const LoopFs&) = delete;
    LoopFs& operator=(const LoopFs&) = delete;
    ~LoopFs() {
        if (fsMounted_) run({QStringLiteral("umount"), fs_});
        if (!loop_.isEmpty()) run({QStringLiteral("losetup"), QStringLiteral("-d"), loop_});
        if (storeMounted_) run({QStringLiteral("umount"), store_});
    }

    // Makes root/store and root/fs, and mounts a file system of type (as
    // mkfs.<type> knows it) of megabytes at fs().
    QString setUp(const QString& root, const QString& type, int megabytes) {
        if (::geteuid() != 0) return QStringLiteral("loop devices need root");
        store_ = root + QStringLiteral("/store");
        fs_ = root + QStringLiteral("/fs");
        const QString image = store_ + QStringLiteral("/") + type + QStringLiteral(".img");
        if (!QDir().mkpath(store_) || !QDir().mkpath(fs_)) return QStringLiteral("no folders");
        if (const QString e =
                run({QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"),
                     QStringLiteral("-o"), QStringLiteral("size=%1m").arg(megabytes + 8),
                     QStringLiteral("tmpfs"), store_});
            !e.isEmpty())
            return e;
        storeMounted_ = true;
        {
            QFile file(image);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) << 20))
                return file.errorString();
        }
        const QStringList force = {type == QStringLiteral("btrfs") ? QStringLiteral("-f")
                                                                   : QStringLiteral("-F")};
        if (const QString e =
                run(QStringList{QStringLiteral("mkfs.") + type, QStringLiteral("-q")} + force +
                    QStringList{image});
            !e.isEmpty())
            return e;
        QString said;
        if (const QString e = run({QStringLiteral("losetup"), QStringLiteral("--find"),
                                   QStringLiteral("--show"), image},
                                  &said);
            !e.isEmpty())
            return e;
        loop_ = said.split(QLatin1Char('\n')).last().trimmed();
        if (const QString e = run({QStringLiteral("mount"), loop_, fs_}); !e.isEmpty()) return e;
        fsMounted_ = true;
        return QString();
    }

    QString fs() const { return fs_; }

private:
    QString store_, fs_, loop_;
    bool storeMounted_ = false;
    bool fsMounted_ = false;
};

}  // namespace realfs
