#pragma once
// Runs a program with the fault library preloaded (tests/fault/syscallfault.cpp
// says how faults are written): for faults a real device will not give on
// demand, such as an interrupted call or an error from close.

#include <QString>
#include <QStringList>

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

}  // namespace syscallfaults
