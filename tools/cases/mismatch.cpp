#include "mismatch.h"

#include <QList>
#include <utility>

namespace vorlix::cases {

namespace {

void appendBytes(QString& out, const QByteArray& bytes) {
    for (char c : bytes)
        out += QLatin1String("\\x") +
               QString::number(uchar(c), 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

// One character: as itself when it shows as itself, else escaped.
void appendCharacter(QString& out, char32_t cp, const QByteArray& utf8) {
    static const std::pair<char32_t, const char*> kEscapes[] = {
        {U'\t', "\\t"}, {U'\r', "\\r"}, {U'\n', "\\n"}, {U'\\', "\\\\"}, {U'"', "\\\""}};
    for (const auto& [c, escape] : kEscapes) {
        if (cp != c) continue;
        out += QLatin1String(escape);
        return;
    }
    // A space shows as itself; every other blank, control or invisible
    // character is written as its bytes.
    if (cp == U' ' || (QChar::isPrint(cp) && !QChar::isSpace(cp)))
        out += QString::fromUtf8(utf8);
    else
        appendBytes(out, utf8);
}

// The lines of the bytes, each with its LF, so that a missing last LF shows.
QList<QByteArray> linesOf(const QByteArray& bytes) {
    QList<QByteArray> out;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        const qsizetype end = lf < 0 ? bytes.size() : lf + 1;
        out.append(bytes.mid(start, end - start));
        start = end;
    }
    return out;
}

}  // namespace

QString quoted(const QByteArray& bytes) {
    QString out = QStringLiteral("\"");
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() == bytes) {
        for (char32_t cp : text.toUcs4())
            appendCharacter(out, cp, QString::fromUcs4(&cp, 1).toUtf8());
    } else {
        // Not valid UTF-8: every byte above ASCII is shown as a byte.
        for (char c : bytes) {
            if (uchar(c) < 0x80)
                appendCharacter(out, char32_t(uchar(c)), QByteArray(1, c));
            else
                appendBytes(out, QByteArray(1, c));
        }
    }
    return out + QLatin1Char('"');
}

std::optional<Mismatch> firstDifference(const QString& file, const QByteArray& expected,
                                        const QByteArray& got) {
    if (expected == got) return std::nullopt;
    const QList<QByteArray> want = linesOf(expected);
    const QList<QByteArray> have = linesOf(got);
    qsizetype i = 0;
    while (i < want.size() && i < have.size() && want[i] == have[i]) ++i;
    const QString endOfFile = QStringLiteral("end of file");
    return Mismatch{file, int(i + 1), i < want.size() ? quoted(want[i]) : endOfFile,
                    i < have.size() ? quoted(have[i]) : endOfFile};
}

QString describe(const QString& caseName, const Mismatch& m) {
    const QString where =
        m.line > 0 ? QStringLiteral("%1 line %2").arg(m.file, QString::number(m.line)) : m.file;
    return QStringLiteral("FAIL %1: %2: expected %3, got %4")
        .arg(caseName, where, m.expected, m.got);
}

}  // namespace vorlix::cases
