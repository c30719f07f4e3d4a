#pragma once
// The long transcript that the child writes when asked for megabytes, as the
// bytes of the output file, so that a test can tell the whole text from a
// part of it. Made as bytes at once: making it as lines and encoding them
// would take longer than writing it.

#include <QByteArray>

inline QByteArray longTranscriptBytes(int megabytes) {
    const QByteArray words = QByteArray(" and so on").repeated(100);
    const qsizetype size = qsizetype(megabytes) * 1024 * 1024;
    QByteArray bytes("\xEF\xBB\xBF");
    bytes.reserve(size + 2 * words.size());
    for (int i = 0; bytes.size() < size; ++i) {
        if (i > 0) bytes += '\n';
        bytes +=
            "[Speaker: SP_" + QByteArray::number(i % 7) + "] line " + QByteArray::number(i) + words;
    }
    return bytes;
}
