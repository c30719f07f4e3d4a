#pragma once
// Runs a program with the fault library preloaded (tests/fault/syscallfault.cpp
// says how faults are written): for faults a real device will not give on
// demand, such as an interrupted call or an error from close.

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "realfs.h"

namespace syscallfaults {

struct Faults {
    QString faults;  // VORLIX_FAULTS, e.g. "close:1:EINTR,renameat:1:EINTR:2"
    QString under;   // VORLIX_FAULT_UNDER: only calls on files under this folder count
    QString log;     // VORLIX_FAULT_LOG: where each fault made is noted
};

// As realfs::run, with the faults in the child's environment.
inline QString run(const QStringList& argv, const Faults& f, QString* said = nullptr) {
    QStringList env = {QStringLiteral("env"),
                       QStringLiteral("LD_PRELOAD=") + QStringLiteral(VORLIX_SYSCALL_FAULT),
                       QStringLiteral("VORLIX_FAULTS=") + f.faults,
                       QStringLiteral("ASAN_OPTIONS=") + qEnvironmentVariable("ASAN_OPTIONS") +
                           QStringLiteral(":verify_asan_link_order=0")};
    if (!f.under.isEmpty()) env << QStringLiteral("VORLIX_FAULT_UNDER=") + f.under;
    if (!f.log.isEmpty()) env << QStringLiteral("VORLIX_FAULT_LOG=") + f.log;
    return realfs::run(env + argv, said);
}

// One run of the writer child under faults, in a folder of its own: at
// "talk.txt" the user's own file holding old, or the free name "new.txt".
struct WriteRun {
    QString folder, name, target;
    QString log;  // beside the folder, so that the folder holds only what the run left
};

// Prepares run number index in dir; an empty folder when it cannot. With
// secondName, the user's own file has a second name, "second.txt", so that
// it is written in place.
inline WriteRun prepareWriteRun(const QTemporaryDir& dir, int index, bool ownFile,
                                const QByteArray& old, bool secondName = false) {
    WriteRun run;
    run.folder = dir.filePath(QString::number(index));
    run.name = ownFile ? QStringLiteral("talk.txt") : QStringLiteral("new.txt");
    run.target = run.folder + QLatin1Char('/') + run.name;
    run.log = dir.filePath(QString::number(index) + QStringLiteral(".log"));
    if (!QDir().mkpath(run.folder)) return WriteRun();
    if (ownFile) {
        QFile file(run.target);
        if (!file.open(QIODevice::WriteOnly) || file.write(old) != old.size()) return WriteRun();
        if (secondName &&
            ::link(QFile::encodeName(run.target).constData(),
                   QFile::encodeName(run.folder + QStringLiteral("/second.txt")).constData()) != 0)
            return WriteRun();
    }
    return run;
}

// faults, and where the file system is to have no unnamed files, a refusal
// of every O_TMPFILE open as such a file system gives.
inline QString withUnnamedFiles(const char* faults, bool unnamedFiles) {
    QString all = QString::fromUtf8(faults);
    if (!unnamedFiles) all += QStringLiteral(",openat_tmpfile:1:EOPNOTSUPP");
    return all;
}

}  // namespace syscallfaults
