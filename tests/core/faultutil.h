#pragma once
// Helpers for tests that make real faults: a file's bytes, a folder's
// entries, and running a system command (chattr, mount) that may be refused
// on some machines.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// The bytes of the file at path, or "<unreadable>".
inline QByteArray contentOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
    return file.readAll();
}

inline QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs a command; the empty text on success, else what went wrong.
inline QString runCommand(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000)) return program + QStringLiteral(" did not run");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + QStringLiteral(": ") +
               QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return QString();
}
