/*
 * Parses a search script of tab-separated lines into SearchActions and formats the outcome texts
 * that the runner compares. Each non-empty line is one action: S carries a search text and an
 * outcome, R and L an outcome, E a text, and C a 0 or 1. Outcomes are rewritten in canonical form
 * by hitText and noneText, the same functions the runner uses to describe the window. This lets
 * the script and the window's state be compared as plain text.
 */
#include "searchscript.h"

#include <QStringList>

namespace vorlix::cases {

namespace {

// Reads a whole number of decimal digits only, with no sign and no blanks.
std::optional<qsizetype> number(const QString& s) {
    // Allowing at most nine digits keeps n below a billion, so it cannot overflow.
    if (s.isEmpty() || s.size() > 9) return std::nullopt;
    qsizetype n = 0;
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        // For "42", n goes 4, then 4*10+2 = 42.
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// The outcome field in its canonical form, or nothing when it is no outcome.
std::optional<QString> outcome(const QString& field) {
    const QStringList parts = field.split(QLatin1Char(' '));
    if (parts.size() == 4 && parts[0] == QLatin1String("hit")) {
        const auto line = number(parts[1]), column = number(parts[2]), length = number(parts[3]);
        // A zero length is refused, and leading zeros are dropped, so "hit 01 2 3" becomes "hit 1
        // 2 3".
        if (line && column && length && *length > 0) return hitText(*line, *column, *length);
    }
    if (parts.size() == 2 && parts[0] == QLatin1String("none")) {
        // -1 is the only negative value accepted after none.
        if (parts[1] == QLatin1String("-1")) return noneText(-1);
        if (const auto n = number(parts[1])) return noneText(*n);
    }
    return std::nullopt;
}

}  // namespace

QString hitText(qsizetype line, qsizetype column, qsizetype length) {
    return QStringLiteral("hit %1 %2 %3")
        .arg(QString::number(line), QString::number(column), QString::number(length));
}

QString noneText(qsizetype searchLine) {
    return QStringLiteral("none ") + QString::number(searchLine);
}

std::optional<Mismatch> parseSearchScript(const QString& file, const QByteArray& bytes,
                                          QList<SearchAction>& out) {
    // Empty lines, including the one after a final LF, are skipped, but they still count in the
    // line numbers.
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) continue;
        const int lineNo = int(i + 1);
        const QStringList f = QString::fromUtf8(lines[i]).split(QLatin1Char('\t'));
        // split always yields at least one field, so f[0] exists even for a line without tabs.
        const QString& kind = f[0];
        std::optional<SearchAction> a;
        if (kind == QLatin1String("S") && f.size() == 3) {
            if (const auto o = outcome(f[2]))
                a = SearchAction{SearchAction::Search, f[1], *o, lineNo};
        } else if ((kind == QLatin1String("R") || kind == QLatin1String("L")) && f.size() == 2) {
            if (const auto o = outcome(f[1]))
                a = SearchAction{
                    kind == QLatin1String("R") ? SearchAction::Right : SearchAction::Left,
                    QString(), *o, lineNo};
        } else if (kind == QLatin1String("E") && f.size() == 2) {
            a = SearchAction{SearchAction::Edit, f[1], QString(), lineNo};
        } else if (kind == QLatin1String("C") && f.size() == 2 &&
                   (f[1] == QLatin1String("0") || f[1] == QLatin1String("1"))) {
            a = SearchAction{SearchAction::Case, f[1], QString(), lineNo};
        }
        // The first bad line stops parsing, leaving out with only the actions read before it.
        if (!a)
            return Mismatch{file, lineNo,
                            QStringLiteral("an action: S, R, L, E or C with its fields"),
                            quoted(lines[i])};
        out.append(*a);
    }
    return std::nullopt;
}

}  // namespace vorlix::cases
