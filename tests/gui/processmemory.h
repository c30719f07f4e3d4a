#pragma once
// What the window tests under a memory limit need to know of this process:
// its address space, and whether it runs under AddressSanitizer, whose
// shadow memory makes any address-space limit meaningless.

#include <QByteArray>
#include <QFile>
#include <QString>

#if defined(__SANITIZE_ADDRESS__)
#define VORLIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLIX_ASAN 1
#endif
#endif

// A field of /proc/self/status (VmSize, VmPeak) in bytes.
inline double statusBytes(const char* key) {
    const QByteArray prefix = QByteArray(key) + ':';
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() * 1024;
    return 0;
}
