#pragma once
// The long transcript that the child writes when asked for megabytes, so that
// a test can tell the whole text from a part of it.

#include <QString>
#include <QStringList>

inline QStringList longTranscript(int megabytes) {
    // Long lines, so that making the text takes little of the time that
    // writing it takes.
    const QString words = QStringLiteral(" and so on").repeated(100);
    QStringList lines;
    qsizetype size = 0;
    for (int i = 0; size < qsizetype(megabytes) * 1024 * 1024; ++i) {
        lines << QStringLiteral("[Speaker: SP_") + QString::number(i % 7) +
                     QStringLiteral("] line ") + QString::number(i) + words;
        size += lines.last().size() + 1;
    }
    return lines;
}
